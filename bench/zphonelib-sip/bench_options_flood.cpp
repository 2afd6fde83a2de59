// An OPTIONS flood against the engine, configured as the program configures
// it (debug log to files), in a network namespace of the benchmark's own (run
// by hand as root). The engine is at 127.0.0.2:5080, the flooding peer at
// 127.0.0.3.
//
// BM_OptionsFlood: 1,000 OPTIONS a second for 20 s, each with a Call-ID and
// branch of its own, twice, with a pause of 40 s after each flood (longer
// than the 32 s the SIP stack keeps a finished transaction over UDP). In
// the middle of each flood a caller's INVITE must ring (the engine reports
// the incoming call) and is refused.
//
// Counters: sent and answered requests of both floods, the answers' delay
// (median, 99th percentile, largest, in ms) and the share answered later
// than one second or never; the time from the INVITE to its ringing report;
// resident memory and the allocator's heap before the first flood, at the
// peak of the floods and after each pause. "memory_back" is 1 when the heap
// after the second pause is within 2 MiB of the heap before the first flood
// (what a flood leaves behind is then not growing flood after flood).
#include "bencheventloop.h"
#include "benchmemory.h"
#include "orxqtengine.h"
#include "privatenetworkbench.h"
#include "rawsiprequests.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kEngineIp[] = "127.0.0.2";
const char kPeerIp[] = "127.0.0.3";
constexpr int kRate = 1000;
constexpr int kSeconds = 20;
constexpr int kPauseMs = 40000;
constexpr double kHeapMarginKb = 2048;

struct Memory {
    double rssKb = 0;
    double heapKb = 0;
};

Memory currentMemory()
{
    Memory memory;
    memory.rssKb = BenchMemory::residentKb();
    memory.heapKb = BenchMemory::heapInUseKb();
    return memory;
}

int boundSocket(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, kPeerIp, &local.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return -1;
    socklen_t size = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &size);
    *port = ntohs(local.sin_port);
    const int buffer = 8 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    return fd;
}

void sendTo(int fd, const QByteArray &datagram)
{
    sockaddr_in engine{};
    engine.sin_family = AF_INET;
    engine.sin_port = htons(5080);
    ::inet_pton(AF_INET, kEngineIp, &engine.sin_addr);
    ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr *>(&engine),
             sizeof engine);
}

// One flood: the sender paces the requests, the reader takes the first
// answer of each. Delays of the answered ones in ms.
struct Flood {
    int sent = 0;
    std::vector<double> delays;
};

Flood flood(int firstNumber, const std::function<void()> &midway, Memory *peak)
{
    quint16 port = 0;
    const int fd = boundSocket(&port);
    Flood result;
    if (fd < 0)
        return result;
    const int total = kRate * kSeconds;
    std::vector<std::chrono::steady_clock::time_point> sentAt(static_cast<size_t>(total));
    std::vector<char> answered(static_cast<size_t>(total), 0);
    std::atomic<bool> sending{true};
    std::mutex lock;

    std::thread reader([&] {
        char buffer[4096];
        QDeadlineTimer quiet(QDeadlineTimer::Forever);
        for (;;) {
            pollfd in{fd, POLLIN, 0};
            if (::poll(&in, 1, 100) <= 0) {
                if (!sending.load() && quiet.isForever())
                    quiet.setRemainingTime(10000);
                if (!sending.load() && quiet.hasExpired())
                    break;
                continue;
            }
            const ssize_t size = ::recv(fd, buffer, sizeof buffer - 1, 0);
            if (size <= 0)
                continue;
            buffer[size] = 0;
            const char *id = std::strstr(buffer, "flood-");
            if (!id || std::strncmp(buffer, "SIP/2.0 ", 8) != 0)
                continue;
            const int number = std::atoi(id + 6) - firstNumber;
            if (number < 0 || number >= total)
                continue;
            std::lock_guard<std::mutex> guard(lock);
            if (answered[size_t(number)])
                continue;
            answered[size_t(number)] = 1;
            const auto now = std::chrono::steady_clock::now();
            result.delays.push_back(std::chrono::duration<double, std::milli>(now - sentAt[size_t(number)]).count());
            if (!sending.load() && !quiet.isForever())
                quiet.setRemainingTime(10000);
        }
    });

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < total; ++i) {
        const auto due = start + std::chrono::microseconds(i * 1000000LL / kRate);
        std::this_thread::sleep_until(due);
        {
            std::lock_guard<std::mutex> guard(lock);
            sentAt[size_t(i)] = std::chrono::steady_clock::now();
        }
        sendTo(fd, RawSipRequests::options("flood", firstNumber + i, port));
        ++result.sent;
        if (i == total / 2)
            midway();
        if (i % kRate == 0) {
            const Memory now = currentMemory();
            peak->rssKb = std::max(peak->rssKb, now.rssKb);
            peak->heapKb = std::max(peak->heapKb, now.heapKb);
        }
    }
    sending = false;
    reader.join();
    ::close(fd);
    return result;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

