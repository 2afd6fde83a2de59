#pragma once

#include <QTreeView>

class QDropEvent;

// The directory and call-log views: Return or Enter asks for a call to the
// current extension or number, drops are reported and change no model, and
// no cell is edited in place.
class CustomTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit CustomTreeView(QWidget *parent = nullptr);
    ~CustomTreeView() override;

signals:
    void sigDropEventOccurred(QDropEvent *event);
    void sigCallRequested(QString number);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
