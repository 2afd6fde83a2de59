#ifndef SCRIPTEDAUDIOENDPOINTENUMERATOR_H
#define SCRIPTEDAUDIOENDPOINTENUMERATOR_H

#include "audioendpointenumerator.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Endpoints for tests: the names a test gives, each with a master volume the
// test can read back and change (as the headset's own buttons would).
// Volumes are kept per process, so they survive the enumerator.
class ScriptedAudioEndpointEnumerator : public AudioEndpointEnumerator
{
public:
    ScriptedAudioEndpointEnumerator(std::vector<std::string> captureNames, std::vector<std::string> renderNames);

    // Installs a factory making enumerators with these endpoints, every
    // volume at 1.0.
    static void install(const std::vector<std::string> &captureNames, const std::vector<std::string> &renderNames);

    static float level(Direction direction, const std::string &name);
    static void setLevel(Direction direction, const std::string &name, float level);

    std::vector<std::string> endpointNames(Direction direction) const override;
    std::unique_ptr<AudioEndpointVolume> activate(Direction direction, int index) override;

private:
    std::vector<std::string> m_captureNames;
    std::vector<std::string> m_renderNames;
};

#endif // SCRIPTEDAUDIOENDPOINTENUMERATOR_H
