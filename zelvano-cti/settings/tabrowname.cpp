/*
 * Tells accessibility clients that the tab bar's name changed whenever its current tab does, and
 * skips this while none is active.
 */
#include "settings/tabrowname.h"

#include <QAccessible>
#include <QTabBar>
#include <QTabWidget>

void TabRowName::follow(QTabWidget *tabs)
{
    QTabBar *bar = tabs->tabBar();
    QObject::connect(bar, &QTabBar::currentChanged, bar, [bar] {
        if (!QAccessible::isActive())
            return;
        QAccessibleEvent changed(bar, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
}
