/*
 * Plays sound endpoints from two lists of names and keeps their volumes in one locked table shared
 * by the process. An enumerator holds just the names; the volume objects it hands out read and
 * write the table through level and setLevel. A change made through one object is therefore seen
 * by any other for the same direction and name.
 */
#include "scriptedaudioendpointenumerator.h"

#include "scriptedaudioendpointvolume.h"

namespace {

std::mutex g_levelsMutex;
std::map<std::pair<int, std::string>, float> g_levels;

// The direction is part of the key, so a capture and a render endpoint of the same name keep
// separate volumes.
std::pair<int, std::string> levelKey(AudioEndpointEnumerator::Direction direction, const std::string &name)
{
    return {static_cast<int>(direction), name};
}

} // namespace

ScriptedAudioEndpointEnumerator::ScriptedAudioEndpointEnumerator(std::vector<std::string> captureNames,
                                                                 std::vector<std::string> renderNames)
    : m_captureNames(std::move(captureNames)), m_renderNames(std::move(renderNames))
{
}

void ScriptedAudioEndpointEnumerator::install(const std::vector<std::string> &captureNames,
                                              const std::vector<std::string> &renderNames)
{
    {
        std::lock_guard<std::mutex> lock(g_levelsMutex);
        // Drops the volumes left by an earlier install, including those of names no longer listed.
        g_levels.clear();
        for (const std::string &name : captureNames)
            g_levels[levelKey(Direction::Capture, name)] = 1.0f;
        for (const std::string &name : renderNames)
            g_levels[levelKey(Direction::Render, name)] = 1.0f;
    }
    // The lambda holds its own copies of the names, because the factory outlives this call's
    // arguments.
    AudioEndpointEnumerator::setFactory([captureNames, renderNames]() -> std::unique_ptr<AudioEndpointEnumerator> {
        return std::make_unique<ScriptedAudioEndpointEnumerator>(captureNames, renderNames);
    });
}

float ScriptedAudioEndpointEnumerator::level(Direction direction, const std::string &name)
{
    std::lock_guard<std::mutex> lock(g_levelsMutex);
    const auto found = g_levels.find(levelKey(direction, name));
    // A name missing from the table reads as 0.0, just like a silenced endpoint.
    return found == g_levels.end() ? 0.0f : found->second;
}

void ScriptedAudioEndpointEnumerator::setLevel(Direction direction, const std::string &name, float level)
{
    std::lock_guard<std::mutex> lock(g_levelsMutex);
    g_levels[levelKey(direction, name)] = level;
}

std::vector<std::string> ScriptedAudioEndpointEnumerator::endpointNames(Direction direction) const
{
    return direction == Direction::Capture ? m_captureNames : m_renderNames;
}

std::unique_ptr<AudioEndpointVolume> ScriptedAudioEndpointEnumerator::activate(Direction direction, int index)
{
    const std::vector<std::string> &names = direction == Direction::Capture ? m_captureNames : m_renderNames;
    // With two names, indexes 0 and 1 pass, while -1 and 2 give null.
    if (index < 0 || index >= static_cast<int>(names.size()))
        return nullptr;
    return std::make_unique<ScriptedAudioEndpointVolume>(direction, names[static_cast<size_t>(index)]);
}
