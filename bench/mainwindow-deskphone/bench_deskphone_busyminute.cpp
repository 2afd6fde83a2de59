// A switchboard's busy minute as the main window meets it: the CTI server
// tells an answer between two other extensions every 0.7 s, a call of the
// user's own every 2.5 s (ringing, answered, ended) and a colleague's chat
// every 1.3 s. In desk-phone mode the scripted Snom phone, found through the
// server's peer report, calls back over HTTP from a thread of its own, half
// of the calls before the server's notice and half after, every other call
// with its number written another way (+39... against 0*0039...). For each
// notice: from the moment the server was to send it to the moment the
// window's handler returned. The same minute in CTI-only mode for
// comparison, and in desk-phone mode with the phone cut off the network
// for 20 s in the middle: its packets are dropped, so the window's requests
// to it fail and its callbacks of that time come when it is back, as the
// kernel's connection attempts get through, in any order and after the
// server's end of their calls. Runs in a network namespace of its own (the
// phone's port 80, the window's listener port 5038).
#include "benchwindowsetup.h"
#include "calls/wdgactiveline.h"
#include "calls/wdgincomingcallline.h"
#include "mainwindow/zpgui.h"
#include "scriptedctiserver.h"
#include "scripteddeskphone.h"
#include "sippeers.h"
#include "zctilib.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// The window's CTI library, as the tests reach it.
class ZPGuiTestAccess
{
public:
    static ZCtiLib *ctiLib(ZPGui *gui) { return gui->m_ctiLib; }
};

namespace {

const QString kClientIp = QStringLiteral("127.0.0.1");
const QString kPhoneIp = QStringLiteral("127.0.0.2");

// Sends the phone's callbacks from a thread of their own, as a phone
// does: the window's thread never waits for them. Each goes on a
// connection of its own, made while the phone may be cut off: it gets
// through when the kernel's next attempt does.
class PhoneCaller : public QObject
{
    Q_OBJECT

public:
    QAtomicInt outstanding;

public slots:
    void call(const QByteArray &request)
    {
        outstanding.ref();
        auto *socket = new QTcpSocket(this);
        socket->bind(QHostAddress(kPhoneIp), 0);
        connect(socket, &QTcpSocket::connected, socket, [socket, request] { socket->write(request); });
        const auto done = [this, socket] {
            if (socket->property("done").toBool())
                return;
            socket->setProperty("done", true);
            outstanding.deref();
            socket->deleteLater();
        };
        connect(socket, &QTcpSocket::disconnected, socket, done);
        connect(socket, &QAbstractSocket::errorOccurred, socket, done);
        socket->connectToHost(QHostAddress(kClientIp), 5038);
    }
};

struct Schedule
{
    struct Step
    {
        int atMs = 0;
        QString notice;    // a server message, or
        QStringList phone; // a callback: event, remote, name, call id
        QString key;       // the notice as the window's side names it
    };
    QList<Step> steps;

