#ifndef SCRIPTEDAUDIOENDPOINTVOLUME_H
#define SCRIPTEDAUDIOENDPOINTVOLUME_H

#include "audioendpointenumerator.h"
#include "audioendpointvolume.h"

#include <string>

// The volume of one scripted endpoint, kept in the scripted enumerator's
// process-wide table.
class ScriptedAudioEndpointVolume : public AudioEndpointVolume
{
public:
    ScriptedAudioEndpointVolume(AudioEndpointEnumerator::Direction direction, const std::string &name);

    bool setMasterVolumeLevelScalar(float level) override;
    bool getMasterVolumeLevelScalar(float *level) const override;

private:
    AudioEndpointEnumerator::Direction m_direction;
    std::string m_name;
};

#endif // SCRIPTEDAUDIOENDPOINTVOLUME_H
