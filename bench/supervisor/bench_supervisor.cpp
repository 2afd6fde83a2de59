// Supervisor panel costs: a CDR refresh over three months of 100,000 calls
// each for 30 queues, the operator table rebuilt for 500 extensions and 30
// queues, and what the table's cards cost while nothing happens.
#include "cdrfixture.h"
#include "supervisor/dbhandler.h"
#include "supervisor/statsperiod.h"
#include "supervisor/zspmainwidget.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

const int kQueues = 30;
const int kCallsPerMonth = 100000;
const int kExtensions = 500;

// Three months of calls ending today, in HOME's CDR folder.
QStringList writeThreeMonths()
{
    QRandomGenerator random(20150410);
    const QDate today = QDate::currentDate();
    QStringList paths;
    for (int m = 2; m >= 0; --m) {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-m);
        QList<CdrRow> rows;
        rows.reserve(kCallsPerMonth);
        for (int i = 0; i < kCallsPerMonth; ++i) {
            const QDateTime enter(first.addDays(random.bounded(first.daysInMonth())),
                                  QTime(0, 0).addSecs(random.bounded(86400)));
            const int queue = 1 + random.bounded(kQueues);
            if (random.bounded(10) == 0)
                rows.append(CdrRow::lost(queue, enter, random.bounded(300)));
            else
                rows.append(CdrRow::served(queue, 200 + random.bounded(kExtensions), enter, random.bounded(300),
                                           random.bounded(1800)));
        }
        const QString path = CdrFixture::monthPath(first.toString(QStringLiteral("yyyy-MM")));
        CdrFixture::write(path, rows);
        paths << path;
    }
    return paths;
}

// One refresh of the panel: the last hour and the period figures of every
// queue, after the newest month's file was announced again.
void BM_CdrRefresh(benchmark::State &state)
{
    const QStringList paths = writeThreeMonths();
    DbHandler handler(QString(), QString(), QString(), QStringLiteral("127.0.0.1"), 3306);
    QDateTime from;
    QDateTime to;
    StatsPeriod::bounds(7, QDateTime::currentDateTime(), from, to);
    qint64 served = 0;
    QObject::connect(&handler, &DbHandler::sigUpdatedCompletedCalls,
                     [&served](int, int n, const QMap<int, int> &) { served += n; });
    for (auto _ : state) {
        handler.addCdrDB(paths.last());
        for (int q = 1; q <= kQueues; ++q) {
            handler.getLastHourQueueMWT(q);
            handler.getQueueLostCalls(q, from, to);
            handler.getQueueCompletedCalls(q, from, to);
        }
    }
    state.counters["served_per_refresh"] = double(served) / double(state.iterations());
}
BENCHMARK(BM_CdrRefresh)->Unit(benchmark::kMillisecond)->Iterations(5);

QString statsMessage()
{
    QString xml = QStringLiteral("<QueuesStatsList>");
    for (int q = 1; q <= kQueues; ++q) {
        xml += QStringLiteral("<QueueStats><Id>queue_%1</Id><Name>Coda %1</Name><currentCalls>%2</currentCalls>")
                   .arg(q)
                   .arg(q % 4);
        // Every extension belongs to one queue, a few to two.
        for (int e = 0; e < kExtensions; ++e) {
            if (e % kQueues + 1 != q && (e % 7 != 0 || (e + 1) % kQueues + 1 != q))
                continue;
            xml += QStringLiteral("<operator><name>SIP/%1</name><lastCall>1428676200</lastCall>"
                                  "<membership>static</membership><paused>%2</paused>"
                                  "<statusAge>60000</statusAge></operator>")
                       .arg(200 + e)
                       .arg(e % 5 == 0 ? 1 : 0);
        }
        xml += QStringLiteral("</QueueStats>");
    }
    return xml + QStringLiteral("</QueuesStatsList>");
}

// The extensions the operators of the statistics message are, a third of
// them busy.
QMap<qulonglong, ZctiExtenDetails> operatorExtensions()
{
    QMap<qulonglong, ZctiExtenDetails> extensions;
    for (int e = 0; e < kExtensions; ++e) {
        ZctiExtenDetails details;
        details.name = QStringLiteral("Operatore %1").arg(e);
        details.state = e % 3 == 0 ? 2 : 0;
        extensions.insert(static_cast<qulonglong>(200 + e), details);
    }
    return extensions;
}

// The full rebuild a queue statistics message causes: model, queue table,
// operator rows, cards and the add-operator row.
void BM_OperatorTableRebuild(benchmark::State &state)
{
    QMap<qulonglong, ZctiExtenDetails> extensions = operatorExtensions();
    ZspMainWidget panel;
    panel.setExtensionsMap(&extensions);
    panel.setCapabFlags(2);
    const QString message = statsMessage();
    for (auto _ : state) {
        panel.onQueueStatsRcvd(message);
        state.PauseTiming();
        // Cards and widgets replaced by the rebuild are deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OperatorTableRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first statistics message of a session: a panel without any card yet
// builds every row, card and add cell.
void BM_OperatorTableFirstBuild(benchmark::State &state)
{
    QMap<qulonglong, ZctiExtenDetails> extensions = operatorExtensions();
    const QString message = statsMessage();
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<ZspMainWidget>();
        panel->setExtensionsMap(&extensions);
        panel->setCapabFlags(2);
        state.ResumeTiming();
        panel->onQueueStatsRcvd(message);
        state.PauseTiming();
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OperatorTableFirstBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// A second of nothing happening with the operator table built: the panel
// hidden (as it is while the supervisor works in the main window), or open.
// The figure is the process's CPU time in that second.
void BM_IdleCardClocks(benchmark::State &state)
{
    const bool shown = state.range(0) != 0;
    QMap<qulonglong, ZctiExtenDetails> extensions = operatorExtensions();
    ZspMainWidget panel;
    panel.setExtensionsMap(&extensions);
    panel.setCapabFlags(2);
    panel.onQueueStatsRcvd(statsMessage());
    if (shown)
        panel.show();
    // A first second for what follows the build (its deferred work, the
    // first ticks).
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    for (auto _ : state) {
        const double before = processCpuMs();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        state.SetIterationTime((processCpuMs() - before) / 1000.0);
    }
    state.SetLabel(shown ? "panel open" : "panel hidden");
}
BENCHMARK(BM_IdleCardClocks)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
