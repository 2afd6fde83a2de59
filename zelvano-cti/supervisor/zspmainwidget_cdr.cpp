// The statistics period of the supervisor panel and the figures the CDR
// reader answers for it, shown in the queue table, on the operator cards
// and passed on to the main window.
#include "zspmainwidget.h"

#include "app/wallclock.h"
#include "supervisor/dbhandler.h"
#include "supervisor/statsperiod.h"
#include "supervisor/wdgoperatorinfo.h"
#include "supervisor/zsplog.h"
#include "zctilib.h"

#include <QDir>
#include <QLocale>
#include <QMovie>
#include <QTableWidgetItem>

namespace {

// Read by QLocale, so ddd is the short day name in that locale's language: in English, 5 February
// 2024 at 14:30 reads "Mon 05/02/24 14:30".
const char kPeriodFormat[] = "ddd dd/MM/yy hh:mm";

// Drops the fraction, so 75.9 gives 75. Zero, negative and NaN input all fail the test and give 0,
// which keeps a negative float from being cast to an unsigned type.
uint wholeSeconds(float seconds)
{
    return seconds > 0 ? static_cast<uint>(seconds) : 0;
}

} // namespace

// Takes the month from the last file name in name order, by stripping the fixed prefix and the
// extension. Unless exactly seven characters remain, the result is a null string, as it is when
// the folder has no .db file.
QString ZspMainWidget::latestLocalCdrMonth()
{
    const QStringList names = QDir(DbHandler::cdrFolder())
                                  .entryList(QStringList {QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return QString();
    QString month = names.last();
    month.remove(QStringLiteral("call_center_cdr_")).remove(QStringLiteral(".db"));
    return month.size() == 7 ? month : QString();
}

void ZspMainWidget::requestPeriodicDataFromDB()
{
    ZspLog::line(RVNL::TracePriority, Q_FUNC_INFO) << "Request periodic data from ZCtiserver" << RVNL::EndLine;
    // Without a connection nothing is asked for or queued. An empty month is passed on as it is
    // when no local file yields one.
    if (ctiConnected())
        m_ctiLib->getCallCenterCDR(latestLocalCdrMonth());
}

// Also called by onQueueStatsRcvd with the current index, so each statistics message recomputes
// the bounds from the present time and asks for the figures again.
void ZspMainWidget::onPeriodChanged(int index)
{
    const int periodId = ui.cbTimeRange->itemData(index, Qt::UserRole).toInt();
    // One reading of the clock serves both the bounds and m_periodDay, so they cannot fall on
    // different days when midnight passes in between.
    const QDateTime now = WallClock::now();
    StatsPeriod::bounds(periodId, now, m_periodFrom, m_periodTo);
    m_periodDay = now.date();

    // Day names in the language the program speaks (its default locale).
    const QLocale locale;
    const QString from = locale.toString(m_periodFrom, QLatin1String(kPeriodFormat));
    const QString to = locale.toString(m_periodTo, QLatin1String(kPeriodFormat));
    ui.lblFromPeriod->setText(from);
    ui.lblToPeriod->setText(to);
    emit sigStatsPeriodChanged(from, to);
    ZspLog::line(RVNL::TracePriority, Q_FUNC_INFO)
        << QString(QLatin1String("Changing Period: from ") + from + QLatin1String(" to ") + to) << RVNL::EndLine;

    resetUpdating();
    updateDbStatsQueueTable();
}

void ZspMainWidget::updateDbStatsQueueTable()
{
    resetUpdating();
    // Statistics that list no queue (none at all, none of the operator's,
    // the last one gone) leave no figure to ask for and so no answer that
    // would end the loading: the loader is not shown.
    if (m_queueNames.isEmpty() || ui.tbQueues->columnCount() == 0)
        return;
    ui.lblLoading->setMovie(m_loaderMovie);
    m_loaderMovie->start();
    for (int c = 0; c < ui.tbQueues->columnCount() && c < m_queueNames.size(); ++c) {
        const int id = queueIdFromName(m_queueNames.at(c));
        // The answer to this one is not counted by countPeriodAnswer, so the loader does not wait
        // for it.
        emit sigGetLastHourMeanWaitingTime(id);
        emit sigGetQueueLostCalls(id, m_periodFrom, m_periodTo);
        emit sigGetQueueCompletedCalls(id, m_periodFrom, m_periodTo);
    }
}

// The caller passes its own counter and flag. With three columns, the third answer of a kind sets
// that kind's flag; the loading ends once all four kinds are done, in whatever order they arrive.
// Answers for a queue without a column must not be counted here, or a kind would finish too early.
void ZspMainWidget::countPeriodAnswer(int &answers, bool &done)
{
    ++answers;
    if (answers == ui.tbQueues->columnCount())
        done = true;
    if (ui.lblLoading->movie() == m_loaderMovie && m_lostCallsDone && m_completedCallsDone && m_mwtDone
        && m_mctDone) {
        resetUpdating();
    }
}

void ZspMainWidget::onUpdateLostCalls(int queueId, int lost)
{
    // Emitted before the column test, so listeners also hear of queues the table does not show.
    emit sigUpdateLostCalls(queueId, lost);
    const int column = queueColumn(queueId);
    if (column < 0)
        return;
    queueCell(4, column, true)->setText(QString::number(lost));
    countPeriodAnswer(m_lostCallsAnswers, m_lostCallsDone);
}

void ZspMainWidget::onUpdateCompletedCalls(int queueId, int count, const QMap<int, int> &byOperator)
{
    emit sigUpdatedCompletedCalls(queueId, count);
    const int column = queueColumn(queueId);
    if (column >= 0) {
        queueCell(5, column, false)->setText(QString::number(count));
        countPeriodAnswer(m_completedCallsAnswers, m_completedCallsDone);
    }

    lockStats(Q_FUNC_INFO);
    // The members are copied under the lock, so the loop below can update cards and emit signals
    // after it is released. An unknown queue gives an empty map and no card is touched.
    const QMap<int, QueueUserStatus> members = m_queueStatsMap.value(queueId).operators;
    // Kept for addOperatorInfoWdg, which fills in cards made or rewritten before the next answer.
    // It replaces the queue's previous counts as a whole.
    m_servedCalls.insert(queueId, byOperator);
    unlockStats(Q_FUNC_INFO);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (wdgOperatorInfo *card = findOperatorInfoWdg(queueId, it.key(), nullptr, nullptr)) {
            // A member missing from the answer served no call: the 0 overwrites the count of the
            // period shown before.
            const int served = byOperator.value(it.key(), 0);
            card->setCalls(served);
            if (it.key() == m_ownExten)
                emit sigUpdatedLocalCompletedCalls(queueId, served);
        }
    }
}

void ZspMainWidget::onUpdatedMWT(int queueId, float seconds)
{
    const QString text = formatMinSec(wholeSeconds(seconds));
    emit sigUpdatedMWT(queueId, text);
    const int column = queueColumn(queueId);
    if (column < 0)
        return;
    queueCell(6, column, false)->setText(text);
    countPeriodAnswer(m_mwtAnswers, m_mwtDone);
}

void ZspMainWidget::onUpdatedMCT(int queueId, float seconds)
{
    const QString text = formatMinSec(wholeSeconds(seconds));
    emit sigUpdatedMCT(queueId, text);
    const int column = queueColumn(queueId);
    if (column < 0)
        return;
    queueCell(7, column, false)->setText(text);
    countPeriodAnswer(m_mctAnswers, m_mctDone);
}

// Fills the last-hour row only: it emits no signal and leaves the loading state alone, since this
// figure does not depend on the chosen period.
void ZspMainWidget::onUpdatedLastHMWT(int queueId, float seconds)
{
    lockStats(Q_FUNC_INFO);
    const int column = queueColumn(queueId);
    if (column >= 0)
        queueCell(2, column, false)->setText(formatMinSec(wholeSeconds(seconds)));
    unlockStats(Q_FUNC_INFO);
}
