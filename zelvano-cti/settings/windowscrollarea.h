#pragma once

#include "settings/pagescrollarea.h"

// The whole content of a window, which scrolls only where the window's
// screen is smaller than the content's smallest size. It asks for the
// content's smallest size as its own, up to the room the window gives it,
// so that on a screen large enough the window keeps every part at its size
// and shows no scroll bar; on a smaller one (a 1366 x 768 screen at 200 %)
// the window stays on the screen and its content scrolls instead of being
// cut at the screen's edge.
class WindowScrollArea : public PageScrollArea
{
    Q_OBJECT

public:
    explicit WindowScrollArea(QWidget *parent = nullptr);

    // The most the area asks for as its smallest size: what the screen
    // leaves it beside the rest of the window. An invalid size: no bound.
    void setRoom(const QSize &room);
    QSize room() const { return m_room; }

    QSize minimumSizeHint() const override;
    // The content's smallest size, whatever the room.
    QSize contentMinimumSize() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize m_room;
};
