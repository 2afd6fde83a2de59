#ifndef ISPOKESEVENTS_H
#define ISPOKESEVENTS_H

#include "spokesargs.h"

// What the headset kit reports about the headset. Each operation receives a
// record the kit created for that call; the receiver owns it and must delete
// it. The kit may call from a thread of its own. The default bodies only
// free the record.
class ISpokesEvents
{
public:
    virtual ~ISpokesEvents() = default;

    virtual void Spokes_TakenOff(EventArgs *e) { delete e; }
    virtual void Spokes_PutOn(EventArgs *e) { delete e; }
    virtual void Spokes_Near(EventArgs *e) { delete e; }
    virtual void Spokes_Far(EventArgs *e) { delete e; }
    virtual void Spokes_InRange(EventArgs *e) { delete e; }
    virtual void Spokes_OutOfRange(EventArgs *e) { delete e; }
    virtual void Spokes_Docked(EventArgs *e) { delete e; }
    virtual void Spokes_UnDocked(EventArgs *e) { delete e; }
    virtual void Spokes_MobileCallerId(EventArgs *e) { delete e; }
    virtual void Spokes_OnMobileCall(EventArgs *e) { delete e; }
    virtual void Spokes_NotOnMobileCall(EventArgs *e) { delete e; }
    virtual void Spokes_SerialNumber(EventArgs *e) { delete e; }
    virtual void Spokes_CallAnswered(CallAnsweredArgs *e) { delete e; }
    virtual void Spokes_CallEnded(CallEndedArgs *e) { delete e; }
    virtual void Spokes_CallSwitched(EventArgs *e) { delete e; }
    virtual void Spokes_OnCall(OnCallArgs *e) { delete e; }
    virtual void Spokes_NotOnCall(EventArgs *e) { delete e; }
    virtual void Spokes_MuteChanged(MuteChangedArgs *e) { delete e; }
    virtual void Spokes_LineActiveChanged(LineActiveChangedArgs *e) { delete e; }
    virtual void Spokes_Attached(AttachedArgs *e) { delete e; }
    virtual void Spokes_Detached(EventArgs *e) { delete e; }
    virtual void Spokes_CapabilitiesChanged(EventArgs *e) { delete e; }
    virtual void Spokes_MultiLineStateChanged(EventArgs *e) { delete e; }
    virtual void Spokes_BatteryLevelChanged(EventArgs *e) { delete e; }
    virtual void Spokes_ProximityUnknown(EventArgs *e) { delete e; }
    virtual void Spokes_ProximityEnabled(EventArgs *e) { delete e; }
    virtual void Spokes_ProximityDisabled(EventArgs *e) { delete e; }
    virtual void Spokes_Connected(EventArgs *e) { delete e; }
    virtual void Spokes_Disconnected(EventArgs *e) { delete e; }
    virtual void Spokes_ButtonPressed(ButtonPressArgs *e) { delete e; }
    virtual void Spokes_BaseButtonPressed(BaseButtonPressArgs *e) { delete e; }
    virtual void Spokes_CallRequested(CallRequestedArgs *e) { delete e; }
};

#endif // ISPOKESEVENTS_H
