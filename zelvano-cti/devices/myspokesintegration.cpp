/*
 * Receives the headset events of the Spokes kit and passes on those the softphone uses as Qt
 * signals. The constructor registers this object with the kit as logger and event sink, and the
 * destructor undoes that before deleting the kit. Each Spokes_ handler takes ownership of its
 * event record, writes a trace and, for some events, emits a signal. The mute state is the one
 * event value kept here, so that isMuted() can be asked at any time.
 */
#include "devices/myspokesintegration.h"

#include "app/debugtraces.h"

#include "spokes.h"


#include <memory>

namespace {

// Call ids are line numbers: widened with their sign, so line n arrives as n.
qulonglong lineOf(int callId)
{
    // A negative id wraps round: -1 becomes 18446744073709551615, and casting that back to a
    // signed 64-bit type gives -1 again.
    return static_cast<qulonglong>(static_cast<qlonglong>(callId));
}

} // namespace

MySpokesIntegration::MySpokesIntegration()
    : QObject(nullptr), m_kit(Spokes::GetInstance())
{
    m_kit->SetDebugLogger(this);
    m_kit->SetEventsSink(this);
}

// Both registrations are cleared while this object is still whole, so the kit no longer holds
// pointers to it when it is deleted. The order is the reverse of the constructor's.
MySpokesIntegration::~MySpokesIntegration()
{
    m_kit->SetEventsSink(nullptr);
    m_kit->SetDebugLogger(nullptr);
    delete m_kit;
}

bool MySpokesIntegration::isMuted() const
{
    return m_muted.load();
}

// The kit stays owned by this object; the returned pointer must not be deleted by the caller or
// used after this object is gone.
Spokes *MySpokesIntegration::kit() const
{
    return m_kit;
}

// Text the kit sends to its logger is dropped; the traces come from the handlers below.
void MySpokesIntegration::DebugPrint(const std::string &, const std::string &) {}

// The unique_ptr frees the record on every way out, after the signal's directly connected slots
// have run. The caller must not touch or delete e afterwards. This pattern is the same in all
// handlers.
void MySpokesIntegration::Spokes_TakenOff(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Taken Off.";
    emit sigHeadsetTakenOff();
}

void MySpokesIntegration::Spokes_PutOn(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Put On.";
    emit sigHeadsetPutOn();
}

// This handler and those that follow, up to Spokes_SerialNumber, only trace and free the record. A
// new reaction to one of these events needs its own signal.
void MySpokesIntegration::Spokes_Near(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Near.";
}

void MySpokesIntegration::Spokes_Far(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Far.";
}

void MySpokesIntegration::Spokes_InRange(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> In Range.";
}

void MySpokesIntegration::Spokes_OutOfRange(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Out of Range.";
}

void MySpokesIntegration::Spokes_Docked(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Docked.";
}

void MySpokesIntegration::Spokes_UnDocked(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> UnDocked.";
}

void MySpokesIntegration::Spokes_MobileCallerId(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Mobile Caller Id.";
}

void MySpokesIntegration::Spokes_OnMobileCall(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> On Mobile Call.";
}

void MySpokesIntegration::Spokes_NotOnMobileCall(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Not On Mobile Call.";
}

void MySpokesIntegration::Spokes_SerialNumber(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Serial Number.";
}

// The record is read here, so e must not be null. A callId of 2 arrives as sigCallAnswered(2).
void MySpokesIntegration::Spokes_CallAnswered(CallAnsweredArgs *e)
{
    std::unique_ptr<CallAnsweredArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Call Answered.";
    emit sigCallAnswered(lineOf(record->callId));
}

// Uses the same lineOf() conversion as Spokes_CallAnswered, so a receiver can match both signals
// by id. It does not check that the call was answered before, so sigHangup can come without an
// earlier sigCallAnswered.
void MySpokesIntegration::Spokes_CallEnded(CallEndedArgs *e)
{
    std::unique_ptr<CallEndedArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Call Ended.";
    emit sigHangup(lineOf(record->callId));
}

void MySpokesIntegration::Spokes_CallSwitched(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Call Switched.";
}

