// The queue model of the supervisor panel: the full queue statistics
// message, and the queue events that change it between two messages.
#include "zspmainwidget.h"

#include "supervisor/queuestatsparser.h"
#include "supervisor/wdgoperatorinfo.h"
#include "supervisor/zsplog.h"
#include "zctilib.h"

#include <QPair>
#include <QTableWidgetItem>

ZctiExtenDetails ZspMainWidget::extensionRecord(qulonglong exten) const
{
    if (!m_extensionsListMap)
        return ZctiExtenDetails();
    return m_extensionsListMap->value(exten);
}

bool ZspMainWidget::hasExtensionRecord(qulonglong exten) const
{
    return m_extensionsListMap && m_extensionsListMap->contains(exten);
}

int ZspMainWidget::queueIdFromName(const QString &name) const
{
    for (auto it = m_queueStatsMap.cbegin(); it != m_queueStatsMap.cend(); ++it) {
        if (it.value().name == name)
            return it.key();
    }
    return -1;
}

QString ZspMainWidget::queueNameFromId(int id) const
{
    return m_queueStatsMap.value(id).name;
}

int ZspMainWidget::queueColumn(int queueId) const
{
    return m_queueNames.indexOf(queueNameFromId(queueId));
}

void ZspMainWidget::onQueueStatsRcvd(QString xml)
{
    ZspLog::line(RVNL::TracePriority, Q_FUNC_INFO) << RVNL::EndLine;

    // The calls waiting now in each of the user's own queues (queue, count).
    QList<QPair<int, int>> ownWaiting;
    if (m_capabFlags & 3) {
        const QList<QueueStatsParser::Queue> queues =
            QueueStatsParser::parse(xml, m_ownExten, (m_capabFlags & 2) != 0);

        // The ages of the message are those of its arrival.
        const qint64 received = m_ageClock.elapsed();
        lockStats(Q_FUNC_INFO);
        m_queueNames.clear();
        m_operatorQueuesMap.clear();
        m_myQueuesMap.clear();
        // The queues of this message only: a record of a queue the PBX no
        // longer lists stayed, and a new queue under its name was taken for
        // it (the columns find their queue by name), with its waiting calls,
        // members, counts and period figures, and its add cell adding to the
        // queue gone.
        m_queueStatsMap.clear();

        for (const QueueStatsParser::Queue &queue : queues) {
            QueueStatsRecord &record = m_queueStatsMap[queue.queueId];
            m_queueNames.append(queue.name);
            record.name = queue.name;
            record.currentCalls = queue.currentCalls;
            record.operators.clear();
            record.available = record.paused = record.busy = record.notRegistered = 0;

            for (const QueueStatsParser::Member &member : queue.members) {
                const int ext = member.extenNum;
                QueueUserStatus &status = record.operators[ext];
                status.extenNum = ext;
                status.lastcall = QDateTime::fromSecsSinceEpoch(member.lastCallSecs);
                status.paused = member.isPaused();
                status.stateChangeAge = member.statusAge;
                status.stateAgeTakenAt = received;
                if (ext == m_ownExten) {
                    m_myQueuesMap.insert(queue.idText, queue.name);
                    ownWaiting.append({queue.queueId, queue.currentCalls});
                }
                status.op_type = member.isStatic() ? 0 : 1;

                // Pre-counts; updateOperatorsNum recounts every queue that
                // has a column.
                if (hasExtensionRecord(static_cast<qulonglong>(ext))) {
                    const ZctiExtenDetails details = extensionRecord(static_cast<qulonglong>(ext));
                    status.name = details.name;
                    if (details.state == 4)
                        ++record.notRegistered;
                    else if (member.isPaused())
                        ++record.paused;
                    else
                        ++record.available;
                } else {
                    ++record.notRegistered;
                }

                QList<int> &memberQueues = m_operatorQueuesMap[ext];
                if (!memberQueues.contains(queue.queueId))
                    memberQueues.append(queue.queueId);
            }
        }

        ui.tbQueues->setColumnCount(m_queueNames.size());
        ui.tbQueues->setHorizontalHeaderLabels(m_queueNames);
        // A name wider than its column is elided; the tooltip gives it whole.
        for (int c = 0; c < m_queueNames.size(); ++c)
            ui.tbQueues->horizontalHeaderItem(c)->setToolTip(m_queueNames.at(c));
        ui.tbQueues->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        updateRealTimeStatsQueueTable();
        // The waiting calls of every queue were just rewritten: the total
        // follows them, or it showed 0 (or an older sum) beside the queues'
        // own counts until a call entered or left.
        showTotalCalls();
        unlockStats(Q_FUNC_INFO);
    }

    emit sigUpdatedQueuesList(m_myQueuesMap);
    // The user's queue cards start from the calls waiting now; they showed 0
    // beside the table's count until a call entered or left the queue. The
    // longest wait is not in the message, and the cards do not show it.
    for (const QPair<int, int> &waiting : qAsConst(ownWaiting))
        emit sigCallsCountUpdated(waiting.first, waiting.second, 0);
    refreshOperatorsView();
    onPeriodChanged(ui.cbTimeRange->currentIndex());
}

