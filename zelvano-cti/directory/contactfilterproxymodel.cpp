#include "directory/contactfilterproxymodel.h"

ContactFilterProxyModel::ContactFilterProxyModel(QObject *parent)
    : DirectorySortProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void ContactFilterProxyModel::search(const QRegularExpression &expression)
{
    // Setting the expression makes Qt ask about every row again: first the
    // shown top rows, one by one, then the hidden ones. Held, the shown stay
    // shown and the hidden stay hidden, so Qt finds nothing to move; the one
    // re-mapping is the invalidation's. Were Qt to ask in another order, the
    // answers would only cost moves, which the invalidation then corrects.
    m_heldShown = rowCount();
    m_keepRows = true;
    setFilterRegularExpression(expression);
    m_keepRows = false;
    invalidate();
}

void ContactFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    // Watched before Qt's own proxy connects: on a change, the kept texts
    // are brought up to date before Qt asks this filter about the rows.
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceWatch))
        disconnect(connection);
    m_sourceWatch.clear();
    m_texts.clear();
    if (model)
        watchSourceChanges(model);
    DirectorySortProxyModel::setSourceModel(model);
}

void ContactFilterProxyModel::watchSourceChanges(QAbstractItemModel *model)
{
    const auto clear = [this] { m_texts.clear(); };
    m_sourceWatch << connect(model, &QAbstractItemModel::rowsInserted, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     m_texts.rowsInserted(first, last);
                             });
    m_sourceWatch << connect(model, &QAbstractItemModel::rowsRemoved, this,
                             [this](const QModelIndex &parent, int first, int last) {
                                 if (!parent.isValid())
                                     m_texts.rowsRemoved(first, last);
                             });
    m_sourceWatch << connect(model, &QAbstractItemModel::dataChanged, this,
                             [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                                 if (!topLeft.parent().isValid() && topLeft.column() == 0)
                                     m_texts.rowsChanged(topLeft.row(), bottomRight.row());
                             });
    m_sourceWatch << connect(model, &QAbstractItemModel::rowsMoved, this, clear);
    m_sourceWatch << connect(model, &QAbstractItemModel::columnsInserted, this, clear);
    m_sourceWatch << connect(model, &QAbstractItemModel::columnsRemoved, this, clear);
    m_sourceWatch << connect(model, &QAbstractItemModel::columnsMoved, this, clear);
    m_sourceWatch << connect(model, &QAbstractItemModel::layoutChanged, this, clear);
    m_sourceWatch << connect(model, &QAbstractItemModel::modelReset, this, clear);
}

bool ContactFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Number rows under a shown contact are always shown.
    if (sourceParent.isValid())
        return true;
    if (m_keepRows)
        return m_heldShown-- > 0;
    bool literal = false;
    const QString pattern = SearchWords::patternOf(this, &literal);
    if (pattern.isEmpty())
        return true;
    m_words.setPattern(pattern, literal);
    const RowSearchTexts::Texts &texts = m_texts.at(sourceModel(), sourceRow);
    return m_words.matchWords(texts.text, texts.folded);
}
