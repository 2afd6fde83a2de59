#ifndef MYSPOKESINTEGRATION_H
#define MYSPOKESINTEGRATION_H

#include "idebuglogger.h"
#include "ispokesevents.h"

#include <QObject>
#include <QString>

#include <atomic>

class Spokes;

// Turns the headset kit's events into Qt signals. The kit may report from a
// thread of its own: the handlers touch only the atomic mute flag and emit
// signals, which reach receivers of the GUI thread queued. Every handler
// deletes the record it was given.
class MySpokesIntegration : public QObject, public IDebugLogger, public ISpokesEvents
{
    Q_OBJECT

public:
    // Takes the kit's instance and registers itself as its logger and sink.
    MySpokesIntegration();
    // Destroys the kit instance it holds.
    ~MySpokesIntegration() override;

    MySpokesIntegration(const MySpokesIntegration &) = delete;
    MySpokesIntegration &operator=(const MySpokesIntegration &) = delete;

    // The last mute state the headset reported; false before the first.
    bool isMuted() const;
    Spokes *kit() const;

    // The kit's own debug texts are not kept.
    void DebugPrint(const std::string &origin, const std::string &text) override;

    void Spokes_TakenOff(EventArgs *e) override;
    void Spokes_PutOn(EventArgs *e) override;
    void Spokes_Near(EventArgs *e) override;
    void Spokes_Far(EventArgs *e) override;
    void Spokes_InRange(EventArgs *e) override;
    void Spokes_OutOfRange(EventArgs *e) override;
    void Spokes_Docked(EventArgs *e) override;
    void Spokes_UnDocked(EventArgs *e) override;
    void Spokes_MobileCallerId(EventArgs *e) override;
    void Spokes_OnMobileCall(EventArgs *e) override;
    void Spokes_NotOnMobileCall(EventArgs *e) override;
    void Spokes_SerialNumber(EventArgs *e) override;
    void Spokes_CallAnswered(CallAnsweredArgs *e) override;
    void Spokes_CallEnded(CallEndedArgs *e) override;
    void Spokes_CallSwitched(EventArgs *e) override;
    void Spokes_OnCall(OnCallArgs *e) override;
    void Spokes_NotOnCall(EventArgs *e) override;
    void Spokes_MuteChanged(MuteChangedArgs *e) override;
    void Spokes_LineActiveChanged(LineActiveChangedArgs *e) override;
    void Spokes_Attached(AttachedArgs *e) override;
    void Spokes_Detached(EventArgs *e) override;
    void Spokes_CapabilitiesChanged(EventArgs *e) override;
    void Spokes_MultiLineStateChanged(EventArgs *e) override;
    void Spokes_BatteryLevelChanged(EventArgs *e) override;
    void Spokes_ProximityUnknown(EventArgs *e) override;
    void Spokes_ProximityEnabled(EventArgs *e) override;
    void Spokes_ProximityDisabled(EventArgs *e) override;
    void Spokes_Connected(EventArgs *e) override;
    void Spokes_Disconnected(EventArgs *e) override;
    void Spokes_ButtonPressed(ButtonPressArgs *e) override;
    void Spokes_BaseButtonPressed(BaseButtonPressArgs *e) override;
    void Spokes_CallRequested(CallRequestedArgs *e) override;

signals:
    void sigMuteChanged(bool muted);
    void sigStartCallButtonPressed();
    void sigVolumeUpButtonPressed();
    void sigVolumeDownButtonPressed();
    void sigHeadsetAttached(QString deviceName);
    void sigHeadsetDetached();
    void sigHeadsetTakenOff();
    void sigHeadsetPutOn();
    void sigCallAnswered(qulonglong line);
    void sigHangup(qulonglong line);

private:
    Spokes *m_kit;
    std::atomic<bool> m_muted{false};
};

#endif // MYSPOKESINTEGRATION_H
