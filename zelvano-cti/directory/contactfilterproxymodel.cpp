#include "directory/contactfilterproxymodel.h"

#include "directory/wordfilterrule.h"

ContactFilterProxyModel::ContactFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactFilterProxyModel::search(const QRegularExpression &expression)
{
    // Setting the expression makes Qt look at every row again; with the rows
    // held, it finds nothing to move, and the one re-mapping is the
    // invalidation's.
    m_keepRows = true;
    setFilterRegularExpression(expression);
    m_keepRows = false;
    invalidate();
}

bool ContactFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_keepRows) {
        // Looking a row up makes Qt map its parent when it has not yet; that
        // mapping asks here again, and whatever it holds is dropped by the
        // invalidation that ends the search.
        if (m_lookingUp)
            return true;
        m_lookingUp = true;
        const bool shown = mapFromSource(sourceModel()->index(sourceRow, 0, sourceParent)).isValid();
        m_lookingUp = false;
        return shown;
    }
    return WordFilterRule::accepts(this, m_words, false, sourceRow, sourceParent);
}
