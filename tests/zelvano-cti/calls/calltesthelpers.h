#pragma once

// Small helpers shared by the tests of the call widgets (here and in the
// main window's).
#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QMoveEvent>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

namespace calltest {

template <typename T>
T *child(const QObject &parent, const char *name)
{
    T *object = parent.findChild<T *>(QLatin1String(name));
    if (!object)
        qFatal("no child %s", name);
    return object;
}

// Fires a running timer now, through the same path as its expiry: the timer
// handles the event exactly as when its interval has passed (a single-shot
// timer stops, then timeout() runs every connection).
inline bool fireTimer(QTimer *timer)
{
    if (!timer->isActive())
        return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

// The colour the widget shows at a point, as rendered inside a parent: a
// window, or a widget grabbed on its own, gets its style-sheet background
// from the window fill even when the widget does not paint it.
inline QColor pixelAt(QWidget &widget, int x, int y)
{
    QWidget host;
    QWidget *oldParent = widget.parentWidget();
    const QSize size = widget.size();
    widget.setParent(&host);
    widget.setGeometry(QRect(QPoint(0, 0), size));
    widget.show();
    host.resize(size);
    const QColor colour = host.grab().toImage().pixelColor(x, y);
    widget.setParent(oldParent);
    widget.resize(size);
    return colour;
}

// True when the colour is within a few steps of the expected one.
inline bool near(const QColor &actual, const QColor &expected, int tolerance = 12)
{
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// What a screen reader gets of a widget: its accessible name or
// description, as the toolkit's accessibility interface gives it.
inline QString accessibleText(QWidget *widget, QAccessible::Text text)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(text) : QString();
}
inline QString accessibleName(QWidget *widget)
{
    return accessibleText(widget, QAccessible::Name);
}

// Shows the window, makes it the active one and gives the field in it the
// focus, where a Tab into the widgets next to it starts: false when the
// window or the field did not get there.
inline bool focusInActiveWindow(QWidget &window, QWidget *field)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    field->setFocus(Qt::OtherFocusReason);
    return QTest::qWaitFor([field] { return QApplication::focusWidget() == field; });
}

// Every place a widget is told it has moved to.
class MoveRecorder : public QObject
{
public:
    explicit MoveRecorder(QWidget &widget) { widget.installEventFilter(this); }
    QList<QPoint> seen;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            seen << static_cast<QMoveEvent *>(event)->pos();
        return false;
    }
};

} // namespace calltest
