/*
 * Measures the frame around a window and places the window so that both lie on the screen's free
 * area. fitOnceFramed() hands its work to whenFramed(), which polls through checkFramed() until
 * the window is visible and has margins; only then are frameMargins() and fitInto() used to
 * compute the new client rectangle.
 */
#include "settings/windowframefit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

// The first check is made at once and the other 49 follow at 100 ms steps, so polling ends after
// about 4.9 seconds.
const int FramedCheckMs = 100;
const int FramedChecks = 50;

// The frame's margins as the widget has them from its last move or resize;
// a widget that the window manager framed after the last of those keeps an
// empty frame until the next, and then the platform window's own margins
// tell. (Read at any other time, those may be the window manager's frame of
// a moment before, as when a maximised window is given its size back.)
QMargins marginsOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    const QWindow *handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

bool isFramed(const QWidget *window)
{
    return window->isVisible() && !marginsOf(window).isNull();
}

// The QPointer turns null if the window is deleted between two checks, which ends the polling. The
// timer's lambda keeps its own copy of fit, since the caller's reference may be gone by then.
void checkFramed(QPointer<QWidget> window, const std::function<void()> &fit, int checksLeft)
{
    if (!window || checksLeft <= 0)
        return;
    if (!isFramed(window)) {
        QTimer::singleShot(FramedCheckMs, window, [window, fit, checksLeft] { checkFramed(window, fit, checksLeft - 1); });
        return;
    }
    fit();
}

} // namespace

QMargins WindowFrameFit::frameMargins(const QWidget *window)
{
    QMargins margins;
    if (isFramed(window)) {
        margins = marginsOf(window);
    } else {
        margins = QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (const QWidget *other : windows) {
            const Qt::WindowFlags flags = other->windowFlags();
            const bool decorated = !(flags & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
                && (other->windowType() == Qt::Window || other->windowType() == Qt::Dialog);
            // The first other decorated window that is already framed serves as the estimate;
            // frameless ones, popups and tool windows would give misleading margins.
            if (other != window && decorated && isFramed(other)) {
                margins = marginsOf(other);
                break;
            }
        }
    }
    const qreal ratio = window->devicePixelRatioF();
    if (ratio != std::floor(ratio))
        margins += QMargins(1, 1, 1, 1);
    return margins;
}

// With an area 728 high from y 0, a frame of 30 above and 1 below, and a client 720 high at y 40,
// the height becomes 697 and the top moves to 30. The minimum wins over the area, so the result
// can still be too large.
QRect WindowFrameFit::fitInto(QRect client, const QSize &minimum, const QMargins &frame, const QRect &area)
{
    client.setWidth(qMax(qMin(client.width(), area.width() - frame.left() - frame.right()), minimum.width()));
    client.setHeight(qMax(qMin(client.height(), area.height() - frame.top() - frame.bottom()), minimum.height()));
    if (client.right() + frame.right() > area.right())
        client.moveRight(area.right() - frame.right());
    // Tested after the right edge, so a window too wide for the area keeps its left edge on it and
    // overflows to the right.
    if (client.left() - frame.left() < area.left())
        client.moveLeft(area.left() + frame.left());
    if (client.bottom() + frame.bottom() > area.bottom()) {
        client.moveBottom(area.bottom() - frame.bottom());
        if (client.top() - frame.top() < area.top())
            client.moveTop(area.top() + frame.top());
    }
    return client;
}

void WindowFrameFit::whenFramed(QWidget *window, const std::function<void()> &fit)
{
    checkFramed(window, fit, FramedChecks);
}

void WindowFrameFit::fitOnceFramed(QWidget *window)
{
    whenFramed(window, [window] {
        if (window->isMaximized() || window->isFullScreen() || window->isMinimized())
            return;
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect client =
            fitInto(window->geometry(), window->minimumSize(), frameMargins(window), screen->availableGeometry());
        // Setting the geometry only when it differs spares a window that already fits a needless
        // move or resize.
        if (client != window->geometry())
            window->setGeometry(client);
    });
}
