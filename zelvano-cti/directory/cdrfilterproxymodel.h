#pragma once

#include "directory/searchwords.h"

#include <QSortFilterProxyModel>

// The call-log search: every word of the search box in the call's search
// text, and optionally only missed incoming calls.
class CdrFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CdrFilterProxyModel(QObject *parent = nullptr);

    // Stores the flag; the caller sets the pattern again to re-filter.
    void setMissedCallsOnly(bool missedOnly);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool m_missedCallsOnly = false;
    mutable SearchWords m_words;
};
