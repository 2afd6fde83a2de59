#ifndef LINUXSPOKES_H
#define LINUXSPOKES_H

#include "spokes.h"

// Linux has no headset runtime: a client is never accepted, no headset is
// ever attached and no event is ever reported. Call notices go nowhere.
class LinuxSpokes : public Spokes
{
public:
    bool Connect(const std::string &appName) override;
    void Disconnect() override;
    void SetMute(bool mute) override;
    std::string deviceName() const override;

    void IncomingCall(int callId, const std::string &contact) override;
    void OutgoingCall(int callId, const std::string &contact) override;
    void AnswerCall(int callId) override;
    void EndCall(int callId) override;
    void HoldCall(int callId) override;
    void ResumeCall(int callId) override;
};

#endif // LINUXSPOKES_H
