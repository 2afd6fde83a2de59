#include "directory/contactfilterproxymodel.h"

#include "directory/wordfilterrule.h"

#include <QSignalBlocker>

ContactFilterProxyModel::ContactFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactFilterProxyModel::search(const QRegularExpression &pattern)
{
    if (pattern == filterRegularExpression())
        return;
    // The rows are mapped afresh for the new pattern: one filter pass and
    // one sort, the views told once that the layout changed.
    m_pendingPattern = pattern.pattern();
    m_phase = Phase::Pending;
    invalidate();
    {
        // The proxy's own expression is brought in line. Its check of the
        // rows already mapped must change none of them: they were mapped
        // for this very pattern, so a row passes exactly when it is shown.
        m_phase = Phase::KeepMapped;
        QSignalBlocker blocker(this);
        setFilterRegularExpression(pattern);
    }
    m_phase = Phase::Own;
    m_pendingPattern.clear();
}

bool ContactFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    switch (m_phase) {
    case Phase::Pending:
        return WordFilterRule::acceptsPattern(this, m_words, m_pendingPattern, false, false, sourceRow, sourceParent);
    case Phase::KeepMapped: {
        // Rows under a parent not mapped yet are mapped here, by the pattern.
        m_phase = Phase::Pending;
        const bool shown = mapFromSource(sourceModel()->index(sourceRow, 0, sourceParent)).isValid();
        m_phase = Phase::KeepMapped;
        return shown;
    }
    case Phase::Own:
        break;
    }
    return WordFilterRule::accepts(this, m_words, false, sourceRow, sourceParent);
}
