/*
 * Writes the modifiers itself, in a fixed order, and has QKeySequence name only the bare key: F6
 * with Ctrl and Shift held gives "Shift+Ctrl+F6".
 */
#include "directory/shortcutkeytext.h"

#include <QKeyEvent>
#include <QKeySequence>

QString ShortcutKeyText::of(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    QString text;
    if (mods & Qt::ShiftModifier)
        text += QLatin1String("Shift+");
    if (mods & Qt::ControlModifier)
        text += QLatin1String("Ctrl+");
    if (mods & Qt::AltModifier)
        text += QLatin1String("Alt+");
    if (mods & Qt::MetaModifier)
        text += QLatin1String("Meta+");
    return text + QKeySequence(event->key()).toString(QKeySequence::PortableText);
}
