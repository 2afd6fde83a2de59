/*
 * Holds no level itself: both calls go to the scripted enumerator's static table, so the object
 * still works after its enumerator is gone.
 */
#include "scriptedaudioendpointvolume.h"

#include "scriptedaudioendpointenumerator.h"

ScriptedAudioEndpointVolume::ScriptedAudioEndpointVolume(AudioEndpointEnumerator::Direction direction,
                                                         const std::string &name)
    : m_direction(direction), m_name(name)
{
}

bool ScriptedAudioEndpointVolume::setMasterVolumeLevelScalar(float level)
{
    // Both ends are allowed: 1.0 is stored, while 1.5 is refused and the old level stays.
    if (level < 0.0f || level > 1.0f)
        return false;
    ScriptedAudioEndpointEnumerator::setLevel(m_direction, m_name, level);
    return true;
}

bool ScriptedAudioEndpointVolume::getMasterVolumeLevelScalar(float *level) const
{
    *level = ScriptedAudioEndpointEnumerator::level(m_direction, m_name);
    return true;
}
