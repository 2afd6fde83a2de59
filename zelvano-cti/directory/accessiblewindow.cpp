#include "directory/accessiblewindow.h"

#include <QAccessible>
#include <QVariant>
#include <QWidget>

namespace {

const char kReadAsWindow[] = "_zReadAsWindow";

// Asked for every widget's interface before the toolkit's own factory.
QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    Q_UNUSED(className)
    if (!object || !object->isWidgetType() || !object->property(kReadAsWindow).toBool())
        return nullptr;
    return new AccessibleWindow(static_cast<QWidget *>(object));
}

} // namespace

AccessibleWindow::AccessibleWindow(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

void AccessibleWindow::readAsWindow(QWidget *window)
{
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed)
    window->setProperty(kReadAsWindow, true);
}
