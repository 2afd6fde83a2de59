/*
 * Answers the accessible-text role from the card widget in the item's own cell; other roles come
 * from the stored item data.
 */
#include "supervisor/operatorcellitem.h"

#include "supervisor/wdgoperatorinfo.h"

#include <QTableWidget>

OperatorCellItem::OperatorCellItem() = default;

QVariant OperatorCellItem::data(int role) const
{
    if (role == Qt::AccessibleTextRole) {
        const QTableWidget *table = tableWidget();
        // An item in no table, or a cell without a card, falls through to the stored data.
        if (const auto *card = table ? qobject_cast<wdgOperatorInfo *>(table->cellWidget(row(), column())) : nullptr)
            return card->spokenText();
    }
    return QTableWidgetItem::data(role);
}

QTableWidgetItem *OperatorCellItem::clone() const
{
    return new OperatorCellItem(*this);
}
