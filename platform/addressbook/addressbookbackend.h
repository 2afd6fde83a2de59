#ifndef ADDRESSBOOKBACKEND_H
#define ADDRESSBOOKBACKEND_H

#include <QHash>
#include <QObject>
#include <QString>

// Text properties of one address-book item, by property name (for instance
// "FirstName", "MobileTelephoneNumber"). A property the item does not carry
// is simply absent and reads as an empty text.
using AddressBookItemProperties = QHash<QString, QString>;

// The contacts folder of the user's desktop address book.
//
// open(), count(), item() and close() are called from the one thread that
// reads the contacts; sigItemsChanged() may be emitted from any thread
// whenever an item of the folder is added, changed or removed.
class AddressBookBackend : public QObject
{
    Q_OBJECT
public:
    explicit AddressBookBackend(QObject *parent = nullptr);
    ~AddressBookBackend() override;

    // Opens the contacts folder; false when no address book is available.
    virtual bool open() = 0;
    // Current number of items in the folder (0 when not open).
    virtual int count() = 0;
    // Properties of item index, counted from 1; empty for an index out of
    // range or an item that is not a contact.
    virtual AddressBookItemProperties item(int index) = 0;
    // Releases the folder; a later open() may start again.
    virtual void close() = 0;

signals:
    void sigItemsChanged();
};

#endif // ADDRESSBOOKBACKEND_H
