#ifndef LINUXAUDIOENDPOINTENUMERATOR_H
#define LINUXAUDIOENDPOINTENUMERATOR_H

#include "audioendpointenumerator.h"

// No endpoint volume service is reachable here (no sound server client
// library is part of the build): the enumerator lists no endpoints, so every
// volume goes through the softphone engine's own device levels.
class LinuxAudioEndpointEnumerator : public AudioEndpointEnumerator
{
public:
    std::vector<std::string> endpointNames(Direction direction) const override;
    std::unique_ptr<AudioEndpointVolume> activate(Direction direction, int index) override;
};

#endif // LINUXAUDIOENDPOINTENUMERATOR_H
