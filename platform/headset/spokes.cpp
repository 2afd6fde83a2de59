/*
 * Keeps the process's one headset kit object and the factory that makes it, both under one lock.
 */
#include "spokes.h"

#include "linuxspokes.h"

#include <mutex>

namespace {

std::mutex &kitMutex()
{
    static std::mutex mutex;
    return mutex;
}

Spokes *g_instance = nullptr;
Spokes::Factory g_factory;

} // namespace

Spokes *Spokes::GetInstance()
{
    std::lock_guard<std::mutex> lock(kitMutex());
    // The factory runs with the lock held and the mutex is not recursive, so it must not call
    // GetInstance or setFactory.
    if (!g_instance)
        g_instance = g_factory ? g_factory() : new LinuxSpokes();
    return g_instance;
}

void Spokes::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(kitMutex());
    g_factory = std::move(factory);
}

Spokes::~Spokes()
{
    std::lock_guard<std::mutex> lock(kitMutex());
    // Destroying an instance that is not the registered one leaves the registered one in place.
    if (g_instance == this)
        g_instance = nullptr;
}

void Spokes::SetDebugLogger(IDebugLogger *logger)
{
    m_logger.store(logger);
}

void Spokes::SetEventsSink(ISpokesEvents *sink)
{
    m_sink.store(sink);
}
