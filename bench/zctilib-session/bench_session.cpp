// The CTI session over real TLS on loopback, the scripted server running in
// a thread of its own so that it reads the client's commands the moment
// they arrive, whatever the library's thread is doing. Every status costs
// its handler 300 us, as a window's lamps do.
//
// BM_CommandDuringBacklog: a command is asked for every 100 ms (as a click
// comes, between two turns of the handlers) while the server sends a burst
// of range(0) statuses at once (range(1) = 0), or a stream of range(0)
// statuses a second for range(1) seconds. Counters: the longest and the
// median time from a command being asked for to the server having it, the
// share of commands there within 100 ms, and the commands asked for.
//
// BM_CloseAfterBurst: the library's thread sleeps (a laptop asleep) while
// the server sends range(0) statuses and a chat and closes; when it wakes,
// a command is asked for at every turn of its event loop (overdue timers).
// The time from the wake to the end of the connection being told;
// counters: the fewest messages handed on before that, out of those sent.
//
// BM_CommandRoundTrip: a command, the server's answer, the answer handled;
// one after the other on an idle connection.
#include "scriptedctiserver.h"
#include "zctilib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int HandlerMicroseconds = 300;
constexpr int BoundMs = 120000;

// One clock for both threads.
QElapsedTimer &sharedClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

bool processUntil(const std::function<bool()> &done, int boundMs = BoundMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QByteArray statuses(int from, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += ScriptedCtiServer::message(QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>true</CTILogged>"
                                                           "<State>%2</State><blfContext></blfContext></ExtensionStatus>")
                                                .arg(10000 + from + i)
                                                .arg(i % 3));
    }
    return bytes;
}

QByteArray chat(const QString &text)
{
    return ScriptedCtiServer::message(QStringLiteral("<NewMessage><From>204</From><Message>") + text
                                      + QStringLiteral("</Message></NewMessage>"));
}

