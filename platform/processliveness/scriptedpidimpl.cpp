/*
 * Returns the constructor's id as it is, so even 0 can be scripted.
 */
#include "scriptedpidimpl.h"

ScriptedPidImpl::ScriptedPidImpl(uint64_t pid)
    : m_pid(pid)
{
}

uint64_t ScriptedPidImpl::currentPid() const
{
    return m_pid;
}
