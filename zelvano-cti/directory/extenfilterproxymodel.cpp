/*
 * Narrows the extension list to the rows whose search text holds the searched words, in the order
 * the base class gives.
 */
#include "directory/extenfilterproxymodel.h"

#include "directory/directoryroles.h"

ExtenFilterProxyModel::ExtenFilterProxyModel(int role, QObject *parent)
    : DirectorySortProxyModel(parent)
{
    setFilterRole(role);
}

bool ExtenFilterProxyModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    return true;
}

bool ExtenFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (sourceParent.isValid())
        return true;
    bool literal = false;
    // The pattern is handed over for each row, so a changed filter needs no separate notice;
    // m_words is mutable because this method is const.
    m_words.setPattern(SearchWords::patternOf(this, &literal), literal);
    const QModelIndex name = sourceModel()->index(sourceRow, 3, sourceParent);
    return m_words.matchAllIn(name, DirectoryRoles::SearchText);
}
