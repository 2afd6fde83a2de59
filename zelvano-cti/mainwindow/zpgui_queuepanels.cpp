// The agent queue panels in the main window: one panel per queue the
// user's own extension belongs to, and the user's pause state on each.
#include "mainwindow/zpgui.h"

#include "supervisor/wdgqueues.h"

void ZPGui::onUpdatedQueuesList(const QMap<QString, QString> &queues)
{
    m_ownQueuesMap = queues;
    queuesGui->updateQueuesList(m_ownQueuesMap);
    // A queue the user is no longer in keeps no pause flag: the status line,
    // the pause action and the tray would go on telling a pause on it.
    bool dropped = false;
    for (auto it = m_queuePausedMap.begin(); it != m_queuePausedMap.end();) {
        if (queues.contains(it.key())) {
            ++it;
        } else {
            it = m_queuePausedMap.erase(it);
            dropped = true;
        }
    }
    if (dropped)
        updatePausedFromQueues();
}

void ZPGui::onQueuePauseStatusChanged(QString queueIdStr, qulonglong msecs, bool paused)
{
    m_queuePausedMap.insert(queueIdStr, paused);
    if (m_ccRoleFlags & 3)
        queuesGui->updatePauseStatus(queueIdStr, msecs, paused);
    updatePausedFromQueues();
}
