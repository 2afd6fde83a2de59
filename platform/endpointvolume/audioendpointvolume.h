#ifndef AUDIOENDPOINTVOLUME_H
#define AUDIOENDPOINTVOLUME_H

// The system's master volume of one sound endpoint, as a scalar from 0.0
// (silent) to 1.0 (full).
class AudioEndpointVolume
{
public:
    virtual ~AudioEndpointVolume() = default;

    // False when the system refused the change.
    virtual bool setMasterVolumeLevelScalar(float level) = 0;
    // False (and *level untouched) when the system refused to tell.
    virtual bool getMasterVolumeLevelScalar(float *level) const = 0;
};

#endif // AUDIOENDPOINTVOLUME_H
