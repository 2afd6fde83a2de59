#ifndef QUEUESCROLLAREA_H
#define QUEUESCROLLAREA_H

#include <QScrollArea>
#include <QSize>

// The main window's scroll area around the agent queue panels: reports its
// new size so the panels can be laid out again.
class queueScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit queueScrollArea(QWidget *parent = nullptr);

signals:
    void sigQueueScrollBarResized(QSize size);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

#endif // QUEUESCROLLAREA_H
