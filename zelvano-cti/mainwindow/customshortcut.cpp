/*
 * activate() emits the base class's signal directly, whether or not the shortcut is enabled.
 */
#include "mainwindow/customshortcut.h"

customShortcut::customShortcut(const QKeySequence &key, QWidget *parent) : QShortcut(key, parent)
{
}

customShortcut::~customShortcut() = default;

void customShortcut::activate()
{
    emit activated();
}
