/*
 * Plays the headset kit by writing each operation as one text entry into a list guarded by a
 * mutex. Calling install only sets the factory; the object appears when Spokes::GetInstance next
 * has to make one, and current returns it from then on.
 */
#include "scriptedspokes.h"

#include <atomic>

namespace {
std::atomic<ScriptedSpokes *> g_current{nullptr};
}

ScriptedSpokes::ScriptedSpokes(bool acceptConnect, const std::string &deviceName)
    : m_acceptConnect(acceptConnect), m_deviceName(deviceName)
{
    // The newest instance takes over as the current one, whether the factory or a direct
    // construction made it.
    g_current.store(this);
}

ScriptedSpokes::~ScriptedSpokes()
{
    ScriptedSpokes *self = this;
    // Clears the pointer only if it still holds this object. If a newer instance has taken over,
    // the exchange fails and that one stays current.
    g_current.compare_exchange_strong(self, nullptr);
}

void ScriptedSpokes::install(bool acceptConnect, const std::string &deviceName)
{
    Spokes::setFactory([acceptConnect, deviceName]() -> Spokes * {
        return new ScriptedSpokes(acceptConnect, deviceName);
    });
}

ScriptedSpokes *ScriptedSpokes::current()
{
    return g_current.load();
}

bool ScriptedSpokes::Connect(const std::string &appName)
{
    // The attempt is recorded even when the answer is a refusal.
    record("Connect " + appName);
    return m_acceptConnect;
}

void ScriptedSpokes::Disconnect()
{
    record("Disconnect");
}

void ScriptedSpokes::SetMute(bool mute)
{
    record(std::string("SetMute ") + (mute ? "1" : "0"));
}

std::string ScriptedSpokes::deviceName() const
{
    // Unlike the operations, this query leaves no entry in the list.
    return m_deviceName;
}

void ScriptedSpokes::IncomingCall(int callId, const std::string &contact)
{
    record("IncomingCall " + std::to_string(callId) + " " + contact);
}

void ScriptedSpokes::OutgoingCall(int callId, const std::string &contact)
{
    record("OutgoingCall " + std::to_string(callId) + " " + contact);
}

void ScriptedSpokes::AnswerCall(int callId)
{
    record("AnswerCall " + std::to_string(callId));
}

void ScriptedSpokes::EndCall(int callId)
{
    record("EndCall " + std::to_string(callId));
}

void ScriptedSpokes::HoldCall(int callId)
{
    record("HoldCall " + std::to_string(callId));
}

void ScriptedSpokes::ResumeCall(int callId)
{
    record("ResumeCall " + std::to_string(callId));
}

std::vector<std::string> ScriptedSpokes::calls() const
{
    // The copy is made under the lock, so the caller can read it while other threads go on
    // recording.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void ScriptedSpokes::record(const std::string &call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
}
