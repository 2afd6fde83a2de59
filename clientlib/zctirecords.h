#ifndef ZCTIRECORDS_H
#define ZCTIRECORDS_H

// Directory records that the CTI library hands to the program: plain values,
// copied freely, passed through queued connections.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// What a number or address of a PhoneBookEntry is.
enum NumberType {
    NumberTypeFixed = 0,
    NumberTypeMobile = 1,
    NumberTypeEmail = 2
};

// Where an entry comes from, held in decimal in PhoneBookEntry::contactType.
enum ContactType {
    ContactTypePersonal = 1,
    ContactTypeShared = -1,
    ContactTypeExten = 0,
    ContactTypeRemoteExten = -3,
    ContactTypeOutlook = -2
};

// One person, extension or contact with its numbers.
struct PhoneBookEntry
{
    // Number or e-mail address -> NumberType (0 fixed, 1 mobile, 2 e-mail).
    QMap<QString, int> numbers;
    QString contactId;
    QString company;
    QString unit;
    QString firstName;
    QString lastName;
    // firstName + " " + lastName, the blank kept even when a part is empty.
    QString displayName;
    QString reserved;
    QString owner;
    QString exten;
    // A ContactType value written in decimal.
    QString contactType;
    bool reservedFlag = false;
};

typedef QList<PhoneBookEntry> PhoneBookEntryList;

// A named list of entries: "zphonebook" (server) or "outlookbook" (Outlook).
struct PhoneBook
{
    PhoneBookEntryList entries;
    QString name;
};

// The server book first, then the Outlook book when there is one.
typedef QList<PhoneBook> PhoneBookList;

// Presence of one extension.
struct ExtenStatus
{
    QString exten;
    // CTI-login state text as the server sends it.
    QString ctiLogged;
    // Numeric ExtenState as text.
    QString state;
    QMap<QString, int> reservedMap;
    QString blfContext;
};

typedef QList<ExtenStatus> ExtenStatusList;

Q_DECLARE_METATYPE(PhoneBookEntry)
Q_DECLARE_METATYPE(PhoneBookEntryList)
Q_DECLARE_METATYPE(PhoneBook)
Q_DECLARE_METATYPE(PhoneBookList)
Q_DECLARE_METATYPE(ExtenStatus)
Q_DECLARE_METATYPE(ExtenStatusList)

// Registers the list types under their own names, so that queued signal
// connections made by text signature can carry them. Safe to call often.
inline void registerZCtiRecordTypes()
{
    qRegisterMetaType<PhoneBookEntryList>("PhoneBookEntryList");
    qRegisterMetaType<PhoneBookList>("PhoneBookList");
    qRegisterMetaType<ExtenStatusList>("ExtenStatusList");
}

#endif // ZCTIRECORDS_H
