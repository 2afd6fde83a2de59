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
};
