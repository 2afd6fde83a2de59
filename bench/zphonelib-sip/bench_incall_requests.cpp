// How long the requests of a call take, from the engine asking to the
// report of the answer: a call from its INVITE to active, a hold and a
// resume re-INVITE, a DTMF sent by INFO, and a hold asked right behind a
// DTMF INFO (it goes once the INFO is answered). The far end is SIPp on the
// loopback (uas_incall_requests.xml), in a network namespace of the
// benchmark's own: run by hand as root. The median is given beside the mean,
// which a loaded machine's outliers pull up.
#include "enginesettings.h"
#include "fakelinepool.h"
#include "notifierrecorder.h"
#include "privatenetworkbench.h"
#include "siphandler.h"
#include "sippeers.h"
#include "sipqtnotifier.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// What a step may take before the run is given up.
constexpr int StepLimitMs = 5000;

class CallBench
{
public:
    CallBench()
    {
        QFile ini(m_dir.filePath(QStringLiteral("orx.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[network]\nlocalip=127.0.0.2\nlocaludpport=5080\n");
        ini.close();
        EngineSettings::instance()->reset();
        EngineSettings::instance()->load(m_dir.path());
        m_pool = std::make_unique<FakeLinePool>(4, QStringLiteral("127.0.0.2"));
        m_sip = new SipHandler(m_pool.get());
        m_events = std::make_unique<NotifierRecorder>(m_sip->notifier());
        m_sip->enableMethod(QStringLiteral("INFO"));
        m_peer = std::make_unique<SipPeers::Sipp>(m_dir.path(), QStringLiteral("uas_incall_requests.xml"),
                                                  QStringLiteral("127.0.0.3"), 5090);
        // One call after the other: more than the iterations of a benchmark.
        m_peer->setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-m"),
                               QStringLiteral("100") });
        m_ready = m_peer->start() && m_peer->waitListening();
    }

    ~CallBench()
    {
        m_sip->requestShutdown();
        m_events->waitFor(QStringLiteral("shutdownDone"), 10000);
        delete m_sip;
    }

    bool ready() const { return m_ready; }
    SipHandler* sip() const { return m_sip; }
    FakeLinePool* pool() const { return m_pool.get(); }

    // Runs the event loop until the event has come `count` times.
    bool waitFor(const QString& prefix, int count)
    {
        QDeadlineTimer deadline(StepLimitMs);
        while (m_events->count(prefix) < count) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        return true;
    }
    int count(const QString& prefix) const { return m_events->count(prefix); }
    // The last events, for an error's text.
    QString lastEvents() const
    {
        return m_events->events.mid(std::max(0, int(m_events->events.size()) - 6)).join(QLatin1Char('|'));
    }

    // Places a call to SIPp on line 0; true once it is active.
    bool call()
    {
        m_handle = m_sip->createHandle(QStringLiteral("<sip:100@127.0.0.2:5080>"),
                                       QStringLiteral("<sip:300@127.0.0.3:5090>"));
        if (!m_handle || m_pool->reserveForCall(m_handle) != 0)
            return false;
        const int active = count(QStringLiteral("active 0"));
        m_sip->sendInvite(m_handle, m_pool->offer(0), QString());
        return waitFor(QStringLiteral("active 0"), active + 1);
    }

    bool hangUp()
    {
        const int ended = count(QStringLiteral("terminated 0"));
        m_sip->sendBye(m_handle);
        return waitFor(QStringLiteral("terminated 0"), ended + 1);
    }

    // A hold (or resume) re-INVITE of line 0, until its report.
    bool changeHold(int pending)
    {
        const int reports = count(QStringLiteral("hold"));
        m_pool->setHoldStatus(0, pending);
        m_sip->sendInvite(m_handle, m_pool->currentSdp(0), QString());
        return waitFor(QStringLiteral("hold"), reports + 1);
    }

    void sendDtmfInfo(char digit)
    {
        m_sip->sendInfo(m_handle, QStringLiteral("Signal=%1\r\nDuration=160").arg(QLatin1Char(digit)),
                        QStringLiteral("application/dtmf-relay"));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeLinePool> m_pool;
    SipHandler* m_sip = nullptr;
    std::unique_ptr<NotifierRecorder> m_events;
    std::unique_ptr<SipPeers::Sipp> m_peer;
    nua_handle_t* m_handle = nullptr;
    bool m_ready = false;
};

// Times each iteration's step (then runs `after`, untimed); the figures go
// into the state with their median.
void timeSteps(benchmark::State& state, CallBench& bench, const std::function<bool()>& step,
               const std::function<bool()>& after)
{
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const bool done = step();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (!done) {
            static std::string text;
            text = QStringLiteral("no answer within %1 ms at step %2 (%3)")
                       .arg(StepLimitMs)
                       .arg(times.size())
                       .arg(bench.lastEvents())
                       .toStdString();
            state.SkipWithError(text.c_str());
            break;
        }
        if (after && !after()) {
            state.SkipWithError("could not end the step");
            break;
        }
    }
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = times[times.size() / 2];
    }
}

void BM_CallToActive(benchmark::State& state)
{
    CallBench bench;
    if (!bench.ready()) {
        state.SkipWithError("SIPp did not start");
        return;
    }
    timeSteps(state, bench, [&] { return bench.call(); }, [&] { return bench.hangUp(); });
}

// The steps timed as timeSteps does, in one call to SIPp placed before the
// first and hung up after the last.
void timeStepsInACall(benchmark::State& state, const std::function<bool(CallBench&)>& step,
                      const std::function<bool(CallBench&)>& after = nullptr)
{
    CallBench bench;
    if (!bench.ready() || !bench.call()) {
        state.SkipWithError("no call");
        return;
    }
    std::function<bool()> afterStep;
    if (after)
        afterStep = [&] { return after(bench); };
    timeSteps(state, bench, [&] { return step(bench); }, afterStep);
    bench.hangUp();
}

void BM_HoldThenResume(benchmark::State& state)
{
    timeStepsInACall(state, [](CallBench& bench) {
        return bench.changeHold(SipLinePool::HoldRequested) && bench.changeHold(SipLinePool::ResumeRequested);
    });
}

void BM_DtmfByInfo(benchmark::State& state)
{
    timeStepsInACall(state, [](CallBench& bench) {
        const int answers = bench.count(QStringLiteral("inforesponse 0"));
        bench.sendDtmfInfo('5');
        return bench.waitFor(QStringLiteral("inforesponse 0"), answers + 1);
    });
}

// The hold asked right behind the DTMF: from the DTMF to the hold's report.
void BM_DtmfByInfoThenHold(benchmark::State& state)
{
    timeStepsInACall(
        state,
        [](CallBench& bench) {
            bench.sendDtmfInfo('5');
            return bench.changeHold(SipLinePool::HoldRequested);
        },
        [](CallBench& bench) { return bench.changeHold(SipLinePool::ResumeRequested); });
}

} // namespace

BENCHMARK(BM_CallToActive)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldThenResume)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DtmfByInfo)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DtmfByInfoThenHold)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return PrivateNetworkBench::run(argc, argv, { QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3") });
}
