// The agent queue panels in the main window: one panel per queue the
// user's own extension belongs to, and the user's pause state on each.
#include "mainwindow/zpgui.h"

#include "supervisor/wdgqueues.h"

void ZPGui::onUpdatedQueuesList(const QMap<QString, QString> &queues)
{
    m_ownQueuesMap = queues;
    queuesGui->updateQueuesList(m_ownQueuesMap);
}

void ZPGui::onQueuePauseStatusChanged(QString queueIdStr, qulonglong msecs, bool paused)
{
    m_queuePausedMap.insert(queueIdStr, paused);
    if (m_ccRoleFlags & 3)
        queuesGui->updatePauseStatus(queueIdStr, msecs, paused);
    updatePausedFromQueues();
}
