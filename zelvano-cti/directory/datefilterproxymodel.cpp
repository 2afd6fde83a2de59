#include "directory/datefilterproxymodel.h"

#include "directory/searchwords.h"

DateFilterProxyModel::DateFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void DateFilterProxyModel::setFilterMinimumDate(const QDate &date)
{
    m_minDate = date;
    invalidateFilter();
}

void DateFilterProxyModel::setFilterMaximumDate(const QDate &date)
{
    m_maxDate = date;
    invalidateFilter();
}

bool DateFilterProxyModel::dateInRange(const QDate &date) const
{
    return (!m_minDate.isValid() || date >= m_minDate) && (!m_maxDate.isValid() || date <= m_maxDate);
}

bool DateFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return true;
    const QModelIndex party = sourceModel()->index(sourceRow, 1, sourceParent);
    const QModelIndex when = sourceModel()->index(sourceRow, 2, sourceParent);
    const QString whenText = when.data().toString();
    const bool textMatches = SearchWords::proxyExpressionMatches(this, party.data().toString())
                             || SearchWords::proxyExpressionMatches(this, whenText);
    return textMatches && dateInRange(QDate::fromString(whenText.left(10), Qt::ISODate));
}
