#ifndef FROZENCOLUMNSVIEW_H
#define FROZENCOLUMNSVIEW_H

#include <QTableView>

// The first columns of a table drawn once more over its left edge, where
// they stay while the table scrolls sideways: the operators' names and
// lamps beside the cards of the queues at the far right. It shows the
// table's own model and selection, follows its column widths, row heights
// and vertical scrolling, and takes no keyboard focus.
class FrozenColumnsView : public QTableView
{
    Q_OBJECT

public:
    FrozenColumnsView(QTableView *base, int columns);

    // Shown over the table (while the table scrolls sideways) or not.
    void setFrozen(bool frozen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Only the first columns, as wide as the table's, rows as high.
    void followTable();
    void placeOverTable();

    QTableView *m_base;
    QWidget *m_baseViewport;
    int m_columns;
    bool m_tableGone = false;
};

#endif // FROZENCOLUMNSVIEW_H
