#pragma once

#include "directory/directorysortproxymodel.h"
#include "directory/searchwords.h"

// The extensions search: every word of the search box in the extension's
// search text (column 3); an empty search shows every extension and the
// number rows of a shown extension are always shown.
class ExtenFilterProxyModel : public DirectorySortProxyModel
{
    Q_OBJECT

public:
    ExtenFilterProxyModel(int role, QObject *parent = nullptr);

    // The view handles drops; the proxy takes every one and changes nothing.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    mutable SearchWords m_words;
};
