#ifndef SCRIPTEDSPOKES_H
#define SCRIPTEDSPOKES_H

#include "spokes.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ISpokesEvents;

// A headset kit for tests: it answers Connect and names its device as told,
// records every operation the program calls ("Connect ZelvanoCTI Phone",
// "IncomingCall 3 sip:200@host", "SetMute 1", ...), and hands the test its
// registered sink so the test can report headset events, from any thread.
class ScriptedSpokes : public Spokes
{
public:
    ScriptedSpokes(bool acceptConnect, const std::string &deviceName);
    ~ScriptedSpokes() override;

    // Installs a factory that makes a ScriptedSpokes with these answers.
    static void install(bool acceptConnect, const std::string &deviceName);
    // The live scripted instance, or null.
    static ScriptedSpokes *current();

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

    ISpokesEvents *sink() const { return eventsSink(); }
    IDebugLogger *logger() const { return debugLogger(); }
    std::vector<std::string> calls() const;

private:
    void record(const std::string &call);

    bool m_acceptConnect;
    std::string m_deviceName;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

#endif // SCRIPTEDSPOKES_H
