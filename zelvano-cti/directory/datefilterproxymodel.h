#pragma once

#include <QDate>
#include <QSortFilterProxyModel>

// The call log's date range: a call is shown when its date (the ISO date
// at the start of column 2) lies within the bounds; an invalid bound does
// not restrict.
class DateFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DateFilterProxyModel(QObject *parent = nullptr);

    void setFilterMinimumDate(const QDate &date);
    void setFilterMaximumDate(const QDate &date);
    QDate filterMinimumDate() const { return m_minDate; }
    QDate filterMaximumDate() const { return m_maxDate; }
    bool dateInRange(const QDate &date) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QDate m_minDate;
    QDate m_maxDate;
};
