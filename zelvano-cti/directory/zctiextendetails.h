#pragma once

#include <QString>

// The program's record of one PBX extension, kept by value in the main
// window's map keyed by the extension number. The directory fills it from
// the extension list and the presence reports; the supervisor panel reads
// name and state. A default record reads as an unavailable extension with
// no name.
struct ZctiExtenDetails
{
    // The extension as the server names it: the record answers to that
    // text only ("0200" is not extension 200). Empty in a record that no
    // list named; it then answers to its key written in decimal.
    QString exten;
    // First name + " " + last name from the extension list.
    QString name;
    // The entry's e-mail address (the last one in key order).
    QString email;
    // The entry's mobile number (the last one in key order).
    QString mobile;
    QString company;
    QString unit;
    // -1 not reported yet, 1 the extension's CTI client is logged in, 0 not.
    int ctiLogged = -1;
    // The CTI-logged text of the last presence report as it came ("true",
    // "busy", ...): a rebuilt list shows the same picture again, which the
    // flag alone cannot tell for a busy client.
    QString ctiText;
    // Last reported extension state: 0 free, 1 in conversation, 2 busy,
    // 4 unavailable, 8 ringing, 16 on hold, -1 no state.
    int state = 4;
    bool favourite = false;
};
