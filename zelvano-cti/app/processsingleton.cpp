/*
 * Lets one process at a time claim a key by storing its process id in a shared memory segment
 * named after that key. The constructor creates the segment or attaches to an existing one,
 * alreadyInUse() checks the stored id and claims the segment if its owner is gone, and the
 * destructor gives the claim up.
 */
#include "app/processsingleton.h"

#include "app/debugtraces.h"

#include <QtEndian>

#include "osalpid.h"
#include "osalprocessliveness.h"

ProcessSingleton::ProcessSingleton(const QString &key)
    : m_key(key)
    , m_segment(key)
{
    m_usable = m_segment.create(SegmentSize, QSharedMemory::ReadWrite);
    if (!m_usable && m_segment.error() == QSharedMemory::AlreadyExists) {
        qCDebug(DebugTraces::app) << Q_FUNC_INFO << "Shmem segment already exists, attaching to it";
        m_usable = m_segment.attach(QSharedMemory::ReadWrite);
        qCDebug(DebugTraces::app) << Q_FUNC_INFO << "Shmem attach succeded:" << m_usable;
    }
}

ProcessSingleton::~ProcessSingleton()
{
    // Only the owner clears the id; a process that found the key in use would otherwise wipe the
    // running owner's claim.
    if (m_usable && m_owner && m_segment.lock()) {
        writePid(0);
        m_segment.unlock();
    }
    m_segment.detach();
}

bool ProcessSingleton::alreadyInUse() const
{
    const quint64 ownPid = OsalPid().currentPid();
    const bool locked = m_usable && m_segment.lock();
    const quint64 stored = locked ? readPid() : 0;
    qCDebug(DebugTraces::app) << "Read pid: " << stored;

    // Our own id can only be left over from an earlier owner that died
    // without clearing it and whose id we got again: that owner is gone.
    if (stored != 0 && stored != ownPid && OsalProcessLiveness().isAlive(stored)) {
        if (locked)
            m_segment.unlock();
        return true;
    }
    if (locked) {
        // Still under the lock taken before reading, so no other process can claim between the
        // check and this write. Despite being const, the method changes both the segment and
        // m_owner.
        writePid(ownPid);
        m_owner = true;
        m_segment.unlock();
    }
    return false;
}

quint64 ProcessSingleton::storedPid() const
{
    if (!m_usable || !m_segment.lock())
        return 0;
    const quint64 pid = readPid();
    m_segment.unlock();
    return pid;
}

bool ProcessSingleton::isUsable() const
{
    return m_usable;
}

quint64 ProcessSingleton::readPid() const
{
    // An unattached or too small segment reads as 0, the same value that stands for no owner.
    if (!m_segment.constData() || m_segment.size() < static_cast<int>(sizeof(quint64)))
        return 0;
    return qFromLittleEndian<quint64>(m_segment.constData());
}

void ProcessSingleton::writePid(quint64 pid) const
{
    if (m_segment.data() && m_segment.size() >= static_cast<int>(sizeof(quint64)))
        qToLittleEndian<quint64>(pid, m_segment.data());
}
