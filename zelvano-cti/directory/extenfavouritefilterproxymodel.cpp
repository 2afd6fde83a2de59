/*
 * Narrows the extension list to the rows whose favourite mark matches the proxy's filter
 * expression, in the order the base class gives.
 */
#include "directory/extenfavouritefilterproxymodel.h"

#include "directory/searchwords.h"

ExtenFavouriteFilterProxyModel::ExtenFavouriteFilterProxyModel(int role, QObject *parent)
    : DirectorySortProxyModel(parent)
    , m_role(role)
{
}

bool ExtenFavouriteFilterProxyModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int,
                                                  const QModelIndex &)
{
    return true;
}

bool ExtenFavouriteFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Number rows carry no favourite mark of their own: they pass here and show only under an
    // accepted extension.
    if (sourceParent.isValid())
        return true;
    const QModelIndex favourite = sourceModel()->index(sourceRow, 7, sourceParent);
    return SearchWords::proxyExpressionMatches(this, favourite.data(m_role).toString());
}
