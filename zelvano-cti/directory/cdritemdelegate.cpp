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

QSize cdrItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A cell holds two lines (a name over its number, a time over the
    // duration): the row grows past its set height when they need more.
    const int needed = index.isValid() ? QStyledItemDelegate::sizeHint(option, index).height() : 0;
    return QSize(30, qMax(m_rowHeight, needed));
}

void cdrItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The selection is the background fillBackground paints: the style's
    // selected text colour would be white on it.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
}
