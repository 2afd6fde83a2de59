#include "directory/contactfilterproxymodel.h"

#include "directory/wordfilterrule.h"

ContactFilterProxyModel::ContactFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactFilterProxyModel::search(const QRegularExpression &expression)
{
    // Setting the expression makes Qt ask about every row again: first the
    // shown top rows, one by one, then the hidden ones. Held, the shown stay
    // shown and the hidden stay hidden, so Qt finds nothing to move; the one
    // re-mapping is the invalidation's. Were Qt to ask in another order, the
    // answers would only cost moves, which the invalidation then corrects.
    m_heldShown = rowCount();
    m_keepRows = true;
    setFilterRegularExpression(expression);
    m_keepRows = false;
    invalidate();
}

bool ContactFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_keepRows) {
        // Number rows under a shown contact are always shown.
        if (sourceParent.isValid())
            return true;
        return m_heldShown-- > 0;
    }
    return WordFilterRule::accepts(this, m_words, false, sourceRow, sourceParent);
}
