#pragma once

#include "zctirecords.h"

#include <QHash>
#include <QList>
#include <QStandardItemModel>

class QStandardItem;

// The contacts model: one row per phonebook or Outlook contact (kind,
// first name, last name, company, details) with one child row per number
// or address. It keeps an index of the role-256 values so that a caller's
// number is found without walking every row; the index is rebuilt after
// any change of the model.
class ContactsModel : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column { KindColumn = 0, FirstNameColumn, LastNameColumn, CompanyColumn, UnitColumn, ColumnCount };

    // Where the first item holding a number in role 256 sits, in the order
    // a recursive search from the first row meets them (a contact's kind
    // item before its number rows).
    struct Hit
    {
        int contactRow = -1;
        // The value is the owner text of the contact's kind item, not one
        // of its numbers.
        bool onKindItem = false;
    };

    explicit ContactsModel(QObject *parent = nullptr);

    // Five columns with their header texts and tooltips.
    void setHeaders();
    // Builds the number index now (buildContactsModel does it on the pool
    // thread, so the first lookup in the GUI thread is cheap).
    void indexNumbers() const;
    // The first hit of the value, or a hit with contactRow -1.
    Hit find(const QString &value) const;

    // The row of one contact.
    static QList<QStandardItem *> contactRow(const PhoneBookEntry &entry);
    // A number without blanks, "-", ",", "'", ".", "/", "\", "(" and ")".
    static QString cleanedNumber(const QString &number);

private:
    void markStale();

    mutable QHash<QString, Hit> m_index;
    mutable bool m_indexStale = true;
};

// A new, parentless, empty contacts model with its headers.
ContactsModel *createContactsModel();

// Runs on the global thread pool: a new, parentless model with one row per
// entry of every book in list order, indexed and handed to the
// application's (GUI) thread.
QStandardItemModel *buildContactsModel(PhoneBookList books);
