#pragma once

#include <QTableWidget>

class QDropEvent;

// A table that divides its whole area into equal cells (rows at least 26
// pixels high) at every resize and then announces it, so a neighbouring
// table can line up with it.
class CustomTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit CustomTableWidget(QWidget *parent = nullptr);
    ~CustomTableWidget() override;

    // Fits rows and columns to the current size; resizing calls it.
    void fitCells();

signals:
    void sigDropEventOccurred(QDropEvent *event);
    // Declared for the forms that connect it; the table itself never asks
    // for a call.
    void sigCallRequested(QString number);
    void sigTableResized();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
