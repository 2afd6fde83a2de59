#pragma once

#include <QTableWidgetItem>

// The item of an operator table's cell that holds a member's card. A screen
// reader reads a table's cells by their items' texts, and the card drawn in
// the cell is no text: the reader heard an empty cell where the card shows
// the served calls, the "D" of a dynamic member and the time in the pause
// state. The item speaks the card's words as the card shows them at that
// moment (its stopwatch runs on between two updates of the table).
class OperatorCellItem : public QTableWidgetItem
{
public:
    OperatorCellItem();

    QVariant data(int role) const override;
    QTableWidgetItem *clone() const override;
};
