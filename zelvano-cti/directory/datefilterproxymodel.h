#pragma once

#include <QDate>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

// The call log's date range: a call is shown when its date (the ISO date
// at the start of column 2) lies within the bounds; an invalid bound does
// not restrict.
//
// Sorting compares the sort column's texts as the base class does, but
// reads them from the source once per change of the source instead of
// twice per comparison: a log of ten thousand calls is sorted in a few
// milliseconds.
class DateFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DateFilterProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;

    void setFilterMinimumDate(const QDate &date);
    void setFilterMaximumDate(const QDate &date);
    QDate filterMinimumDate() const { return m_minDate; }
    QDate filterMaximumDate() const { return m_maxDate; }
    bool dateInRange(const QDate &date) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;

private:
    // Reads the texts of a column's top-level rows under the sort role;
    // false when a value there is no text (the base class compares those).
    bool readSortTexts(int column) const;
    void forgetSortTexts() const;

    QDate m_minDate;
    QDate m_maxDate;
    mutable QVector<QString> m_sortTexts;
    // Column and role the texts were read from; -1: not read.
    mutable int m_sortTextsColumn = -1;
    mutable int m_sortTextsRole = -1;
    mutable bool m_sortTextsUsable = false;
    QList<QMetaObject::Connection> m_sourceWatch;
};
