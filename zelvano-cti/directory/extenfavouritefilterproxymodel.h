#pragma once

#include "directory/directorysortproxymodel.h"

// The favourites view: extensions whose favourite column (7) holds a match
// of the filter in the given role ("F" marks a favourite).
class ExtenFavouriteFilterProxyModel : public DirectorySortProxyModel
{
    Q_OBJECT

public:
    ExtenFavouriteFilterProxyModel(int role, QObject *parent = nullptr);

    // The view handles drops; the proxy takes every one and changes nothing.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_role;
};
