#ifndef SOUNDLIBRARYMESSAGES_H
#define SOUNDLIBRARYMESSAGES_H

class InternalLogger;

// The messages the sound libraries under PortAudio print themselves (ALSA's
// and JACK's, at every probe of the devices: PortAudio's start, and Qt's
// device lists, which use the same libraries): they go to an engine log at
// debug level instead of the terminal, and are dropped while no log is
// given. Process-wide; the messages may come from any thread.
class SoundLibraryMessages
{
public:
    // From now on the messages go to logger (null: they are dropped). The
    // logger must stay until another one (or null) is given.
    static void routeTo(InternalLogger *logger);
    // The logger goes: its messages are dropped from now on (unless another
    // logger took them already).
    static void stopRoutingTo(InternalLogger *logger);

    // One message as it is logged: the text without its line breaks.
    static void forward(const char *library, const char *text);
};

#endif // SOUNDLIBRARYMESSAGES_H
