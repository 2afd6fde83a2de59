#pragma once

#include "directory/searchwords.h"

#include <QSortFilterProxyModel>

// The contacts search: every word of the search box in the contact's search
// text; number rows of a shown contact are always shown.
class ContactFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ContactFilterProxyModel(QObject *parent = nullptr);

    // Shows the contacts matching a new search in one re-layout. Setting the
    // filter expression alone removes and inserts the rows that change run
    // by run, the proxy rebuilding its whole row map for each run: a broad
    // word over 20,000 contacts changes thousands of runs. Views keep their
    // selection and current row where those rows stay shown.
    void search(const QRegularExpression &pattern);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    mutable SearchWords m_words;
    // While a search is laid out, rows are filtered with the pattern being
    // searched for (the proxy's own expression still holds the previous
    // one), then by whether they are shown.
    enum class Phase { Own, Pending, KeepMapped };
    QString m_pendingPattern;
    mutable Phase m_phase = Phase::Own;
};
