/*
 * Makes enumerators with the installed factory, or the Linux one when the factory is empty.
 */
#include "audioendpointenumerator.h"

#include "linuxaudioendpointenumerator.h"

#include <mutex>

namespace {

std::mutex g_mutex;
AudioEndpointEnumerator::Factory g_factory;

} // namespace

std::unique_ptr<AudioEndpointEnumerator> AudioEndpointEnumerator::create()
{
    Factory factory;
    {
        // Copied under the lock but called after its release, so a factory may itself call
        // setFactory without deadlocking.
        std::lock_guard<std::mutex> lock(g_mutex);
        factory = g_factory;
    }
    if (factory)
        return factory();
    return std::make_unique<LinuxAudioEndpointEnumerator>();
}

void AudioEndpointEnumerator::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_factory = std::move(factory);
}
