/*
 * Filters call-log rows by passing each row Qt asks about to WordFilterRule::accepts, together
 * with the missed-calls flag and the stored search words.
 */
#include "directory/cdrfilterproxymodel.h"

#include "directory/wordfilterrule.h"

CdrFilterProxyModel::CdrFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void CdrFilterProxyModel::setMissedCallsOnly(bool missedOnly)
{
    m_missedCallsOnly = missedOnly;
}

bool CdrFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return WordFilterRule::accepts(this, m_words, m_missedCallsOnly, sourceRow, sourceParent);
}
