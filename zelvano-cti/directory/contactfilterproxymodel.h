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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    mutable SearchWords m_words;
};
