#pragma once

#include "directory/directorysortproxymodel.h"
#include "directory/rowsearchtexts.h"
#include "directory/searchwords.h"

#include <QMetaObject>
#include <QVector>

// The contacts search: every word of the search box in the contact's search
// text; number rows of a shown contact are always shown.
class ContactFilterProxyModel : public DirectorySortProxyModel
{
    Q_OBJECT

public:
    explicit ContactFilterProxyModel(QObject *parent = nullptr);

    // A new search: the same rows as setFilterRegularExpression() gives,
    // applied in one pass as a layout change rather than row range by row
    // range. Qt rebuilds its whole row table for every range of rows that
    // appears or disappears, so a broad search over a large book, which
    // changes thousands of scattered ranges, costs the square of the rows.
    // Selection, current row and expanded contacts are kept where their
    // rows stay shown.
    void search(const QRegularExpression &expression);

    void setSourceModel(QAbstractItemModel *model) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void watchSourceChanges(QAbstractItemModel *model);

    mutable SearchWords m_words;
    // Each contact's search text, kept between searches.
    mutable RowSearchTexts m_texts;
    QVector<QMetaObject::Connection> m_sourceWatch;
    // While set, every row keeps its place: shown rows stay, hidden stay hidden.
    bool m_keepRows = false;
    // Shown top rows Qt has still to ask about while the rows are held.
    mutable int m_heldShown = 0;
};
