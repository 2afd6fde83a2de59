#pragma once

#include "directory/contactdetails.h"

#include <QString>

class QStandardItemModel;

// The caller of a number in the contacts model: the first item (in the
// order of a recursive search from the first row) whose role 256 equals
// the number. A number row gives its contact's name, company and unit; a
// contact's own kind item (whose role 256 is the owner, not a number)
// resolves nothing and is reported, so the caller can log it.
struct ContactLookup
{
    enum Outcome { NotFound, Found, OwnerHit };

    Outcome outcome = NotFound;
    ContactDetails details;

    // Uses the number index of a ContactsModel; any other model is walked.
    static ContactLookup find(const QStandardItemModel *contacts, const QString &number);
};