// The scripted server in a thread of its own; it notes when each command
// arrives.
class ServerInThread
{
public:
    ServerInThread()
    {
        m_server = new ScriptedCtiServer;
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                m_started = m_server->start();
                m_address = m_server->address();
                QObject::connect(m_server, &ScriptedCtiServer::commandReceived, m_server,
                                 [this](const QString &command) {
                                     QMutexLocker lock(&m_mutex);
                                     m_received.push_back({command, sharedClock().nsecsElapsed()});
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerInThread()
    {
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool started() const { return m_started; }
    QString address() const { return m_address; }
    void perform(const QList<ScriptedCtiServer::Action> &actions)
    {
        QMetaObject::invokeMethod(m_server, [this, actions] { m_server->perform(actions); }, Qt::QueuedConnection);
    }
    void expect(const QList<ScriptedCtiServer::Action> &actions)
    {
        QMetaObject::invokeMethod(m_server, [this, actions] { m_server->expect(QString(), actions); },
                                  Qt::BlockingQueuedConnection);
    }
    int receivedCount()
    {
        QMutexLocker lock(&m_mutex);
        return int(m_received.size());
    }
    // When the command holding the text arrived, -1 if it has not.
    qint64 arrival(const QString &text)
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &command : m_received) {
            if (command.first.contains(text))
                return command.second;
        }
        return -1;
    }

private:
    QThread m_thread;
    ScriptedCtiServer *m_server = nullptr;
    bool m_started = false;
    QString m_address;
    QMutex m_mutex;
    std::vector<std::pair<QString, qint64>> m_received;
};

// A logged-in library whose status handlers take their time.
struct Session
{
    ServerInThread server;
    ZCtiLib lib {2, QStringLiteral("bench")};
    int handled = 0;
    QStringList chats;
    bool ended = false;
    int handledAtTheEnd = -1;

    QString start()
    {
        if (!server.started())
            return QStringLiteral("the server did not start");
        lib.init();
        lib.setZelvanoAddress(server.address());
        lib.ignoreSslErrors(true);
        QObject::connect(&lib, &ZCtiLib::extenStatusUpdated, [this] {
            ++handled;
            QThread::usleep(HandlerMicroseconds);
        });
        QObject::connect(&lib, &ZCtiLib::msgArrived, [this](const QString &, const QString &text) { chats << text; });
        QObject::connect(&lib, &ZCtiLib::disconnectedFromZelvano, [this] {
            if (!ended)
                handledAtTheEnd = handled + chats.size();
            ended = true;
        });
        lib.connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
        if (!processUntil([this] { return server.receivedCount() >= 1; }))
            return QStringLiteral("no login");
        return QString();
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_CommandDuringBacklog(benchmark::State &state)
{
    const int amount = int(state.range(0));
    const int seconds = int(state.range(1));
    for (auto _ : state) {
        Session session;
        const QString failure = session.start();
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        QList<ScriptedCtiServer::Action> actions;
        int total = 0;
        if (seconds == 0) {
            actions << ScriptedCtiServer::Action::send(statuses(0, amount));
            total = amount;
        } else {
            // A hundred sends a second.
            const int perSend = amount / 100;
            for (int s = 0; s < 100 * seconds; ++s) {
                actions << ScriptedCtiServer::Action::send(statuses(total, perSend))
                        << ScriptedCtiServer::Action::delay(10);
                total += perSend;
            }
        }
        // Clicks every 100 ms from the first status until the last is
        // handled.
        std::vector<std::pair<QString, qint64>> asked;
        QTimer clicks;
        clicks.setInterval(100);
        QObject::connect(&clicks, &QTimer::timeout, [&] {
            if (session.handled == 0 || session.handled >= total)
                return;
            const QString number = QString::number(5000000 + int(asked.size()));
            asked.push_back({QStringLiteral("<Number2Call>") + number + QStringLiteral("</Number2Call>"),
                             sharedClock().nsecsElapsed()});
            session.lib.click2call(number);
        });
        clicks.start();
        session.server.perform(actions);
        const bool handled = processUntil([&] { return session.handled >= total; });
        clicks.stop();
        // Commands still held somewhere have until the bound to arrive.
        processUntil([&] { return session.server.receivedCount() >= 1 + int(asked.size()); }, 30000);
        if (!handled) {
            state.SkipWithError("the statuses were not handled");
            return;
        }
        std::vector<double> latencies;
        int missing = 0;
        for (const auto &command : asked) {
            const qint64 arrival = session.server.arrival(command.first);
            if (arrival < 0)
                ++missing;
            else
                latencies.push_back(double(arrival - command.second) / 1e6);
        }
        const double longest = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
        const auto within = std::count_if(latencies.begin(), latencies.end(), [](double ms) { return ms <= 100; });
        state.counters["commands"] = double(asked.size());
        state.counters["not_arrived"] = missing;
        state.counters["longest_ms"] = longest;
        state.counters["median_ms"] = median(latencies);
        state.counters["within_100ms"] = asked.empty() ? 0 : double(within) / double(asked.size());
    }
}
BENCHMARK(BM_CommandDuringBacklog)
    ->ArgNames({"statuses", "seconds"})
    ->Args({5000, 0})
    ->Args({20000, 0})
    ->Args({5000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_CloseAfterBurst(benchmark::State &state)
{
    const int amount = int(state.range(0));
    int fewest = amount + 1;
    for (auto _ : state) {
        Session session;
        const QString failure = session.start();
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        // The program's timers, overdue after the sleep, write at every
        // turn of its event loop.
        QTimer requests;
        requests.setInterval(0);
        QObject::connect(&requests, &QTimer::timeout, [&] { session.lib.getPeerData(QStringLiteral("201")); });
        requests.start();
        session.server.perform({ScriptedCtiServer::Action::send(statuses(0, amount) + chat(QStringLiteral("ciao"))),
                                ScriptedCtiServer::Action::close()});
        // The laptop sleeps while the server sends and closes.
        QThread::sleep(1);
        QElapsedTimer timer;
        timer.start();
        const bool ended = processUntil([&] { return session.ended; });
        requests.stop();
        if (!ended) {
            state.SkipWithError("the connection's end was not told");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        fewest = qMin(fewest, session.handledAtTheEnd);
    }
    state.counters["sent"] = amount + 1;
    state.counters["fewest_handed_on_before_the_end"] = fewest;
}
BENCHMARK(BM_CloseAfterBurst)->Arg(1500)->Arg(3000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CommandRoundTrip(benchmark::State &state)
{
    Session session;
    const QString failure = session.start();
    if (!failure.isEmpty()) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("answer %1").arg(n++);
        session.server.expect({ScriptedCtiServer::Action::send(chat(text))});
        session.lib.getPeerData(QStringLiteral("201"));
        if (!processUntil([&] { return !session.chats.isEmpty() && session.chats.last() == text; })) {
            state.SkipWithError("no answer");
            return;
        }
    }
}
BENCHMARK(BM_CommandRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

int main(int argc, char **argv)
{
    // The library's log file goes into a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    sharedClock();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