void ZspMainWidget::updateOperatorsNum(int queueId)
{
    int available = 0;
    int busy = 0;
    int paused = 0;
    int notRegistered = 0;
    auto record = m_queueStatsMap.find(queueId);
    if (record != m_queueStatsMap.end()) {
        for (const QueueUserStatus &member : qAsConst(record->operators)) {
            const int state = extensionRecord(static_cast<qulonglong>(member.extenNum)).state;
            if (state == 4 || state == -1)
                ++notRegistered;
            else if (member.paused)
                ++paused;
            else if (state == 1 || state == 2 || state == 16)
                ++busy;
            else if (state == 0 || state == 8)
                ++available;
        }
        record->available = available;
        record->busy = busy;
        record->paused = paused;
        record->notRegistered = notRegistered;
        if (available + busy + paused + notRegistered != record->operators.size())
            ZspLog::line(RVNL::WarningPriority, Q_FUNC_INFO) << "Operators count is not correct" << RVNL::EndLine;
    }

    const int column = queueColumn(queueId);
    if (column < 0)
        return;
    const QString text = QStringLiteral("%1/%2/%3/%4").arg(available).arg(busy).arg(paused).arg(notRegistered);
    if (QTableWidgetItem *item = ui.tbQueues->item(3, column)) {
        item->setText(text);
        return;
    }
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(tr("Operatori Disponibili/Occupati/In pausa/Non registrati"));
    ui.tbQueues->setItem(3, column, item);
}

void ZspMainWidget::onEnqueuedCallsCountChanged(QString queueId, int count, QString callerId, QString channel,
                                                qulonglong maxHoldTime)
{
    Q_UNUSED(callerId)
    Q_UNUSED(channel)
    lockStats(Q_FUNC_INFO);
    const int qid = queueIdFromString(queueId);
    auto record = m_queueStatsMap.find(qid);
    if (record != m_queueStatsMap.end()) {
        record->currentCalls = count;
        updateCallsCount(qid, count, maxHoldTime);
    }
    unlockStats(Q_FUNC_INFO);
}

void ZspMainWidget::updateCallsCount(int queueId, int count, qulonglong maxHoldTime)
{
    if (count == 0)
        maxHoldTime = 0;
    const int column = queueColumn(queueId);
    if (column >= 0) {
        if (QTableWidgetItem *countItem = ui.tbQueues->item(0, column))
            countItem->setText(QString::number(count));
        QTableWidgetItem *ageItem = queueCell(1, column, false);
        ageItem->setData(Qt::UserRole, maxHoldTime);
        ageItem->setText(maxHoldTime == 0 ? QString()
                                          : QStringLiteral("%1:%2")
                                                .arg(maxHoldTime / 60, 2, 10, QLatin1Char('0'))
                                                .arg(maxHoldTime % 60, 2, 10, QLatin1Char('0')));
    }

    const int total = showTotalCalls();

    if (m_queueStatsMap.value(queueId).operators.contains(m_ownExten))
        emit sigCallsCountUpdated(queueId, count, maxHoldTime);
    emit sigTotalCallsCountUpdated(total);
}

int ZspMainWidget::showTotalCalls()
{
    int total = 0;
    for (int c = 0; c < ui.tbQueues->columnCount(); ++c) {
        if (const QTableWidgetItem *item = ui.tbQueues->item(0, c))
            total += item->text().toInt();
    }
    ui.lblTotCall->setText(QString::number(total));
    return total;
}

void ZspMainWidget::onQueueMemberPauseChanged(QString opNum, QString queueId, bool paused)
{
    const int qid = queueIdFromString(queueId);
    const int ext = opNum.toInt();

    lockStats(Q_FUNC_INFO);
    auto record = m_queueStatsMap.find(qid);
    if (record != m_queueStatsMap.end() && record->operators.contains(ext)) {
        // The card starts its state time again from 0; so does the model,
        // for a card made or rewritten later.
        QueueUserStatus &entry = record->operators[ext];
        entry.paused = paused;
        entry.stateChangeAge = 0;
        entry.stateAgeTakenAt = m_ageClock.elapsed();
        updateOperatorsNum(qid);
    }
    unlockStats(Q_FUNC_INFO);

    int row = -1;
    int column = -1;
    if (wdgOperatorInfo *card = findOperatorInfoWdg(qid, ext, &row, &column)) {
        card->setPaused(paused, 0);
        if (QTableWidgetItem *item = ui.tbOperators->item(row, column))
            item->setBackground(paused ? QColor(255, 170, 0) : QColor(QStringLiteral("lightgreen")));
    }

    if (opNum == QString::number(m_ownExten))
        emit sigQueueMemberPauseChange(queueId, 0, paused);
}

