#include "settings/windowscrollarea.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

WindowScrollArea::WindowScrollArea(QWidget *parent)
    : PageScrollArea(parent)
{
    setObjectName(QStringLiteral("windowScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The window's own background and style show through, as before the
    // content was put in here.
    viewport()->setAutoFillBackground(false);
}

void WindowScrollArea::setRoom(const QSize &room)
{
    if (room == m_room)
        return;
    m_room = room;
    updateGeometry();
}

QSize WindowScrollArea::contentMinimumSize() const
{
    if (!widget())
        return QSize(0, 0);
    const int frame = 2 * frameWidth();
    return widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) + QSize(frame, frame);
}

QSize WindowScrollArea::minimumSizeHint() const
{
    if (!widget())
        return PageScrollArea::minimumSizeHint();
    const QSize content = contentMinimumSize();
    if (!m_room.isValid())
        return content;
    // Lower than its content, the content scrolls, and its bar takes room
    // beside it.
    const int bar = content.height() > m_room.height() ? verticalScrollBar()->sizeHint().width() : 0;
    return QSize(qMin(content.width() + bar, m_room.width()), qMin(content.height(), m_room.height()));
}

bool WindowScrollArea::event(QEvent *event)
{
    // The content's layout asks for new room through the viewport: the
    // window around the area hears of it only through the area.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return PageScrollArea::event(event);
}

void WindowScrollArea::resizeEvent(QResizeEvent *event)
{
    // At a fractional scale the window system's sizes come back rounded: a
    // window may get a logical pixel less than the height it asked for, and
    // its content a pixel less than its smallest height (of its bottom
    // margin). That is no reason for a scroll bar beside the whole window.
    const qreal ratio = devicePixelRatioF();
    const bool roundedShort = ratio != std::floor(ratio)
        && contentMinimumSize().height() - event->size().height() == 1;
    setVerticalScrollBarPolicy(roundedShort ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    PageScrollArea::resizeEvent(event);
}
