#pragma once

#include <QScrollArea>

class QVBoxLayout;

// The column of call lines of the main window. It asks the window for the
// whole height of its lines up to a cap the window sets (what the screen
// leaves it), and scrolls its lines beyond that: a burst of ringing calls
// no longer makes the window taller than the screen (a thousand lines made
// it taller than X allows, and none was shown at all).
class CustomLineArea : public QScrollArea
{
    Q_OBJECT

public:
    // lines becomes the layout of the area's content; it keeps its name.
    CustomLineArea(QVBoxLayout *lines, QWidget *parent);

    // The most height the area asks for.
    void setHeightCap(int height);
    int heightCap() const { return m_heightCap; }
    // The height its lines need to show whole.
    int linesHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int m_heightCap;
};
