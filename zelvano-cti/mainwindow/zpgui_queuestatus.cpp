/*
 * Passes per-queue figures on to the queue panels and folds the pause flags kept per queue into
 * one pause state for the window. updatePausedFromQueues reduces m_queuePausedMap to two flags;
 * setPaused stores them and brings the label, action, lamp and tray in line. A pause request goes
 * out through m_ctiLib and sets no flag here: the display follows once onQueuePauseStatusChanged
 * records the queue's new state.
 */
#include "mainwindow/zpgui.h"

#include "app/debugtraces.h"

#include "mainwindow/zphonelogger.h"

#include "supervisor/wdgqueues.h"
#include "supervisor/zspmainwidget.h"
#include "zctilib.h"

#include <QAction>

void ZPGui::onUpdatedMCT(int queueId, QString mct)
{
    queuesGui->updateMCT(queueId, mct);
}

void ZPGui::onUpdatedMWT(int queueId, QString mwt)
{
    queuesGui->updateMWT(queueId, mwt);
}

void ZPGui::onUpdatedEnqueuedCallsCount(int queueId, int count, qulonglong maxHoldTime)
{
    queuesGui->updateEnqueuedCalls(queueId, count, maxHoldTime);
}

void ZPGui::onUpdatedLastCall(int queueId, QString lastCall)
{
    queuesGui->updateLastCall(queueId, lastCall);
}

void ZPGui::onUpdateLostCalls(int queueId, int lost)
{
    queuesGui->updateLostCalls(queueId, lost);
}

void ZPGui::onUpdatedCompletedCalls(int queueId, int count)
{
    queuesGui->updateCompletedCalls(queueId, count);
}

void ZPGui::onUpdatedLocalCompletedCalls(int queueId, int count)
{
    queuesGui->updateLocalCompletedCalls(queueId, count);
}

void ZPGui::onStatsPeriodChanged(QString from, QString to)
{
    lblFromPeriod->setText(from);
    lblToPeriod->setText(to);
}

void ZPGui::onQueueStatsUpdated()
{
    queuesGui->adjustLayout(qscrollArea->size());
}

void ZPGui::onQueuePauseStatusUpdateRequest(bool pause, int exten, QString queueIdStr)
{
    // Without a connected session the request is dropped and the shown state stays as it was.
    if (m_ctiLib && m_ctiLib->isConnected())
        m_ctiLib->pauseQueues(pause, QString::number(exten), QStringLiteral("Requested by operator"), queueIdStr);
}

void ZPGui::updatePausedFromQueues()
{
    // Starts true so that a single active queue clears it: flags true and false give all = false,
    // some = true, shown as partly paused.
    bool allPaused = true;
    bool somePaused = false;
    for (const bool paused : qAsConst(m_queuePausedMap)) {
        allPaused = allPaused && paused;
        somePaused = somePaused || paused;
    }
    // In no queue at all (the last one left) is not paused everywhere: the
    // tray would show the pause picture beside an active status line.
    setPaused(allPaused && somePaused, somePaused);
}

void ZPGui::setPaused(bool allPaused, bool somePaused)
{
    m_allQueuesPaused = allPaused;
    m_anyQueuePaused = somePaused;
    if (!somePaused) {
        lblQueueStatus->setText(tr("Stato Code: ATTIVE"));
        m_actionPauseQueues->setText(tr("&Pausa su tutte le code"));
        // setChecked emits toggled but not triggered, so matching the action to the state does not
        // act as a user's click.
        m_actionPauseQueues->setChecked(false);
        showQueueLamp(QueueLamp::Active);
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Pause on queues disabled" << RVNL::EndLine;
    } else {
        lblQueueStatus->setText(allPaused ? tr("Stato Code: IN PAUSA") : tr("Stato Code: PARZ.IN PAUSA"));
        m_actionPauseQueues->setText(tr("&Annullare tutte le pause"));
        m_actionPauseQueues->setChecked(true);
        showQueueLamp(allPaused ? QueueLamp::AllPaused : QueueLamp::SomePaused);
        ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "Pause on queues enabled" << RVNL::EndLine;
    }
    updateTrayIcon();
}

void ZPGui::onSupervisorPanelTrigger()
{
    // Either of the two lowest role bits is enough: flags of 2 pass, flags of 4 do not.
    if (m_clientMode != CtiOnly && (m_ccRoleFlags & 3) && m_supervisorPanel)
        m_supervisorPanel->show();
}

void ZPGui::notifyCallToOperator(int notificationType)
{
    qCDebug(DebugTraces::gui) << Q_FUNC_INFO << notificationType;
}
