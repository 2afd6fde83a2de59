#ifndef ALSADEVICENAMES_H
#define ALSADEVICENAMES_H

// The ALSA device names the audio library lists when it starts: one per
// playback or capture device of each sound card, and one per PCM defined in
// the ALSA configuration, less the plugins it leaves out ("hw", "plughw",
// "plug", "dsnoop", "tee", "file", "null", "shm", "cards", "rate_convert").
// With none at all (no card, and a configuration that defines no PCM, as
// an ALSA_CONFIG_PATH naming an empty file gives) the library's start ends
// the process in an assertion of its own, so the engine does not start it
// then and has no sound device.
class AlsaDeviceNames
{
public:
    // How many names the audio library would list; 0 on a system without
    // ALSA.
    static int count();
};

#endif // ALSADEVICENAMES_H
