/*
 * Keeps one statistics panel per queue of the user and passes each incoming figure to the panel it
 * concerns. updateQueuesList brings the set of panels in line with the given map, and
 * sigQueueStatsUpdated tells listeners that the set changed. A new panel gets its grid cell in
 * adjustLayout, which counts on m_panelCount being up to date. Panels are found by a text key such
 * as "queue_7"; figures for a queue without a panel are dropped.
 */
#include "wdgqueues.h"

#include "app/debugtraces.h"

#include "supervisor/wdgqueuestats.h"

#include <QCloseEvent>
#include <QResizeEvent>

namespace {

const int kPanelWidth = 390;
const int kPanelHeight = 219;

} // namespace

wdgQueues::wdgQueues(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    setupUi(this);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setVerticalSpacing(2);
    m_gridLayout->setHorizontalSpacing(1);
    m_gridLayout->setSizeConstraint(QLayout::SetFixedSize);
}

wdgQueues::~wdgQueues() = default;

void wdgQueues::updateQueuesList(const QMap<QString, QString> &ownQueues)
{
    bool changed = false;
    for (auto it = ownQueues.cbegin(); it != ownQueues.cend(); ++it) {
        if (m_queueGuiMap.contains(it.key()))
            continue;
        // The panel copies the extension here, so setExten has to come before the first list: a
        // later change does not reach panels already made.
        auto *panel = new wdgQueueStats(it.value(), m_exten, it.key(), this);
        connect(panel, SIGNAL(sigSetOperatorPaused(bool,int,QString)), this,
                SIGNAL(sigSetOperatorPaused(bool,int,QString)));
        m_queueGuiMap.insert(it.key(), panel);
        changed = true;
    }

    // Keys are gathered first because removeQueue takes entries out of the map, which would
    // invalidate the iterator of a loop still running over it.
    QStringList gone;
    for (auto it = m_queueGuiMap.cbegin(); it != m_queueGuiMap.cend(); ++it) {
        if (!ownQueues.contains(it.key()))
            gone.append(it.key());
    }
    for (const QString &key : qAsConst(gone)) {
        removeQueue(key);
        changed = true;
    }

    // removeQueue refreshes the count itself, but an insertion above does not.
    m_panelCount = m_queueGuiMap.size();
    if (changed)
        emit sigQueueStatsUpdated();
}

void wdgQueues::removeQueue(QString queueIdStr)
{
    qCDebug(DebugTraces::locks) << Q_FUNC_INFO << "m_muxQueueGuiMap.lock()";
    m_muxQueueGuiMap.lock();
    // Gives null for an unknown key, and the removal then does nothing.
    wdgQueueStats *panel = m_queueGuiMap.take(queueIdStr);
    if (panel) {
        m_gridLayout->removeWidget(panel);
        // Deletion waits for the event loop, so the panel is hidden at once.
        panel->hide();
        panel->deleteLater();
    }
    m_panelCount = m_queueGuiMap.size();
    m_muxQueueGuiMap.unlock();
    qCDebug(DebugTraces::locks) << Q_FUNC_INFO << "m_muxQueueGuiMap.unlock()";
}

void wdgQueues::updatePauseStatus(QString queueIdStr, qulonglong msecs, bool paused)
{
    if (wdgQueueStats *panel = m_queueGuiMap.value(queueIdStr))
        panel->setPaused(paused, msecs);
}

void wdgQueues::adjustLayout(QSize size)
{
    resize(size);
    const int columns = qMax(1, size.width() / kPanelWidth);
    // Rounded up, so a last row partly filled still counts: 5 panels in a width of 800 make 2
    // columns and 3 rows, 657 pixels high.
    const int rows = (m_panelCount + columns - 1) / columns;
    resize(size.width(), rows * kPanelHeight);

    qCDebug(DebugTraces::locks) << Q_FUNC_INFO << "m_muxQueueGuiMap.lock()";
    m_muxQueueGuiMap.lock();
    // All panels leave the grid before any is placed, as one queue more or less, or another column
    // count, shifts the cells after it.
    for (wdgQueueStats *panel : qAsConst(m_queueGuiMap))
        m_gridLayout->removeWidget(panel);
    int i = 0;
    // Cells fill row by row in the map's key order, which is that of text: "queue_10" comes before
    // "queue_2".
    for (wdgQueueStats *panel : qAsConst(m_queueGuiMap)) {
        m_gridLayout->addWidget(panel, i / columns, i % columns);
        ++i;
    }
    m_muxQueueGuiMap.unlock();
    qCDebug(DebugTraces::locks) << Q_FUNC_INFO << "m_muxQueueGuiMap.unlock()";
}

wdgQueueStats *wdgQueues::panelOf(int queueId) const
{
    return m_queueGuiMap.value(QLatin1String("queue_") + QString::number(queueId));
}

void wdgQueues::updateEnqueuedCalls(int queueid, int enqueuedCalls, qulonglong maxHoldTime)
{
    Q_UNUSED(maxHoldTime)
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setEnqueuedCalls(enqueuedCalls);
}

void wdgQueues::updateLostCalls(int queueid, int lostcalls)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setLostCalls(lostcalls);
}

void wdgQueues::updateCompletedCalls(int queueid, int completedcalls)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setCompletedCalls(completedcalls);
}

void wdgQueues::updateLocalCompletedCalls(int queueid, int completedcalls)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setLocalCompletedCalls(completedcalls);
}

void wdgQueues::updateMWT(int queueid, QString mwt)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setMWT(mwt);
}

void wdgQueues::updateMCT(int queueid, QString mct)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setMCT(mct);
}

void wdgQueues::updateLastCall(int queueid, QString lastCallDate)
{
    if (wdgQueueStats *panel = panelOf(queueid))
        panel->setLastCall(lastCallDate);
}

void wdgQueues::resizeEvent(QResizeEvent *event)
{
    event->accept();
}

void wdgQueues::closeEvent(QCloseEvent *event)
{
    // Hidden before the signal, so its receivers already find the window out of sight.
    hide();
    emit sigClosed();
    event->accept();
}
