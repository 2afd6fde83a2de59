/*
 * Wraps a mutex with trace output and a lock order check. lock() compares the mutex with those in
 * a per-thread list and adds it once taken; unlock() removes it, so each thread must release what
 * it locked itself.
 */
#include "mainwindow/ztracedmutex.h"

#include "app/debugtraces.h"

#include <QtGlobal>

#include <vector>

namespace {

// Debug builds always check the order; other builds when the environment
// asks for it (the tests do).
bool orderChecked()
{
#ifdef NDEBUG
    static const bool checked = qEnvironmentVariableIsSet("ZELVANO_LOCK_ORDER_CHECK");
    return checked;
#else
    return true;
#endif
}

// The mutexes this thread holds, in the order it took them.
thread_local std::vector<const ZTracedMutex *> t_held;

// Equal ranks are reported too. A thread holding LineLayout (4) may take ExtenModel (5), but
// taking BaloonMsgMap (2) is reported.
void checkOrder(const ZTracedMutex *mutex, const char *function)
{
    for (const ZTracedMutex *held : t_held) {
        if (held == mutex)
            qFatal("Lock order: %s locks %s a second time", function, mutex->name());
        if (held->rank() >= mutex->rank())
            qCritical("Lock order: %s locks %s while holding %s", function, mutex->name(), held->name());
    }
}

// Searches from the newest entry, where a nested lock is found at once; releasing in another order
// works too.
void forget(const ZTracedMutex *mutex)
{
    for (auto it = t_held.end(); it != t_held.begin();) {
        --it;
        if (*it == mutex) {
            t_held.erase(it);
            return;
        }
    }
}

} // namespace

ZTracedMutex::ZTracedMutex(const char *name, Rank rank) : m_name(name), m_rank(rank)
{
}

void ZTracedMutex::lock(const char *function)
{
    qCDebug(DebugTraces::locks).noquote() << function << QStringLiteral("%1.lock()").arg(QLatin1String(m_name));
    const bool checked = orderChecked();
    // Checked before blocking: a second lock by the same thread would hang before it could be
    // reported.
    if (checked)
        checkOrder(this, function);
    m_mutex.lock();
    if (checked)
        t_held.push_back(this);
}

void ZTracedMutex::unlock(const char *function)
{
    if (orderChecked())
        forget(this);
    m_mutex.unlock();
    qCDebug(DebugTraces::locks).noquote() << function
        << QStringLiteral("%1.%2()").arg(QLatin1String(m_name), QLatin1String(m_unlockWord));
}
