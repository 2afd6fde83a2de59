#ifndef SPOKESARGS_H
#define SPOKESARGS_H

#include <string>

// The argument records the headset kit hands to its event sink, one new
// record per event; the sink owns it and deletes it. Every record derives
// from EventArgs, whose destructor is virtual, so deleting through the base
// frees a record of any kind.
struct EventArgs
{
    virtual ~EventArgs() = default;
};

// The call id is the softphone line number the program gave the kit when it
// reported the call.
struct CallAnsweredArgs : EventArgs
{
    int callId = 0;
    std::string source;
};

struct CallEndedArgs : EventArgs
{
    int callId = 0;
    std::string source;
};

struct MuteChangedArgs : EventArgs
{
    bool mute = false;
};

struct AttachedArgs : EventArgs
{
    std::string deviceName;
};

// Buttons and audio states are named by the kit ("HeadsetButton_VolumeUp",
// "AudioState_MonoOn"); only the names matter to the program.
struct ButtonPressArgs : EventArgs
{
    std::string buttonName;
    std::string audioStateName;
    bool mute = false;
};

struct OnCallArgs : EventArgs
{
};

struct LineActiveChangedArgs : EventArgs
{
};

struct BaseButtonPressArgs : EventArgs
{
    int buttonCode = 0;
};

struct CallRequestedArgs : EventArgs
{
    int requestId = 0;
    std::string contact;
};

#endif // SPOKESARGS_H
