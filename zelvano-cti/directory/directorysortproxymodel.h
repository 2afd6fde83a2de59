#pragma once

#include <QSortFilterProxyModel>

// The order of the phonebook and the extension lists as a person reads a
// directory: letters whatever their case ("della Valle" and "de Luca" among
// the D's, not after "Zanetti"), numbers by their value (extension 200
// before 1000, not after 1999; "Ufficio 9" before "Ufficio 10"). Values
// that are not texts sort as the base class sorts them.
class DirectorySortProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DirectorySortProxyModel(QObject *parent = nullptr);

    // Below, equal or above zero as left comes before, with or after right.
    // Texts equal but for their case are told apart by it, so the order
    // does not depend on the order the rows came in.
    static int compare(const QString &left, const QString &right);

protected:
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;
};
