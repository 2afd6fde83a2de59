/*
 * The factory is one static without a lock, so setFactory() must not run while another thread
 * constructs a holder.
 */
#include "osalpid.h"

#include "linuxpidimpl.h"

namespace {

OsalPid::Factory &factory()
{
    static OsalPid::Factory f;
    return f;
}

} // namespace

OsalPid::OsalPid()
    : m_impl(factory() ? factory()() : std::make_unique<LinuxPidImpl>())
{
}

uint64_t OsalPid::currentPid() const
{
    return m_impl ? m_impl->currentPid() : UINT64_MAX;
}

void OsalPid::setFactory(Factory f)
{
    factory() = std::move(f);
}
