#pragma once

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;

// Keeps the call lines in the Tab order where they are drawn: a line joined
// the end of the window's chain, behind the directory below it, whichever
// place it took in the column. The lines follow the given widget (the last
// control above the column), top to bottom, and the chain goes on below
// them as before. Watches the column's widget: every change of the column
// lays it out again. above must take the focus (the toolkit orders only
// such widgets).
class LineTabOrder : public QObject
{
public:
    LineTabOrder(QBoxLayout *lines, QWidget *above);

    // Puts the lines in the chain now.
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QBoxLayout *m_lines;
    QPointer<QWidget> m_above;
};
