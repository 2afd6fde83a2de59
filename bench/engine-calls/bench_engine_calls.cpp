// Calls through the engine's Qt facade, as the program places them, with
// SIPp as the calling peer in a network namespace of the benchmark's own
// (run by hand as root). The engine is at 127.0.0.2:5080, SIPp at
// 127.0.0.3:5090; the lines play a WAV file into the call and record it.
//
//   BM_AnswerToFirstRtpPacket: answerAudioCall and the connection of the
//     player to the line, until the first RTP packet reaches the caller.
//   BM_CpuPerG711Line/N: process CPU with N answered G.711 calls whose RTP
//     SIPp echoes back, each line playing a WAV file and recording the echo;
//     per line, above the idle engine.
#include "bencheventloop.h"
#include "orxqtengine.h"
#include "privatenetworkbench.h"
#include "sippeers.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtEndian>

#include <sys/resource.h>

#include <cmath>
#include <memory>

namespace {

const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kSippIp = QStringLiteral("127.0.0.3");
const QString kRtpSinkIp = QStringLiteral("127.0.0.5");

void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Two seconds of a 1 kHz tone, 8 kHz 16-bit mono.
bool writeTone(const QString& path)
{
    QByteArray data;
    for (int i = 0; i < 16000; ++i)
        putLe(data, static_cast<quint16>(static_cast<qint16>(std::lround(12000.0 * std::sin(2.0 * M_PI * i / 8.0)))), 2);
    QByteArray file("RIFF");
    putLe(file, static_cast<quint32>(36 + data.size()), 4);
    file += "WAVEfmt ";
    putLe(file, 16, 4);
    putLe(file, 1, 2);
    putLe(file, 1, 2);
    putLe(file, 8000, 4);
    putLe(file, 16000, 4);
    putLe(file, 2, 2);
    putLe(file, 16, 2);
    file += "data";
    putLe(file, static_cast<quint32>(data.size()), 4);
    file += data;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An engine that keeps the lines of incoming calls in arrival order.
class BenchEngine
{
public:
    explicit BenchEngine(int lines)
    {
        QFile ini(m_dir.filePath(QStringLiteral("orx.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n[log]\nloglevel=LOG_OFF\nlogpath="
                  + m_dir.path().toUtf8() + "/\n");
        ini.close();
        m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
        writeTone(m_tone);
        m_engine = std::make_unique<ORXQtEngine>(m_dir.path() + QLatin1Char('/'));
        m_engine->setMaxUsableLines(lines);
        QObject::connect(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall,
                         [this](int line, const QByteArray&, const QByteArray&) { m_ringing << line; });
        QObject::connect(m_engine.get(), &ORXQtEngine::sigCallEstablished, [this](int line) { m_established << line; });
        m_started = m_engine->init() == 0;
    }

    ~BenchEngine()
    {
        if (m_started)
            m_engine->shutdown();
    }

    bool started() const { return m_started; }
    ORXQtEngine& engine() { return *m_engine; }
    QString dir() const { return m_dir.path(); }
    QString tone() const { return m_tone; }

    // The next ringing line, or -1 after the time is over.
    int nextRinging(int timeoutMs)
    {
        BenchEventLoop::runUntil([this] { return !m_ringing.isEmpty(); }, timeoutMs);
        return m_ringing.isEmpty() ? -1 : m_ringing.takeFirst();
    }

    // Waits until the call on the line is established; false after the time.
    bool waitEstablished(int line, int timeoutMs)
    {
        BenchEventLoop::runUntil([this, line] { return m_established.contains(line); }, timeoutMs);
        return m_established.removeAll(line) > 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_tone;
    std::unique_ptr<ORXQtEngine> m_engine;
    QList<int> m_ringing;
    QList<int> m_established;
    bool m_started = false;
};

void BM_AnswerToFirstRtpPacket(benchmark::State& state)
{
    const int calls = static_cast<int>(state.max_iterations);
    BenchEngine bench(10);
    if (!bench.started()) {
        state.SkipWithError("engine did not start");
        return;
    }
    ORXQtEngine& engine = bench.engine();
    QUdpSocket sink;
    sink.bind(QHostAddress(kRtpSinkIp), 0);
    SipPeers::Sipp caller(bench.dir(), QStringLiteral("uac_invite_media_at.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("rtpaddress"), kRtpSinkIp);
    caller.setValue(QStringLiteral("rtpport"), QString::number(sink.localPort()));
    caller.setArguments({ QStringLiteral("-m"), QString::number(calls), QStringLiteral("-l"), QStringLiteral("1"),
                          QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    const int player = engine.getFileInputDevice(bench.tone(), true, 0);
    if (player < 0 || !caller.start()) {
        state.SkipWithError("no player or no SIPp");
        return;
    }
    for (auto _ : state) {
        const int line = bench.nextRinging(5000);
        if (line < 0) {
            state.SkipWithError("no call arrived");
            break;
        }
        while (sink.hasPendingDatagrams())
            sink.receiveDatagram();
        QElapsedTimer clock;
        clock.start();
        const int answered = engine.answerAudioCall(line);
        const int connected = engine.connectDeviceToLine(player, line);
        const bool sent = answered == 0 && connected == 0 && sink.waitForReadyRead(2000);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!sent) {
            state.SkipWithError("no RTP packet within 2 s");
            break;
        }
        // The caller's ACK makes the call established; only then can the
        // engine hang up.
        if (!bench.waitEstablished(line, 2000)) {
            state.SkipWithError("call not established");
            break;
        }
        engine.stopEstablishedAudioCall(line);
        engine.disconnectDeviceFromLine(player, line);
    }
    caller.waitPassed(10000);
    engine.disposeFileInputDevice(player);
}
BENCHMARK(BM_AnswerToFirstRtpPacket)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// The per-line figure leaves out what the idle engine (its media clock and
// SIP pump) uses, measured first with the same engine.
void BM_CpuPerG711Line(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    BenchEngine bench(10);
    if (!bench.started()) {
        state.SkipWithError("engine did not start");
        return;
    }
    ORXQtEngine& engine = bench.engine();
    BenchEventLoop::runFor(500);
    const double idleCpuBefore = processCpuSeconds();
    QElapsedTimer idleClock;
    idleClock.start();
    BenchEventLoop::runFor(2000);
    const double idlePercent = 100.0 * (processCpuSeconds() - idleCpuBefore) / (idleClock.nsecsElapsed() / 1e9);
    struct Call {
        int line;
        int player;
        int recorder;
    };
    QList<Call> calls;
    SipPeers::Sipp caller(bench.dir(), QStringLiteral("uac_invite_wait_bye.xml"), kSippIp, 5090);
    caller.setArguments({ QStringLiteral("-m"), QString::number(lines), QStringLiteral("-l"), QString::number(lines),
                          QStringLiteral("-rtp_echo"), QStringLiteral("-mp"), QStringLiteral("40000"),
                          QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    if (!caller.start()) {
        state.SkipWithError("no SIPp");
        return;
    }
    for (int i = 0; i < lines; ++i) {
        Call call{ bench.nextRinging(5000), -1, -1 };
        if (call.line < 0)
            break;
        call.player = engine.getFileInputDevice(bench.tone(), true, 0);
        call.recorder = engine.getFileOutputDevice(bench.dir() + QStringLiteral("/line%1.wav").arg(call.line));
        if (engine.answerAudioCall(call.line) != 0 || engine.connectDeviceToLine(call.player, call.line) != 0
            || engine.connectLineToDevice(call.line, call.recorder) != 0)
            break;
        calls << call;
    }
    if (calls.size() != lines) {
        state.SkipWithError("not every call was answered");
        return;
    }
    BenchEventLoop::runFor(500);
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        BenchEventLoop::runFor(2000);
        wall += clock.nsecsElapsed() / 1e9;
        cpu += processCpuSeconds() - cpuBefore;
    }
    state.counters["idle_cpu_percent"] = idlePercent;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["cpu_percent_per_line"] = (100.0 * cpu / wall - idlePercent) / lines;
    for (const Call& call : qAsConst(calls)) {
        engine.stopEstablishedAudioCall(call.line);
        engine.disconnectDeviceFromLine(call.player, call.line);
        engine.disconnectLineFromDevice(call.line, call.recorder);
        engine.disposeFileInputDevice(call.player);
        engine.disposeFileOutputDevice(call.recorder);
    }
    caller.waitPassed(10000);
}
BENCHMARK(BM_CpuPerG711Line)->Arg(1)->Arg(10)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return PrivateNetworkBench::run(argc, argv, { kEngineIp, kSippIp, kRtpSinkIp });
}