// Traced only: receivers learn of calls through the answered and ended events, not through this
// one or Spokes_NotOnCall.
void MySpokesIntegration::Spokes_OnCall(OnCallArgs *e)
{
    std::unique_ptr<OnCallArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> On Call.";
}

void MySpokesIntegration::Spokes_NotOnCall(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Not On Call.";
}

void MySpokesIntegration::Spokes_MuteChanged(MuteChangedArgs *e)
{
    std::unique_ptr<MuteChangedArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Mute Changed.";
    // Stored before the signal, so a slot that calls isMuted() while handling it already sees the
    // new state. An unchanged state is signalled again.
    m_muted.store(record->mute);
    emit sigMuteChanged(record->mute);
}

void MySpokesIntegration::Spokes_LineActiveChanged(LineActiveChangedArgs *e)
{
    std::unique_ptr<LineActiveChangedArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Line Active Changed.";
}

void MySpokesIntegration::Spokes_Attached(AttachedArgs *e)
{
    std::unique_ptr<AttachedArgs> record(e);
    // Converted to a QString of its own, so the name does not depend on the record, which is freed
    // on return.
    const QString device = QString::fromStdString(record->deviceName);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Attached.";
    qCDebug(DebugTraces::devices) << "Device was: ";
    qCDebug(DebugTraces::devices) << device;
    emit sigHeadsetAttached(device);
}

// The signal carries no device name. The mute state is left alone, so isMuted() keeps the last
// reported value after a detach.
void MySpokesIntegration::Spokes_Detached(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Detached.";
    emit sigHeadsetDetached();
}

// From here to Spokes_Disconnected the events are only traced.
void MySpokesIntegration::Spokes_CapabilitiesChanged(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Capabilities Changed.";
}

void MySpokesIntegration::Spokes_MultiLineStateChanged(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> MultiLine State Changed.";
}

void MySpokesIntegration::Spokes_BatteryLevelChanged(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << " Battery Level changed";
}

void MySpokesIntegration::Spokes_ProximityUnknown(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << "Proximity Unknown";
}

void MySpokesIntegration::Spokes_ProximityEnabled(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << "Proximity Enabled";
}

void MySpokesIntegration::Spokes_ProximityDisabled(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << ">>> Proximity Disabled";
}

// The connector's state is separate from Spokes_Attached and Spokes_Detached, and raises no
// headset signal.
void MySpokesIntegration::Spokes_Connected(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << "Headset QD Connector is connected";
}

void MySpokesIntegration::Spokes_Disconnected(EventArgs *e)
{
    std::unique_ptr<EventArgs> record(e);
    qCDebug(DebugTraces::devices) << Q_FUNC_INFO << "Headset QD Connector is disconnected";
}

// Names are compared whole and with case, so a name with anything added after VolumeUp does not
// match. The mute value in this record is only traced; m_muted changes in Spokes_MuteChanged.
void MySpokesIntegration::Spokes_ButtonPressed(ButtonPressArgs *e)
{
    std::unique_ptr<ButtonPressArgs> record(e);
    qCDebug(DebugTraces::devices) << QString::fromStdString(record->buttonName);
    qCDebug(DebugTraces::devices) << QString::fromStdString(record->audioStateName);
    qCDebug(DebugTraces::devices) << record->mute;
    // Only the volume buttons mean something to the softphone; their held
    // variants and every other button are ignored.
    if (record->buttonName == "HeadsetButton_VolumeUp")
        emit sigVolumeUpButtonPressed();
    else if (record->buttonName == "HeadsetButton_VolumeDown")
        emit sigVolumeDownButtonPressed();
}

void MySpokesIntegration::Spokes_BaseButtonPressed(BaseButtonPressArgs *e)
{
    std::unique_ptr<BaseButtonPressArgs> record(e);
    qCDebug(DebugTraces::devices) << record->buttonCode;
}

// The requested contact is traced and nothing more: no signal is emitted, so this event does not
// start a call.
void MySpokesIntegration::Spokes_CallRequested(CallRequestedArgs *e)
{
    std::unique_ptr<CallRequestedArgs> record(e);
    qCDebug(DebugTraces::devices) << " Call Requested";
    qCDebug(DebugTraces::devices) << QString::fromStdString(record->contact);
}
