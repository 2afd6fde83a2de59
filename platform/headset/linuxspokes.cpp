/*
 * Refuses every Connect, gives an empty device name and ignores all notices, without calling the
 * sink or logger set on the base class.
 */
#include "linuxspokes.h"

bool LinuxSpokes::Connect(const std::string &)
{
    return false;
}

void LinuxSpokes::Disconnect() {}

void LinuxSpokes::SetMute(bool) {}

std::string LinuxSpokes::deviceName() const
{
    return std::string();
}

void LinuxSpokes::IncomingCall(int, const std::string &) {}
void LinuxSpokes::OutgoingCall(int, const std::string &) {}
void LinuxSpokes::AnswerCall(int) {}
void LinuxSpokes::EndCall(int) {}
void LinuxSpokes::HoldCall(int) {}
void LinuxSpokes::ResumeCall(int) {}
