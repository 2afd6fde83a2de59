/*
 * Plays an address book from a list in memory, with one mutex guarding all state shared between
 * the test and the reader. A test can arm a hold or a replacement for a chosen index, and item()
 * carries these out when the reader gets there. A held read and the test meet through one wait
 * condition: item() announces that it is waiting, waitUntilReadHeld() sees it, and
 * releaseHeldRead() lets it go on.
 */
#include "scriptedaddressbookbackend.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

ScriptedAddressBookBackend::ScriptedAddressBookBackend(QObject *parent)
    : AddressBookBackend(parent)
{
}

ScriptedAddressBookBackend::~ScriptedAddressBookBackend()
{
    releaseHeldRead();
}

bool ScriptedAddressBookBackend::open()
{
    QMutexLocker lock(&m_mutex);
    // Counts attempts, so a refused open is included in openCount().
    ++m_openCount;
    m_open = m_available;
    return m_open;
}

int ScriptedAddressBookBackend::count()
{
    QMutexLocker lock(&m_mutex);
    return m_open ? m_items.size() : 0;
}

AddressBookItemProperties ScriptedAddressBookBackend::item(int index)
{
    int delay = 0;
    {
        // The delay is copied under the lock and slept without it, so the test can still call the
        // other members while a slow read is under way.
        QMutexLocker lock(&m_mutex);
        delay = m_itemDelay;
    }
    if (delay > 0)
        QThread::msleep(static_cast<unsigned long>(delay));

    QMutexLocker lock(&m_mutex);
    ++m_itemReads;
    if (m_holdIndex > 0 && index == m_holdIndex) {
        // Disarmed as soon as it is hit, so a hold stops one read only.
        m_holdIndex = 0;
        m_holding = true;
        m_holdChanged.wakeAll();
        // Waiting gives up the mutex, which lets the test change items or close the book
        // meanwhile. The loop guards against wake-ups that come without a release.
        while (m_holding)
            m_holdChanged.wait(&m_mutex);
    }
    // Runs after the hold and before the range check, so the read that triggers the replacement
    // already returns an item of the new list, or nothing if that list is shorter.
    if (m_replaceIndex > 0 && index == m_replaceIndex) {
        m_replaceIndex = 0;
        m_items = m_replacement;
    }
    if (!m_open || index < 1 || index > m_items.size())
        return {};
    // Callers count from 1, the list from 0: index 1 reads element 0.
    return m_items.at(index - 1);
}

void ScriptedAddressBookBackend::close()
{
    QMutexLocker lock(&m_mutex);
    ++m_closeCount;
    m_open = false;
}

void ScriptedAddressBookBackend::setAvailable(bool available)
{
    QMutexLocker lock(&m_mutex);
    m_available = available;
}

void ScriptedAddressBookBackend::setItems(const QList<AddressBookItemProperties> &items)
{
    QMutexLocker lock(&m_mutex);
    m_items = items;
}

void ScriptedAddressBookBackend::setItemDelay(int msecs)
{
    QMutexLocker lock(&m_mutex);
    m_itemDelay = msecs;
}

void ScriptedAddressBookBackend::holdReadAt(int index)
{
    QMutexLocker lock(&m_mutex);
    m_holdIndex = index;
}

bool ScriptedAddressBookBackend::waitUntilReadHeld(int timeoutMs)
{
    // One deadline covers all rounds of the loop, so early wake-ups do not lengthen the total
    // wait.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (!m_holding) {
        if (!m_holdChanged.wait(&m_mutex, deadline))
            return m_holding;
    }
    return true;
}

void ScriptedAddressBookBackend::releaseHeldRead()
{
    QMutexLocker lock(&m_mutex);
    m_holding = false;
    // Also cancels a hold that is armed but not yet reached, so a later read of that index will
    // not stop.
    m_holdIndex = 0;
    m_holdChanged.wakeAll();
}

void ScriptedAddressBookBackend::replaceItemsWhenReading(int index,
                                                         const QList<AddressBookItemProperties> &items)
{
    QMutexLocker lock(&m_mutex);
    m_replaceIndex = index;
    m_replacement = items;
}

int ScriptedAddressBookBackend::openCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_openCount;
}

int ScriptedAddressBookBackend::closeCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_closeCount;
}

int ScriptedAddressBookBackend::itemReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_itemReads;
}

bool ScriptedAddressBookBackend::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}
