/*
 * Answers every call as a closed, empty address book would: open() fails, the count is zero and
 * items have no properties.
 */
#include "linuxaddressbookbackend.h"

LinuxAddressBookBackend::LinuxAddressBookBackend(QObject *parent)
    : AddressBookBackend(parent)
{
}

bool LinuxAddressBookBackend::open()
{
    return false;
}

int LinuxAddressBookBackend::count()
{
    return 0;
}

AddressBookItemProperties LinuxAddressBookBackend::item(int index)
{
    Q_UNUSED(index)
    return {};
}

void LinuxAddressBookBackend::close()
{
}
