/*
 * Gives the abstract address book its constructor, which passes the parent on, and its destructor.
 */
#include "addressbookbackend.h"

AddressBookBackend::AddressBookBackend(QObject *parent)
    : QObject(parent)
{
}

AddressBookBackend::~AddressBookBackend() = default;
