#ifndef JACKTHREADSTART_H
#define JACKTHREADSTART_H

#include <chrono>

// The JACK library starts a thread of its own for its messages at every
// client it opens (PortAudio's start opens three: its JACK interface's, and
// ALSA's "jack" device's for capture and for playback), also when no JACK
// server runs, and waits about a second for that thread to run. On a busy
// machine a new thread may wait longer for a processor: the library then
// takes the thread as failed and frees what it works on, and the thread,
// when it does run, jumps through the freed memory and ends the process.
// Once installed, the library's threads are created here, and a creation
// returns only when the new thread runs, so the library's wait always finds
// its thread started. Process-wide; a system without JACK has nothing to do.
class JackThreadStart
{
public:
    // From now on; before the first client the library opens. Idempotent.
    static void install();

    // Tests: every thread the library creates from now on waits this long
    // before it runs, as one the scheduler leaves waiting would.
    static void delayStartsForTest(std::chrono::milliseconds delay);
};

#endif // JACKTHREADSTART_H
