/*
 * A set factory is called once per holder; when it returns null, isAlive() answers false and does
 * not fall back to the Linux probe.
 */
#include "osalprocessliveness.h"

#include "linuxprocesslivenessimpl.h"

namespace {

OsalProcessLiveness::Factory &factory()
{
    static OsalProcessLiveness::Factory f;
    return f;
}

} // namespace

OsalProcessLiveness::OsalProcessLiveness()
    : m_impl(factory() ? factory()() : std::make_unique<LinuxProcessLivenessImpl>())
{
}

bool OsalProcessLiveness::isAlive(uint64_t pid) const
{
    return m_impl && m_impl->isAlive(pid);
}

void OsalProcessLiveness::setFactory(Factory f)
{
    factory() = std::move(f);
}
