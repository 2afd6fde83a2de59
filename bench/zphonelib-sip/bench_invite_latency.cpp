// Time from sending an INVITE to the engine until its 180 Ringing arrives.
// The stack runs as a source of the thread's event loop, so the figure is the
// stack's own work plus the loop's wake-up; the median is reported beside the
// mean, which a loaded machine's outliers pull up.
#include <algorithm>
#include <vector>
#include "enginesettings.h"
#include "fakelinepool.h"
#include "notifierrecorder.h"
#include "privatenetworkbench.h"
#include "rawsiprequests.h"
#include "siphandler.h"
#include "sipqtnotifier.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <memory>

namespace {

void BM_InviteTo180(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[network]\nlocalip=127.0.0.2\nlocaludpport=5080\n");
    ini.close();
    EngineSettings::instance()->reset();
    EngineSettings::instance()->load(dir.path());

    FakeLinePool pool(100, QStringLiteral("127.0.0.2"));
    auto* sip = new SipHandler(&pool);
    NotifierRecorder events(sip->notifier());
    // Each call is refused once it rang, so lines go back to the pool.
    QObject::connect(sip->notifier(), &SipQtNotifier::receivedInvite,
                     [&](int line, const char*, const char*) { sip->sendBusy(pool.sipHandle(line), 486); });

    QUdpSocket socket;
    socket.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0);
    int number = 0;
    std::vector<double> times;
    for (auto _ : state) {
        ++number;
        // Start at a random point of the pump period, as real calls do.
        QDeadlineTimer phase(QRandomGenerator::global()->bounded(100));
        while (!phase.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QElapsedTimer clock;
        clock.start();
        socket.writeDatagram(RawSipRequests::invite("bench", number, socket.localPort()), QHostAddress(QStringLiteral("127.0.0.2")), 5080);
        bool ringing = false;
        QDeadlineTimer deadline(2000);
        while (!ringing && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
                socket.readDatagram(datagram.data(), datagram.size());
                if (datagram.startsWith("SIP/2.0 180") && datagram.contains("bench-" + QByteArray::number(number) + "@"))
                    ringing = true;
            }
            if (!ringing)
                QThread::usleep(200);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!ringing) {
            state.SkipWithError("no 180 within 2 s");
            break;
        }
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
    }
    sip->requestShutdown();
    events.waitFor(QStringLiteral("shutdownDone"), 10000);
    delete sip;
}

} // namespace

BENCHMARK(BM_InviteTo180)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrivateNetworkBench::run(argc, argv, { QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3") });
}
