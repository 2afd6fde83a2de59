#include "directory/reusedmenuentries.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>

void ReusedMenuEntries::readAsEntriesOf(QMenu *menu)
{
    const QList<QAction *> entries = menu->actions();
    for (QAction *entry : entries) {
        // Only a menu makes an entry's object: asking makes none.
        if (QAccessibleInterface *earlier = QAccessible::queryAccessibleInterface(entry))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(earlier));
    }
}
