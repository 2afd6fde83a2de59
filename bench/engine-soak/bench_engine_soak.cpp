// Call soak of the engine through ORXQtEngine, as the program uses it, with
// SIPp as the caller in a network namespace of the benchmark's own (run by
// hand as root). The engine is at 127.0.0.2:5080, SIPp at 127.0.0.3:5090.
//
// BM_CallSoak: 1,000 call cycles, four at a time: SIPp calls, the engine
// answers and plays a looping WAV tone into the call, SIPp echoes the RTP
// back, hangs up after 300 ms. Resident memory, the allocator's heap, thread
// count and open file descriptors of the process are taken once the first
// 50 calls have ended and again after the last, each time with no call up
// and once the SIP stack has let its finished transactions go: over UDP it
// keeps each one 32 s (64 times T1) to answer retransmissions, some 2 MB
// after a burst of calls.
//
// Counters at both points and their growth: rss_kb; heap_kb, the bytes the
// program holds from the allocator (mallinfo2: in-use chunks plus mapped
// blocks); heap_free_kb, what the allocator keeps free in its arenas; arenas,
// their count. Resident memory also grows when the allocator keeps freed
// memory in its per-thread arenas instead of handing it back, which is not
// a leak: heap_kb is what tells one. "within_margin" is 1 when heap_kb grew
// by at most 512 KiB (half a kilobyte a call) and the thread and descriptor
// counts are the same.
#include "bencheventloop.h"
#include "benchmemory.h"
#include "orxqtengine.h"
#include "privatenetworkbench.h"
#include "sippeers.h"

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <malloc.h>

namespace {

const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kSippIp = QStringLiteral("127.0.0.3");
constexpr int kCalls = 1000;
constexpr int kWarmUpCalls = 50;
constexpr double kHeapMarginKb = 512;
// Longer than the 32 s the SIP stack keeps a finished transaction.
constexpr int kSettleMs = 40000;

struct Usage {
    double rssKb = 0;
    double heapKb = 0;
    double heapFreeKb = 0;
    double arenas = 0;
    double threads = 0;
    double fds = 0;
};

Usage currentUsage()
{
    Usage usage;
    usage.rssKb = BenchMemory::residentKb();
    const struct mallinfo2 heap = mallinfo2();
    usage.heapKb = double(heap.uordblks + heap.hblkhd) / 1024.0;
    usage.heapFreeKb = double(heap.fordblks) / 1024.0;
    usage.arenas = BenchMemory::arenaCount();
    usage.threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    usage.fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
    return usage;
}

// Ten seconds of a 440 Hz tone, 8 kHz 16-bit mono.
bool writeTone(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 samples = 80000;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i)
        out << qint16(std::lround(10000.0 * std::sin(2.0 * M_PI * 440.0 * i / 8000.0)));
    return out.status() == QDataStream::Ok;
}

void settle(ORXQtEngine &engine)
{
    BenchEventLoop::runUntil([&] { return engine.getNumberOfFreeLines() == 10; }, 10000);
    BenchEventLoop::runFor(kSettleMs);
}

void BM_CallSoak(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return state.SkipWithError("no settings file");
    ini.write("[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n[log]\nloglevel=LOG_OFF\nlogpath="
              + dir.path().toUtf8() + "/\n");
    ini.close();
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    if (!writeTone(tone))
        return state.SkipWithError("no tone file");

    ORXQtEngine engine(dir.path() + QLatin1Char('/'));
    if (engine.init() != 0)
        return state.SkipWithError("engine did not start");
    const int player = engine.getFileInputDevice(tone, true, 0);
    int answered = 0;
    int ended = 0;
    QObject::connect(&engine, &ORXQtEngine::sigIncomingAudioCall, [&](int line) {
        if (engine.answerAudioCall(line) == 0 && engine.connectDeviceToLine(player, line) == 0)
            ++answered;
    });
    QObject::connect(&engine, &ORXQtEngine::sigCallFinished, [&](int line) {
        engine.disconnectDeviceFromLine(player, line);
        ++ended;
    });

    Usage warm;
    Usage last;
    // The first 50 calls, a pause with no call up, then the other 950.
    const auto callBatch = [&](int calls, int endedBefore) {
        SipPeers::Sipp caller(dir.path(), QStringLiteral("uac_invite_bye.xml"), kSippIp, 5090);
        caller.setArguments({QStringLiteral("-m"), QString::number(calls), QStringLiteral("-l"), QStringLiteral("4"),
                             QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-rtp_echo"),
                             QStringLiteral("-mp"), QStringLiteral("40000"), QStringLiteral("-timeout"),
                             QStringLiteral("900"), QStringLiteral("-s"),
                             QStringLiteral("100"), kEngineIp + QStringLiteral(":5080")});
        if (!caller.start())
            return false;
        const bool allEnded = BenchEventLoop::runUntil([&] { return ended >= endedBefore + calls; }, 900 * 1000);
        caller.waitPassed(10000);
        settle(engine);
        return allEnded;
    };
    for (auto _ : state) {
        if (!callBatch(kWarmUpCalls, 0))
            return state.SkipWithError("the first 50 calls did not all end");
        warm = currentUsage();
        if (!callBatch(kCalls - kWarmUpCalls, kWarmUpCalls))
            return state.SkipWithError("not every call ended");
        last = currentUsage();
    }
    engine.disposeFileInputDevice(player);
    engine.shutdown();

    state.counters["calls"] = ended;
    state.counters["answered"] = answered;
    state.counters["rss_kb_after_50"] = warm.rssKb;
    state.counters["rss_kb_after_1000"] = last.rssKb;
    state.counters["rss_growth_kb"] = last.rssKb - warm.rssKb;
    state.counters["heap_kb_after_50"] = warm.heapKb;
    state.counters["heap_kb_after_1000"] = last.heapKb;
    state.counters["heap_growth_kb"] = last.heapKb - warm.heapKb;
    state.counters["heap_free_kb_after_50"] = warm.heapFreeKb;
    state.counters["heap_free_kb_after_1000"] = last.heapFreeKb;
    state.counters["arenas_after_50"] = warm.arenas;
    state.counters["arenas_after_1000"] = last.arenas;
    state.counters["threads_after_50"] = warm.threads;
    state.counters["threads_after_1000"] = last.threads;
    state.counters["fds_after_50"] = warm.fds;
    state.counters["fds_after_1000"] = last.fds;
    state.counters["within_margin"] =
        (last.heapKb - warm.heapKb <= kHeapMarginKb && last.threads == warm.threads && last.fds == warm.fds) ? 1 : 0;
}
BENCHMARK(BM_CallSoak)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return PrivateNetworkBench::run(argc, argv, {kEngineIp, kSippIp});
}
