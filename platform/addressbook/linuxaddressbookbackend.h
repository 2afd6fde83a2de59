#ifndef LINUXADDRESSBOOKBACKEND_H
#define LINUXADDRESSBOOKBACKEND_H

#include "addressbookbackend.h"

// Linux desktops have no address book of the kind the client imports
// contacts from: this backend never opens and never reports a change.
class LinuxAddressBookBackend : public AddressBookBackend
{
    Q_OBJECT
public:
    explicit LinuxAddressBookBackend(QObject *parent = nullptr);

    bool open() override;
    int count() override;
    AddressBookItemProperties item(int index) override;
    void close() override;
};

#endif // LINUXADDRESSBOOKBACKEND_H
