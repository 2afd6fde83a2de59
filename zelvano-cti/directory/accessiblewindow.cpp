/*
 * Makes chosen plain widgets read as windows to a screen reader and announces their title changes.
 * A property set on the widget marks it; the factory, asked for each widget's interface, answers
 * only for marked ones and leaves the rest to the toolkit. A child object filters the window's
 * events and passes title changes on as name changes.
 */
#include "directory/accessiblewindow.h"

#include <QAccessible>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {

const char kReadAsWindow[] = "_zReadAsWindow";
const char kTitleFollower[] = "_zTitleFollower";

// Asked for every widget's interface before the toolkit's own factory.
QAccessibleInterface *windowFactory(const QString &className, QObject *object)
{
    Q_UNUSED(className)
    if (!object || !object->isWidgetType() || !object->property(kReadAsWindow).toBool())
        return nullptr;
    return new AccessibleWindow(static_cast<QWidget *>(object));
}

// Announces the window's name anew at each change of its title.
class TitleFollower : public QObject
{
public:
    explicit TitleFollower(QObject *window)
        : QObject(window)
    {
        setObjectName(QLatin1String(kTitleFollower));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt sends this event once the new title is set, so the name read in answer is the new
        // one.
        if (event->type() == QEvent::WindowTitleChange)
            AccessibleWindow::tellNewName(watched);
        // The event is only observed: true would keep it from the window.
        return false;
    }
};

} // namespace

AccessibleWindow::AccessibleWindow(QWidget *window)
    : QAccessibleWidget(window, QAccessible::Window)
{
}

void AccessibleWindow::readAsWindow(QWidget *window)
{
    // A static local is initialised once, so the factory is installed a single time however many
    // windows are marked.
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed)
    window->setProperty(kReadAsWindow, true);
    followTitle(window);
}

void AccessibleWindow::followTitle(QWidget *window)
{
    // The follower is found by its object name: a second call for the same window adds no second
    // filter, which would announce each title twice. As a child of the window it is deleted with
    // it.
    if (!window->findChild<QObject *>(QLatin1String(kTitleFollower), Qt::FindDirectChildrenOnly))
        window->installEventFilter(new TitleFollower(window));
}

void AccessibleWindow::tellNewName(QObject *object)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}
