#ifndef SPOKES_H
#define SPOKES_H

#include <atomic>
#include <functional>
#include <string>

class IDebugLogger;
class ISpokesEvents;

// The headset kit: one process-wide object that reaches the headset runtime,
// reports the headset's events to one sink and is told about the softphone's
// calls. Which kit GetInstance makes is set by a factory (the system's kit
// by default; tests install a scripted one).
class Spokes
{
public:
    using Factory = std::function<Spokes *()>;

    // The one kit object, created on first use under the kit's lock.
    static Spokes *GetInstance();
    // The maker of later instances; an empty factory restores the system's
    // kit. An existing instance is kept.
    static void setFactory(Factory factory);

    // Whoever holds the instance may destroy it; GetInstance then makes a
    // new one.
    virtual ~Spokes();

    Spokes(const Spokes &) = delete;
    Spokes &operator=(const Spokes &) = delete;

    void SetDebugLogger(IDebugLogger *logger);
    void SetEventsSink(ISpokesEvents *sink);

    // True when the headset runtime accepted the application as a client.
    virtual bool Connect(const std::string &appName) = 0;
    virtual void Disconnect() = 0;
    virtual void SetMute(bool mute) = 0;
    // The attached headset's device name; empty when none is attached.
    virtual std::string deviceName() const = 0;

    // Call notices; the call id is the softphone's line number.
    virtual void IncomingCall(int callId, const std::string &contact) = 0;
    virtual void OutgoingCall(int callId, const std::string &contact) = 0;
    virtual void AnswerCall(int callId) = 0;
    virtual void EndCall(int callId) = 0;
    virtual void HoldCall(int callId) = 0;
    virtual void ResumeCall(int callId) = 0;

protected:
    Spokes() = default;

    ISpokesEvents *eventsSink() const { return m_sink.load(); }
    IDebugLogger *debugLogger() const { return m_logger.load(); }

private:
    std::atomic<ISpokesEvents *> m_sink{nullptr};
    std::atomic<IDebugLogger *> m_logger{nullptr};
};

#endif // SPOKES_H
