#pragma once

class QModelIndex;
class QSortFilterProxyModel;
class SearchWords;

// The row rule the contacts and call-log searches share: an empty pattern
// shows everything, child rows always pass, a top-level row passes when
// every word is in its search text (and, for missed calls only, when it
// is a missed incoming call).
class WordFilterRule
{
public:
    static bool accepts(const QSortFilterProxyModel *proxy, SearchWords &words, bool missedCallsOnly,
                        int sourceRow, const QModelIndex &sourceParent);
};