    void notice(int atMs, const QString &key, const QString &body) { steps << Step{atMs, body, {}, key}; }
    void phone(int atMs, const QString &event, const QString &remote, const QString &id)
    {
        steps << Step{atMs, QString(), {event, remote, QStringLiteral("Cliente"), id}, QString()};
    }
};

QString answered(const QString &from, const QString &to, const QString &uid, const QString &remote)
{
    return QStringLiteral("<AnsweredCall><From>%1</From><To>%2</To><Uid>%3</Uid><RemoteCallerID>%4</RemoteCallerID>"
                          "</AnsweredCall>")
        .arg(from, to, uid, remote);
}

Schedule busyMinute(int seconds, bool withPhone)
{
    Schedule s;
    const int end = seconds * 1000;
    int n = 0;
    for (int t = 100; t < end; t += 700, ++n) {
        const QString uid = QStringLiteral("900.%1").arg(n);
        s.notice(t, QStringLiteral("answered ") + uid,
                 answered(QStringLiteral("SIP/208-%1").arg(n, 8, 16, QLatin1Char('0')),
                          QStringLiteral("SIP/212-%1").arg(n, 8, 16, QLatin1Char('0')), uid, QStringLiteral("208")));
    }
    n = 0;
    for (int t = 500; t < end; t += 1300, ++n) {
        const QString text = QStringLiteral("messaggio %1").arg(n);
        s.notice(t, QStringLiteral("chat ") + text,
                 QStringLiteral("<NewMessage><From>212</From><Message>%1</Message></NewMessage>").arg(text));
    }
    n = 0;
    for (int t = 300; t + 2000 < end; t += 2500, ++n) {
        // The library writes a ringing notice's uid with its last part one
        // less (the caller's leg): 800n.1 rings, 800n.0 is answered.
        const QString uid = QStringLiteral("800%1.0").arg(n);
        const QString ringingUid = QStringLiteral("800%1.1").arg(n);
        const QString own = QStringLiteral("SIP/201-%1").arg(0x1000 + n, 8, 16, QLatin1Char('0'));
        const QString trunk = QStringLiteral("SIP/trunk-%1").arg(0x1000 + n, 8, 16, QLatin1Char('0'));
        const QString digits = QStringLiteral("55123%1").arg(1000 + n);
        const bool plusForm = n % 2 == 1;
        const QString pbxNumber = (plusForm ? QStringLiteral("0*00390") : QStringLiteral("0*0")) + digits;
        const QString phoneNumber = (plusForm ? QStringLiteral("+390") : QStringLiteral("0")) + digits;
        const QString id = QString::number(100 + n);
        // The phone before the server for one call, after it for the next.
        const int phoneLag = n % 2 == 0 ? -100 : 0;
        s.notice(t, QStringLiteral("incoming ") + uid,
                 QStringLiteral("<IncomingCall><From>%1</From><Uid>%2</Uid><toChannel>%3</toChannel><FromQ></FromQ>"
                                "</IncomingCall>")
                     .arg(pbxNumber, ringingUid, own));
        s.notice(t + 800, QStringLiteral("answered ") + uid, answered(trunk, own, uid, pbxNumber));
        s.notice(t + 1800, QStringLiteral("finished ") + uid,
                 QStringLiteral("<FinishedCall><CallLeg>%1</CallLeg><Uid>%2</Uid><RemoteNum></RemoteNum>"
                                "<RemoteName></RemoteName></FinishedCall>")
                     .arg(own, uid));
        if (withPhone) {
            s.phone(t + 60 + phoneLag, QStringLiteral("incoming"), phoneNumber, id);
            s.phone(t + 860 + phoneLag, QStringLiteral("connected"), phoneNumber, id);
            s.phone(t + 1860 + phoneLag, QStringLiteral("disconnected"), phoneNumber, id);
        }
    }
    std::stable_sort(s.steps.begin(), s.steps.end(),
                     [](const Schedule::Step &a, const Schedule::Step &b) { return a.atMs < b.atMs; });
    return s;
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, int(p * (values.size() - 1) + 0.5)));
}

