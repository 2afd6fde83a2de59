#pragma once

#include <QString>

class QKeyEvent;

// The text of a key press as the main window names its shortcuts: the
// modifiers "Shift+", "Ctrl+", "Alt+", "Meta+" in this order, then the
// key's portable text ("Del", "F6", ...).
class ShortcutKeyText
{
public:
    static QString of(const QKeyEvent *event);
};
