#pragma once

#include <Qt>

// Item data roles of the directory models (extensions, contacts, call log).
namespace DirectoryRoles {
enum Role {
    // Number rows: the number or address; contacts' kind item: its owner.
    Number = Qt::UserRole,
    // Number rows of the extensions model: the number or address again.
    NumberCopy = Qt::UserRole + 1,
    // Kind items: contact type text; number rows: NumberType as int.
    Kind = 1005,
    // Contacts' kind item: the contact id.
    ContactId = 1006,
    // Extensions' kind item: the entry's number of type 0.
    MainNumber = 1007,
    // The text the search boxes look in.
    SearchText = 1009,
    // Extensions' favourite item: "F" or "N".
    Favourite = 1010,
    // Extensions' state item: state text of the last presence report.
    StateText = 1011,
    // Extensions' kind item: CTI-logged text of the last presence report.
    CtiLoggedText = 1012,
    // Extensions' kind item: spoken description of the extension.
    Description = 1013,
    // Beside the search text of the rows the directory builds: the same
    // text case-folded once, so a search need not fold every row again.
    FoldedSearchText = 1100
};
}
