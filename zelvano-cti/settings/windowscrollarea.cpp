#include "settings/windowscrollarea.h"

#include <QEvent>
#include <QScrollBar>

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

QSize WindowScrollArea::minimumSizeHint() const
{
    if (!widget())
        return PageScrollArea::minimumSizeHint();
    const int frame = 2 * frameWidth();
    const QSize content = widget()->minimumSizeHint().expandedTo(widget()->minimumSize()) + QSize(frame, frame);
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
