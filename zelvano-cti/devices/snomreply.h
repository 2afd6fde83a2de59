#pragma once

#include <QByteArray>

// What a reply of the desk phone's web server tells the client: whether it
// is the phone's login page (wrong or missing credentials), in a settings
// file the do-not-disturb state, and whether a CSTA request was refused.
class SnomReply
{
public:
    static SnomReply read(const QByteArray &body);
    // The phone turned our credentials away (a 401), as its login page does.
    static SnomReply refusal();

    bool loginPage = false;
    bool hasDnd = false;
    bool dndOn = false;
    // A CSTA error answer ("CSTAErrorCode").
    bool cstaError = false;
};
