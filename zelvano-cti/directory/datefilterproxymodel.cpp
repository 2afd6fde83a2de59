/*
 * Top-level rows are filtered by an optional text expression and by the date range, and changing a
 * bound filters them again. Sorting goes through lessThan, which compares texts that readSortTexts
 * copied from the source for one column and role. Signals from the source model clear that copy,
 * and the next comparison reads it afresh. Where the copy cannot serve, the base class compares.
 */
#include "directory/datefilterproxymodel.h"

#include "directory/searchwords.h"

DateFilterProxyModel::DateFilterProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void DateFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == sourceModel())
        return;
    // Connections to a lambda can be cut one by one only through their handles, hence the stored
    // list. Left in place, the old model's changes would go on clearing texts read from the new
    // one.
    for (const QMetaObject::Connection &connection : qAsConst(m_sourceWatch))
        disconnect(connection);
    m_sourceWatch.clear();
    forgetSortTexts();
    if (model) {
        // Connected before the base class connects its own handlers, so the
        // texts are forgotten before it sorts changed or new rows.
        const auto forget = [this] { forgetSortTexts(); };
        m_sourceWatch = {
            connect(model, &QAbstractItemModel::dataChanged, this, forget),
            connect(model, &QAbstractItemModel::rowsInserted, this, forget),
            connect(model, &QAbstractItemModel::rowsRemoved, this, forget),
            connect(model, &QAbstractItemModel::rowsMoved, this, forget),
            connect(model, &QAbstractItemModel::columnsInserted, this, forget),
            connect(model, &QAbstractItemModel::columnsRemoved, this, forget),
            connect(model, &QAbstractItemModel::columnsMoved, this, forget),
            connect(model, &QAbstractItemModel::layoutChanged, this, forget),
            connect(model, &QAbstractItemModel::modelReset, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
}

// A bound set again as it is changes no row: filtering a long call log
// again for it would only hold the window.
void DateFilterProxyModel::setFilterMinimumDate(const QDate &date)
{
    if (date == m_minDate)
        return;
    m_minDate = date;
    invalidateFilter();
}

void DateFilterProxyModel::setFilterMaximumDate(const QDate &date)
{
    if (date == m_maxDate)
        return;
    m_maxDate = date;
    invalidateFilter();
}

bool DateFilterProxyModel::dateInRange(const QDate &date) const
{
    // Both bounds are inclusive. With neither set, a row whose date cannot be read passes too.
    return (!m_minDate.isValid() || date >= m_minDate) && (!m_maxDate.isValid() || date <= m_maxDate);
}

bool DateFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Child rows are not tested themselves; they appear whenever their parent row does.
    if (sourceParent.isValid())
        return true;
    const QModelIndex when = sourceModel()->index(sourceRow, 2, sourceParent);
    const QString whenText = when.data().toString();
    // Without an expression of its own (the window never sets one) every
    // text matches, and the party is not read for each of many rows.
    bool literal = false;
    const bool textMatches = SearchWords::patternOf(this, &literal).isEmpty()
                             || SearchWords::proxyExpressionMatches(this, whenText)
                             || SearchWords::proxyExpressionMatches(
                                 this, sourceModel()->index(sourceRow, 1, sourceParent).data().toString());
    // The first ten characters hold the year, month and day; a time after them does not count.
    return textMatches && dateInRange(QDate::fromString(whenText.left(10), Qt::ISODate));
}

bool DateFilterProxyModel::lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const
{
    const int column = sourceLeft.column();
    // The copy covers one column of top-level rows, so child rows and mixed columns go to the base
    // class. readSortTexts has to run before the size checks, because it fills the vector they
    // measure.
    if (sourceLeft.parent().isValid() || sourceRight.parent().isValid() || sourceRight.column() != column
        || !readSortTexts(column) || sourceLeft.row() >= m_sortTexts.size()
        || sourceRight.row() >= m_sortTexts.size())
        return QSortFilterProxyModel::lessThan(sourceLeft, sourceRight);
    const QString &left = m_sortTexts.at(sourceLeft.row());
    const QString &right = m_sortTexts.at(sourceRight.row());
    if (isSortLocaleAware())
        return left.localeAwareCompare(right) < 0;
    return left.compare(right, sortCaseSensitivity()) < 0;
}

bool DateFilterProxyModel::readSortTexts(int column) const
{
    // A failed read is remembered as well, so an unsuitable column is not scanned again at each
    // comparison.
    if (column == m_sortTextsColumn && sortRole() == m_sortTextsRole)
        return m_sortTextsUsable;
    m_sortTextsColumn = column;
    m_sortTextsRole = sortRole();
    // Stays false on every early return below; only a complete pass sets it.
    m_sortTextsUsable = false;
    m_sortTexts.clear();
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return false;
    const int rows = source->rowCount();
    m_sortTexts.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QVariant value = source->index(row, column).data(m_sortTextsRole);
        // One value that is not a string, an empty QVariant included, rules out the whole column:
        // as text "10" would sort before "9", while the base class compares numbers by value.
        if (value.userType() != QMetaType::QString) {
            m_sortTexts.clear();
            return false;
        }
        m_sortTexts.append(value.toString());
    }
    m_sortTextsUsable = true;
    return true;
}

void DateFilterProxyModel::forgetSortTexts() const
{
    m_sortTexts.clear();
    // No real column is -1, so the next comparison is bound to read the texts again.
    m_sortTextsColumn = -1;
    m_sortTextsRole = -1;
    m_sortTextsUsable = false;
}
