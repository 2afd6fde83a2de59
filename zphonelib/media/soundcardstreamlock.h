#pragma once

#include <portaudio.h>

#include <functional>

// One lock around every open, start, stop and close of a sound-card stream
// of any capture or playback device. Each step keeps the lock for 20 ms
// more, so the audio back-end has settled before the next device touches
// its streams. Reads and writes never take it.
class SoundCardStreamLock
{
public:
    static PaError serialize(const std::function<PaError()>& step);
};
