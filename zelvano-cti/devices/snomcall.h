#pragma once

#include <QString>

// One call of the desk phone's registry: the remote party as its callback
// named it, the phone's CSTA id of the call, and whether the phone told
// how it started (ringing or dialling), not only that it was established.
struct SnomCall
{
    QString remote;
    QString cstaId;
    bool started = false;
    // Told under the id of a call only the PBX said had ended, with the
    // same party: it may be that call's late word (PhoneApi::mayBeLateWord).
    bool mayBeLate = false;
};
