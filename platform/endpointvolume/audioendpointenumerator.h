#ifndef AUDIOENDPOINTENUMERATOR_H
#define AUDIOENDPOINTENUMERATOR_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudioEndpointVolume;

// The system's active sound endpoints of each direction, by friendly name,
// and their master volume controls. Which enumerator create() makes is set
// by a factory (the system's by default; tests install a scripted one).
class AudioEndpointEnumerator
{
public:
    enum class Direction { Capture, Render };
    using Factory = std::function<std::unique_ptr<AudioEndpointEnumerator>()>;

    virtual ~AudioEndpointEnumerator() = default;

    // A new enumerator; null when the system offers none.
    static std::unique_ptr<AudioEndpointEnumerator> create();
    // An empty factory restores the system's enumerator.
    static void setFactory(Factory factory);

    // Friendly names of the active endpoints, in the system's order.
    virtual std::vector<std::string> endpointNames(Direction direction) const = 0;
    // The volume control of the endpoint at that index of endpointNames;
    // null when it cannot be had.
    virtual std::unique_ptr<AudioEndpointVolume> activate(Direction direction, int index) = 0;
};

#endif // AUDIOENDPOINTENUMERATOR_H
