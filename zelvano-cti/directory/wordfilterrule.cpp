/*
 * Decides whether a proxy keeps a source row. The tests that need no row data come first; then the
 * pattern goes into the caller's SearchWords, which stays compiled for the next row.
 */
#include "directory/wordfilterrule.h"

#include "directory/directoryroles.h"
#include "directory/searchwords.h"

#include <QSortFilterProxyModel>

bool WordFilterRule::accepts(const QSortFilterProxyModel *proxy, SearchWords &words, bool missedCallsOnly,
                             int sourceRow, const QModelIndex &sourceParent)
{
    bool literal = false;
    const QString pattern = SearchWords::patternOf(proxy, &literal);
    // This comes before missedCallsOnly is looked at: without a pattern, answered calls pass too.
    if (pattern.isEmpty())
        return true;
    if (sourceParent.isValid())
        return true;
    words.setPattern(pattern, literal);
    const QModelIndex first = proxy->sourceModel()->index(sourceRow, 0, sourceParent);
    if (!words.matchAllIn(first, DirectoryRoles::SearchText))
        return false;
    if (missedCallsOnly) {
        const QString kind = first.data(Qt::DisplayRole).toString();
        return kind.contains(QLatin1String("NOANSWER_LOCAL_IN")) || kind.contains(QLatin1String("NOANSWER_IN"));
    }
    return true;
}
