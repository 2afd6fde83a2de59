#include "directory/contactfilterproxymodel.h"

#include "directory/wordfilterrule.h"

ContactFilterProxyModel::ContactFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

bool ContactFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return WordFilterRule::accepts(this, m_words, false, sourceRow, sourceParent);
}