void BM_OptionsFlood(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return state.SkipWithError("no settings file");
    ini.write(QByteArray("[network]\nlocalip=") + kEngineIp + "\nlocaludpport=5080\n[log]\nloglevel=LOG_OFF\nlogfilesize=0\n"
              "logfilenumber=1\nlogpath=" + dir.path().toUtf8() + "/\n");
    ini.close();

    ORXQtEngine engine(dir.path() + QLatin1Char('/'));
    if (engine.init() != 0)
        return state.SkipWithError("engine did not start");
    QElapsedTimer ringClock;
    std::vector<double> ringMs;
    QObject::connect(&engine, &ORXQtEngine::sigIncomingAudioCall, [&](int line) {
        ringMs.push_back(double(ringClock.nsecsElapsed()) / 1e6);
        engine.refuseAudioCall(line);
    });
    BenchEventLoop::runFor(2000);

    quint16 callerPort = 0;
    const int caller = boundSocket(&callerPort);
    int calls = 0;
    const Memory before = currentMemory();
    Memory peak = before;
    Memory afterFirst;
    Memory afterSecond;
    Flood total;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            // The flood runs in a thread of its own; this one keeps the
            // event loop going, where the engine reports its calls.
            Flood one;
            std::atomic<bool> done{false};
            std::thread flooding([&] {
                one = flood(round * kRate * kSeconds, [&] {
                    QMetaObject::invokeMethod(qApp, [&] {
                        ringClock.start();
                        sendTo(caller, RawSipRequests::invite("call", ++calls, callerPort));
                    });
                }, &peak);
                done = true;
            });
            while (!done.load()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
            }
            flooding.join();
            total.sent += one.sent;
            total.delays.insert(total.delays.end(), one.delays.begin(), one.delays.end());
            BenchEventLoop::runFor(kPauseMs);
            (round == 0 ? afterFirst : afterSecond) = currentMemory();
        }
    }
    ::close(caller);
    engine.shutdown();

    const double late = double(std::count_if(total.delays.begin(), total.delays.end(),
                                             [](double ms) { return ms > 1000; }));
    state.counters["sent"] = total.sent;
    state.counters["answered"] = double(total.delays.size());
    state.counters["unanswered_pct"] = 100.0 * (total.sent - double(total.delays.size())) / std::max(1, total.sent);
    state.counters["late_over_1s_pct"] = 100.0 * late / std::max(1, total.sent);
    state.counters["delay_median_ms"] = percentile(total.delays, 0.5);
    state.counters["delay_p99_ms"] = percentile(total.delays, 0.99);
    state.counters["delay_max_ms"] = percentile(total.delays, 1.0);
    state.counters["calls_rung"] = double(ringMs.size());
    state.counters["ring_ms_max"] = ringMs.empty() ? -1 : *std::max_element(ringMs.begin(), ringMs.end());
    state.counters["rss_kb_before"] = before.rssKb;
    state.counters["rss_kb_peak"] = peak.rssKb;
    state.counters["rss_kb_after_first"] = afterFirst.rssKb;
    state.counters["rss_kb_after_second"] = afterSecond.rssKb;
    state.counters["heap_kb_before"] = before.heapKb;
    state.counters["heap_kb_peak"] = peak.heapKb;
    state.counters["heap_kb_after_first"] = afterFirst.heapKb;
    state.counters["heap_kb_after_second"] = afterSecond.heapKb;
    state.counters["memory_back"] = afterSecond.heapKb - before.heapKb <= kHeapMarginKb ? 1 : 0;
}
BENCHMARK(BM_OptionsFlood)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    return PrivateNetworkBench::run(argc, argv, {QLatin1String(kEngineIp), QLatin1String(kPeerIp)});
}