void ZspMainWidget::onNewQueueMemberAdded(int exten, int queueId, const QString &membership)
{
    lockStats(Q_FUNC_INFO);
    QList<int> &memberQueues = m_operatorQueuesMap[exten];
    if (!memberQueues.contains(queueId))
        memberQueues.append(queueId);

    QueueUserStatus status;
    int waiting = 0;
    auto record = m_queueStatsMap.find(queueId);
    const bool known = record != m_queueStatsMap.end();
    if (known) {
        waiting = record->currentCalls;
        QueueUserStatus &entry = record->operators[exten];
        entry.extenNum = exten;
        entry.stateChangeAge = 0;
        entry.stateAgeTakenAt = m_ageClock.elapsed();
        entry.paused = false;
        if (hasExtensionRecord(static_cast<qulonglong>(exten))) {
            entry.name = extensionRecord(static_cast<qulonglong>(exten)).name;
            updateOperatorsNum(queueId);
        }
        entry.op_type = membership == QLatin1String("static") ? 0 : 1;
        // A first queue: the operator table has no row for the member yet
        // (a member back after leaving its last queue has lost it), so the
        // whole panel is rebuilt from a new statistics message, whatever the
        // membership.
        if (memberQueues.size() == 1) {
            if (ctiConnected())
                m_ctiLib->getQueuesStats();
            unlockStats(Q_FUNC_INFO);
            return;
        }
        status = entry;
    }
    addOperatorInfoWdg(status, queueId);
    unlockStats(Q_FUNC_INFO);
    orderCellControls();

    const QString key = QLatin1String("queue_") + QString::number(queueId);
    if (exten == m_ownExten && !m_myQueuesMap.contains(key)) {
        // The user's panel of a new own queue shows its name, its waiting
        // calls, the user's state on it and the period's figures; they come
        // with a statistics message, so one is asked for. A queue this panel
        // has no record of (an operator's keeps only the own queues) has no
        // name yet: the answer announces it, named, instead of a nameless
        // panel now. A known one is announced at once with what is known.
        if (known) {
            m_myQueuesMap.insert(key, queueNameFromId(queueId));
            emit sigUpdatedQueuesList(m_myQueuesMap);
            emit sigCallsCountUpdated(queueId, waiting, 0);
            emit sigQueueMemberPauseChange(key, stateAgeNow(status), status.paused);
        }
        if (ctiConnected())
            m_ctiLib->getQueuesStats();
    }
}

void ZspMainWidget::onNewQueueMemberRemoved(int exten, int queueId)
{
    lockStats(Q_FUNC_INFO);
    auto memberQueues = m_operatorQueuesMap.find(exten);
    if (memberQueues != m_operatorQueuesMap.end() && memberQueues->contains(queueId)) {
        memberQueues->removeAll(queueId);
        if (memberQueues->isEmpty())
            m_operatorQueuesMap.erase(memberQueues);
        if (exten == m_ownExten) {
            m_myQueuesMap.remove(QLatin1String("queue_") + QString::number(queueId));
            emit sigUpdatedQueuesList(m_myQueuesMap);
        }
    }
    auto record = m_queueStatsMap.find(queueId);
    if (record != m_queueStatsMap.end()) {
        record->operators.remove(exten);
        if (hasExtensionRecord(static_cast<qulonglong>(exten)))
            updateOperatorsNum(queueId);
    }
    removeOperatorInfoWdg(exten, queueId);
    unlockStats(Q_FUNC_INFO);

    refreshOperatorsView();
}

void ZspMainWidget::updateQueueOperatorStatus(long exten, int state, bool recount)
{
    Q_UNUSED(state)
    lockStats(Q_FUNC_INFO);
    if (m_operatorQueuesMap.contains(static_cast<int>(exten))) {
        const int row = operatorRow(static_cast<int>(exten));
        if (row < 0) {
            unlockStats(Q_FUNC_INFO);
            return;
        }
        if (QTableWidgetItem *statusItem = ui.tbOperators->item(row, 1)) {
            statusItem->setData(ExtenStateRole, extensionRecord(static_cast<qulonglong>(exten)).state);
            updateStatusCell(statusItem, ui.tbOperators);
        }
    }
    if (recount && hasExtensionRecord(static_cast<qulonglong>(exten))) {
        for (auto it = m_queueStatsMap.cbegin(); it != m_queueStatsMap.cend(); ++it) {
            if (it.value().operators.contains(static_cast<int>(exten)))
                updateOperatorsNum(it.key());
        }
    }
    unlockStats(Q_FUNC_INFO);
}
