#pragma once

#include <QScrollArea>

// A scroll area around a whole page of a dialog. It asks for the room the
// page needs, all of it, so that a dialog opens showing the whole page where
// the screen is large enough; where it is not, the dialog can be made lower
// and the page scrolls. (QScrollArea asks for at most 24 lines of text,
// which would make every page scroll.)
class PageScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Moves the layout of owner, with everything in it, into the area's
    // page, and the area into owner as its only content.
    void takeLayoutOf(QWidget *owner);

    // Scrolls area to each of its fields as it takes the keyboard, however
    // the keyboard came: the toolkit scrolls only when Tab moves between
    // two fields inside the area, so a field entered from outside it (the
    // tabs above, the buttons below) took the keyboard out of sight.
    static void keepFocusInSight(QScrollArea *area);
};
