/*
 * Runs each engine's blocking shutdown on a thread of its own; reap(), queued by that thread or
 * called directly by waitForAll(), then joins the thread and deletes the engine.
 */
#include "devices/zengineshutdown.h"

#include "orxqtengine.h"

ZEngineShutdown *ZEngineShutdown::instance()
{
    static ZEngineShutdown shutdowns;
    return &shutdowns;
}

ZEngineShutdown::~ZEngineShutdown()
{
    waitForAll();
}

void ZEngineShutdown::shutDown(ORXQtEngine *engine)
{
    if (!engine)
        return;
    Stopping stopping;
    stopping.engine = engine;
    stopping.stopped = std::make_shared<std::atomic<bool>>(false);
    // The engine's shutdown serves the events of the thread that waits for
    // it: here a thread of its own, which has none.
    stopping.thread = std::thread([this, engine, stopped = stopping.stopped] {
        engine->shutdown();
        stopped->store(true);
        // Queued, so that reap() runs in this object's thread: on the worker it would join itself.
        QMetaObject::invokeMethod(this, [this] { reap(false); }, Qt::QueuedConnection);
    });
    m_stopping.push_back(std::move(stopping));
}

bool ZEngineShutdown::isRunning() const
{
    return !m_stopping.empty();
}

void ZEngineShutdown::waitForAll()
{
    reap(true);
}

void ZEngineShutdown::reap(bool waitForEach)
{
    // A queued reap() can arrive after waitForAll() has emptied the list; returning here keeps
    // finished() from being emitted again.
    if (m_stopping.empty())
        return;
    for (auto it = m_stopping.begin(); it != m_stopping.end();) {
        if (!waitForEach && !it->stopped->load()) {
            ++it;
            continue;
        }
        it->thread.join();
        delete it->engine;
        it = m_stopping.erase(it);
    }
    if (m_stopping.empty())
        emit finished();
}
