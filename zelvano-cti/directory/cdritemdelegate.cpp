#include "directory/cdritemdelegate.h"

#include "directory/delegatepainting.h"

cdrItemDelegate::cdrItemDelegate(int rowHeight)
    : m_rowHeight(rowHeight)
{
}

void cdrItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem prepared(option);
    initStyleOption(&prepared, index);
    DelegatePainting::fillBackground(painter, option, prepared);
    QStyledItemDelegate::paint(painter, option, index);
}

QSize cdrItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(30, m_rowHeight);
}

void cdrItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->state &= ~QStyle::State_HasFocus;
}
