#pragma once

#include <QMutex>

// A non-recursive mutex of the main window that writes every lock and
// unlock to the debug output ("<function> m_muxLineLayout.lock()").
//
// Each mutex has a rank in the window's one global lock order. In debug
// builds, and in any build run with ZELVANO_LOCK_ORDER_CHECK set (the
// tests), every lock also checks that the calling thread holds no mutex of
// the same or a higher rank: an inversion is reported as a critical
// message, and a second lock of a mutex that the thread already holds is
// reported as fatal (it would hang the thread).
class ZTracedMutex
{
public:
    // Ranks in lock order: a thread that holds one of these may only take
    // mutexes of a higher rank.
    enum Rank {
        ZctiCalls = 1,
        BaloonMsgMap,
        IncomingCallLinesMap,
        LineLayout,
        ExtenModel,
        ExtenStatusMap,
        ContactsModel,
        CdrModel,
        QueueStatsMap
    };

    ZTracedMutex(const char *name, Rank rank);
    ZTracedMutex(const ZTracedMutex &) = delete;
    ZTracedMutex &operator=(const ZTracedMutex &) = delete;

    void lock(const char *function);
    void unlock(const char *function);

    const char *name() const { return m_name; }
    Rank rank() const { return m_rank; }

    // The text written for an unlock; the extension model's is spelled
    // "unLock" in the trace.
    void setUnlockWord(const char *word) { m_unlockWord = word; }

private:
    QMutex m_mutex;
    const char *m_name;
    const char *m_unlockWord = "unlock";
    Rank m_rank;
};

// Holds a ZTracedMutex for the current scope.
class ZTracedLocker
{
public:
    ZTracedLocker(ZTracedMutex &mutex, const char *function) : m_mutex(mutex), m_function(function)
    {
        m_mutex.lock(m_function);
    }
    ~ZTracedLocker() { m_mutex.unlock(m_function); }
    ZTracedLocker(const ZTracedLocker &) = delete;
    ZTracedLocker &operator=(const ZTracedLocker &) = delete;

private:
    ZTracedMutex &m_mutex;
    const char *m_function;
};
