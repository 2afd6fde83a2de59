/*
 * isAlive() is const yet writes through m_lastAsked, so the variable it points to must outlive
 * this object; null turns the recording off.
 */
#include "scriptedprocesslivenessimpl.h"

#include <utility>

ScriptedProcessLivenessImpl::ScriptedProcessLivenessImpl(std::set<uint64_t> alive, uint64_t *lastAsked)
    : m_alive(std::move(alive))
    , m_lastAsked(lastAsked)
{
}

bool ScriptedProcessLivenessImpl::isAlive(uint64_t pid) const
{
    if (m_lastAsked)
        *m_lastAsked = pid;
    return m_alive.count(pid) != 0;
}
