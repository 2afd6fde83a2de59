#pragma once

#include <QString>

// One call of the desk phone's registry: the remote party as its callback
// named it and the phone's CSTA id of the call.
struct SnomCall
{
    QString remote;
    QString cstaId;
};