// mode: 0 CTI only, 1 desk phone; range(1): seconds; range(2): seconds the
// phone is cut off the network, in the middle.
void BM_BusyMinuteNoticeToWindow(benchmark::State &state)
{
    const int mode = int(state.range(0));
    const int seconds = int(state.range(1));
    const int cutMs = int(state.range(2)) * 1000;
    const int cutFromMs = (seconds * 1000 - cutMs) / 2;
    for (auto _ : state) {
        BenchWindowSetup::writeSettings(mode);
        ScriptedCtiServer server;
        ScriptedDeskPhone phone;
        if (!server.start() || !server.issueAddressCertificate() || (mode == 1 && !phone.start(kPhoneIp))) {
            state.SkipWithError("no server or phone");
            return;
        }
        BenchWindowSetup::answerLogin(server, kClientIp);
        auto gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), server.address());
        gui->show();
        if (!BenchWindowSetup::processUntil([&server] { return server.commands().size() >= 9; }, 60000)) {
            state.SkipWithError("no login");
            return;
        }
        ZCtiLib *lib = ZPGuiTestAccess::ctiLib(gui.get());
        if (!lib) {
            state.SkipWithError("no CTI library");
            return;
        }
        if (mode == 1) {
            server.send(ScriptedCtiServer::message(
                QStringLiteral("<PeerList><Peer><Name>201</Name><CallerID>Bob</CallerID><CodecOrder>alaw</CodecOrder>"
                               "<UA>snomD785/10.1.33.33</UA><Status>OK</Status><IP>%1</IP></Peer></PeerList>")
                    .arg(kPhoneIp)));
            if (!BenchWindowSetup::processUntil([&phone] { return phone.actionUrls().size() == 7; }, 60000)) {
                state.SkipWithError("the window did not take the phone");
                return;
            }
            // The phone's first answer makes its interface available.
            BenchWindowSetup::processUntil([] { return false; }, 1000);
        }

        const Schedule schedule = busyMinute(seconds, mode == 1);
        QHash<QString, qint64> due;
        QList<double> latencies;
        QList<double> ownLatencies;
        QList<double> chatLatencies;
        QElapsedTimer clock;
        const auto handled = [&](const QString &key) {
            const auto it = due.constFind(key);
            if (it == due.cend())
                return;
            const double ms = (clock.nsecsElapsed() - it.value() * 1000000) / 1e6;
            latencies << ms;
            if (key.startsWith(QLatin1String("chat")))
                chatLatencies << ms;
            else if (key.contains(QLatin1String(" 800")))
                ownLatencies << ms;
            due.erase(it);
        };
        // Connected after the window's own slots: they run once the
        // window's handler has returned.
        QObject guard;
        QObject::connect(lib, &ZCtiLib::incomingCall, &guard,
                         [&](const QString &uid) { handled(QStringLiteral("incoming ") + uid); });
        QObject::connect(lib, &ZCtiLib::answeredCall, &guard,
                         [&](const QString &uid) { handled(QStringLiteral("answered ") + uid); });
        QObject::connect(lib, &ZCtiLib::finishedCall, &guard,
                         [&](const QString &uid) { handled(QStringLiteral("finished ") + uid); });
        QObject::connect(lib, &ZCtiLib::msgArrived, &guard,
                         [&](const QString &, const QString &text) { handled(QStringLiteral("chat ") + text); });

        QThread phoneThread;
        PhoneCaller caller;
        caller.moveToThread(&phoneThread);
        phoneThread.start();

        // The packet filter is changed from the phone's thread: the window's
        // thread does not wait for it.
        bool cut = false;
        bool cutOver = cutMs == 0;
        const auto setCut = [&phone, &caller](bool on) {
            QMetaObject::invokeMethod(&caller, [&phone, on] { phone.setDropped(on); }, Qt::QueuedConnection);
        };

        clock.start();
        int next = 0;
        QEventLoop day;
        QTimer tick;
        QTimer::singleShot(seconds * 1000 + 180000, &day, &QEventLoop::quit);
        QObject::connect(&tick, &QTimer::timeout, &guard, [&] {
            if (!cutOver && !cut && clock.elapsed() >= cutFromMs) {
                cut = true;
                setCut(true);
            } else if (cut && clock.elapsed() >= cutFromMs + cutMs) {
                cut = false;
                cutOver = true;
                setCut(false);
            }
            // Done once every callback of the phone has got through too.
            if (next == schedule.steps.size() && due.isEmpty() && cutOver && caller.outstanding.loadAcquire() == 0)
                day.quit();
            while (next < schedule.steps.size() && schedule.steps.at(next).atMs <= clock.elapsed()) {
                const Schedule::Step &step = schedule.steps.at(next++);
                if (!step.notice.isEmpty()) {
                    due.insert(step.key, step.atMs);
                    server.send(ScriptedCtiServer::message(step.notice));
                } else {
                    const QByteArray request =
                        phone.callbackRequest(step.phone.at(0), step.phone.at(1), step.phone.at(2), step.phone.at(3));
                    QMetaObject::invokeMethod(&caller, "call", Qt::QueuedConnection, Q_ARG(QByteArray, request));
                }
            }
        });
        // A timer of 1 ms keeps to the schedule; the loop sleeps between.
        tick.start(1);
        day.exec();
        tick.stop();
        const int unhandled = due.size();
        BenchWindowSetup::processUntil([] { return false; }, 500);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int linesLeft = 0;
        for (const wdgIncomingCallLine *line : gui->findChildren<wdgIncomingCallLine *>())
            linesLeft += line->isVisibleTo(gui.get()) ? 1 : 0;
        for (const wdgActiveLine *line : gui->findChildren<wdgActiveLine *>())
            linesLeft += line->isVisibleTo(gui.get()) ? 1 : 0;

        phoneThread.quit();
        phoneThread.wait();
        state.SetIterationTime(percentile(latencies, 1.0) / 1000.0);
        state.counters["notices"] = latencies.size();
        state.counters["unhandled"] = unhandled;
        state.counters["median_ms"] = percentile(latencies, 0.5);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["max_ms"] = percentile(latencies, 1.0);
        state.counters["own_max_ms"] = percentile(ownLatencies, 1.0);
        state.counters["chat_max_ms"] = percentile(chatLatencies, 1.0);
        state.counters["over_100ms"] =
            double(std::count_if(latencies.cbegin(), latencies.cend(), [](double ms) { return ms > 100; }));
        state.counters["lines_left"] = linesLeft;
        state.counters["callbacks_lost"] = caller.outstanding.loadAcquire();
        gui.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_BusyMinuteNoticeToWindow)
    ->ArgNames({"deskphone", "seconds", "cut"})
    ->Args({0, 60, 0})
    ->Args({1, 60, 0})
    ->Args({1, 60, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({kPhoneIp}))
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // The window writes every lock and state change to the debug output.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    BenchWindowSetup::trustScriptedServer();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_deskphone_busyminute.moc"
