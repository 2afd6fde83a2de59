/*
 * Reports an empty endpoint list for both directions and a null volume for every index.
 */
#include "linuxaudioendpointenumerator.h"

#include "audioendpointvolume.h"

std::vector<std::string> LinuxAudioEndpointEnumerator::endpointNames(Direction) const
{
    return {};
}

std::unique_ptr<AudioEndpointVolume> LinuxAudioEndpointEnumerator::activate(Direction, int)
{
    return nullptr;
}
