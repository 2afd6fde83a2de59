// Delay through a call while the engine's process is stopped again and
// again, as a busy or swapping machine does: a child process runs a call
// line between a capture and a playback device; the benchmark is the far
// end (it sends RTP with a short burst of tone every 250 ms and takes the
// child's RTP) and stops the child eight times for 0.2 s, 3 s apart.
//
// The sound cards are emulated in real time by this program's own
// definitions of the audio library's stream functions, which the engine's
// devices call instead of the library's: the microphone records a burst
// every 250 ms at a known wall-clock time whether the process runs or not,
// and the speaker plays what is written to it from the end of what it
// still had queued. So:
//   mouth-to-wire = when the burst's first sample reached the far end's
//                   socket - when the microphone recorded it;
//   wire-to-ear   = when the speaker played the burst's first sample -
//                   when the far end sent it.
// Bursts differ in length (16 lengths), which tells them apart.
//
// Figures per second go to stderr; the counters give the delay before the
// first stop, the largest after it, how long after each stop ended the
// delay was back within 15 ms of its figure before the stops (the longest
// of the eight), and the usual delay over the last seconds of the call
// ("end"). A source that hands its audio over in 2-s blocks is run too:
// "whole" is the share of its bursts that reached the far end at their full
// length.
//
// A third run stops the child 90 times, a second apart, for 25 to 70 ms
// each (a fixed pseudo-random sequence): short hold-ups, not a whole number
// of packet times, as a busy machine gives every few seconds. Whatever part
// of each one stayed as delay adds up over the call: the "end" figures
// against the "before" ones show it.
#include "codecs/codecfactory.h"
#include "enginesettings.h"
#include "media/audioreaderthread.h"
#include "media/audiowriterthread.h"
#include "media/internalaudioformat.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/timeticker.h"
#include "moipline.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <portaudio.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kEngineIp[] = "127.0.16.1";
const char kPeerIp[] = "127.0.16.2";
const double kRate = 8000.0;
const int kBurstEveryFrames = 2000;
const int kLoud = 16000;
const int kLoudThreshold = 4000;
// Seconds of call before the first stop, stops, gap between stops, and
// seconds after the last.
const double kLeadSeconds = 6.0;
const int kStops = 8;
const double kStopSeconds = 0.2;
const double kStopEverySeconds = 3.0;
const double kTailSeconds = 12.0;
// The short hold-ups' run: how many, how far apart, and their lengths.
const int kShortStops = 90;
const double kShortStopEverySeconds = 1.0;
const int kShortStopMinMs = 25;
const int kShortStopMaxMs = 70;
// The usual delay at the end: over the call's last seconds.
const double kEndSeconds = 6.0;

double wallNow()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void sleepSeconds(double s)
{
    if (s > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(s * 1e6)));
}

int burstLength(int k)
{
    return 40 + (k % 16) * 5;
}

// G.711 mu-law, for the far end's side.
uint8_t muEncode(int sample)
{
    const int bias = 0x84;
    int sign = (sample >> 8) & 0x80;
    if (sign)
        sample = -sample;
    sample = std::min(sample, 32635) + bias;
    int exponent = 7;
    for (int mask = 0x4000; (sample & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (sample >> (exponent + 3)) & 0x0f;
    return uint8_t(~(sign | (exponent << 4) | mantissa));
}

int muDecode(uint8_t code)
{
    code = uint8_t(~code);
    const int sign = code & 0x80;
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0f;
    const int sample = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return sign ? -sample : sample;
}

// Messages from the child: its RTP port, when its microphone started, and
// each burst its speaker played.
struct Report
{
    int type;
    int value;
    double time;
};
enum { kRtpPort = 1, kMicStarted = 2, kPlayed = 3 };

int g_reportFd = -1;
// Frames the emulated microphone's source hands over at once (0: as the
// card records them).
int g_blockFrames = 0;

void report(int type, int value, double time)
{
    const Report r{type, value, time};
    if (write(g_reportFd, &r, sizeof(r)) != ssize_t(sizeof(r)))
        _exit(3);
}

// An emulated sound card stream.
struct FakeStream
{
    bool input = false;
    double start = 0;
    uint64_t frames = 0;
    // Speaker: when what it has queued ends; the state of the burst it is
    // playing.
    double queuedEnd = 0;
    int run = 0;
    double runStart = 0;
};

const double kSpeakerQueueSeconds = 0.06;

long micAvailable(FakeStream* s)
{
    uint64_t recorded = uint64_t((wallNow() - s->start) * kRate);
    if (g_blockFrames > 0)
        recorded = recorded / uint64_t(g_blockFrames) * uint64_t(g_blockFrames);
    return recorded > s->frames ? long(recorded - s->frames) : 0;
}

long speakerRoom(FakeStream* s)
{
    const double queued = std::max(0.0, s->queuedEnd - wallNow());
    return std::max(0L, long((kSpeakerQueueSeconds - queued) * kRate));
}

int micSample(uint64_t frame)
{
    const uint64_t k = frame / kBurstEveryFrames;
    const uint64_t offset = frame % kBurstEveryFrames;
    if (offset >= uint64_t(burstLength(int(k))))
        return 0;
    return (frame % 2) ? kLoud : -kLoud;
}

PaDeviceInfo g_device = {2, "emulated card", 0, 1, 1, 0.02, 0.02, 0.1, 0.1, kRate};

} // namespace

// The audio library's stream functions, emulated (see the top).
extern "C" {
const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex)
{
    return &g_device;
}

const char* Pa_GetErrorText(PaError)
{
    return "emulated card error";
}

PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input, const PaStreamParameters*, double,
                      unsigned long, PaStreamFlags, PaStreamCallback*, void*)
{
    auto* s = new FakeStream;
    s->input = input != nullptr;
    *stream = s;
    return paNoError;
}

PaError Pa_StartStream(PaStream* stream)
{
    auto* s = static_cast<FakeStream*>(stream);
    s->start = wallNow();
    s->queuedEnd = s->start;
    if (s->input)
        report(kMicStarted, 0, s->start);
    return paNoError;
}

PaError Pa_StopStream(PaStream*)
{
    return paNoError;
}

PaError Pa_CloseStream(PaStream* stream)
{
    delete static_cast<FakeStream*>(stream);
    return paNoError;
}

signed long Pa_GetStreamReadAvailable(PaStream* stream)
{
    return micAvailable(static_cast<FakeStream*>(stream));
}

signed long Pa_GetStreamWriteAvailable(PaStream* stream)
{
    return speakerRoom(static_cast<FakeStream*>(stream));
}

PaError Pa_ReadStream(PaStream* stream, void* buffer, unsigned long frames)
{
    auto* s = static_cast<FakeStream*>(stream);
    while (micAvailable(s) < long(frames))
        sleepSeconds(0.001);
    auto* out = static_cast<int16_t*>(buffer);
    for (unsigned long i = 0; i < frames; ++i)
        out[i] = int16_t(micSample(s->frames + i));
    s->frames += frames;
    return paNoError;
}

PaError Pa_WriteStream(PaStream* stream, const void* buffer, unsigned long frames)
{
    auto* s = static_cast<FakeStream*>(stream);
    while (speakerRoom(s) < long(frames))
        sleepSeconds(0.001);
    // Played from the end of what is queued, or now after an underrun.
    const double base = std::max(s->queuedEnd, wallNow());
    const auto* in = static_cast<const int16_t*>(buffer);
    for (unsigned long i = 0; i < frames; ++i) {
        if (std::abs(int(in[i])) > kLoudThreshold) {
            if (s->run++ == 0)
                s->runStart = base + double(i) / kRate;
        } else if (s->run > 0) {
            report(kPlayed, s->run, s->runStart);
            s->run = 0;
        }
    }
    s->queuedEnd = base + double(frames) / kRate;
    return paNoError;
}
}

namespace {

bool startDevice(VirtualDevice* d)
{
    if (!d->isRunning())
        d->start();
    for (int i = 0; i < 5000 && !d->isDeviceRunning(); ++i)
        QThread::msleep(1);
    return d->isDeviceRunning();
}

bool connect(VirtualInputDevice* in, VirtualOutputDevice* out)
{
    if (!startDevice(in) || !startDevice(out) || out->registerVid(in) != 0)
        return false;
    out->CDOPPending.store(true);
    if (in->startStream() != 0 || out->startStream() != 0)
        return false;
    for (int i = 0; i < 10000 && out->CDOPPending.load(); ++i)
        QThread::msleep(1);
    return !out->CDOPPending.load();
}

// The engine's side: runs until killed.
[[noreturn]] void runEngine(int reportFd, uint16_t peerPort, int blockFrames)
{
    g_reportFd = reportFd;
    g_blockFrames = blockFrames;
    int argc = 1;
    char name[] = "bench_engine_stalls";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        _exit(2);
    ini.write(QByteArray("[network]\nlocalip=") + kEngineIp + "\n");
    ini.close();
    EngineSettings::instance()->setAddressLister([] { return QList<QHostAddress>{QHostAddress(kEngineIp)}; });
    EngineSettings::instance()->load(dir.path());
    InternalAudioFormat::set(kRate, 2, 1);
    TimeTicker ticker(1);
    ticker.start();

    MoIpLine line;
    if (line.createRtpSession(0) != 0)
        _exit(2);
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
                                         "a=rtpmap:101 telephone-event/8000\r\na=ptime:20\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(peerPort);
    if (line.setIncomingSdp(offer.toUtf8().constData()) != 0)
        _exit(2);
    CodecParams params = line.getCodecParams();
    if (line.startRtpFlow() != 0)
        _exit(2);
    QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
    if (!codec || line.getNetworkReader()->setCodec(codec, params) != 0
        || line.getNetworkWriter()->setCodec(codec, params) != 0)
        _exit(2);
    AudioReaderThread microphone(QStringLiteral("microphone"), 0, int(kRate), 16, 1);
    AudioWriterThread speaker(QStringLiteral("speaker"), 1, int(kRate), 16, 1);
    if (!connect(&microphone, line.getNetworkWriter()) || !connect(line.getNetworkReader(), &speaker))
        _exit(2);
    report(kRtpPort, line.getLocalPort(), wallNow());
    for (;;)
        pause();
}

// The far end, the stops and the measures.
struct Measure
{
    double at;
    double delay;
};

struct Run
{
    std::vector<Measure> mouthToWire;
    std::vector<Measure> wireToEar;
    // Bursts of the microphone that reached the far end at full length,
    // and the share of those due there by the end.
    std::set<int> burstsWhole;
    double whole = 0;
    double callStart = 0;
    double callEnd = 0;
    std::vector<double> stopEnds;
    // Length of each stop, in seconds.
    std::vector<double> stopLengths;
};

int udpSocket(const char* address, uint16_t& port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, address, &a.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
        return -1;
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    return fd;
}

// stopMs 0: stops of kStopSeconds, kStopEverySeconds apart; otherwise short
// stops of kShortStopMinMs to kShortStopMaxMs, kShortStopEverySeconds apart.
bool runCall(int blockFrames, int stops, int stopMs, Run& run, std::string& error)
{
    uint16_t peerPort = 0;
    const int peer = udpSocket(kPeerIp, peerPort);
    int fds[2];
    if (peer < 0 || pipe(fds) != 0) {
        error = "no socket";
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        runEngine(fds[1], peerPort, blockFrames);
    }
    close(fds[1]);
    std::atomic<bool> done{false};
    std::mutex mutex;
    int enginePort = 0;
    double micStart = 0;
    // Bursts the microphone recorded (by their wall time) and the far end
    // sent (by their send time).
    std::map<int, double> sentBursts;

    std::thread reports([&] {
        Report r;
        while (read(fds[0], &r, sizeof(r)) == ssize_t(sizeof(r))) {
            std::lock_guard<std::mutex> lock(mutex);
            if (r.type == kRtpPort) {
                enginePort = r.value;
            } else if (r.type == kMicStarted) {
                micStart = r.time;
            } else if (r.type == kPlayed) {
                // The latest burst of that length sent before it played.
                int match = -1;
                for (const auto& b : sentBursts) {
                    if (burstLength(b.first) == r.value && b.second <= r.time)
                        match = b.first;
                }
                if (match >= 0)
                    run.wireToEar.push_back({r.time, r.time - sentBursts[match]});
            }
        }
    });
    auto waitFor = [&](auto condition) {
        for (int i = 0; i < 10000; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (condition())
                    return true;
            }
            sleepSeconds(0.001);
        }
        return false;
    };
    if (!waitFor([&] { return enginePort != 0 && micStart != 0; })) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fds[0]);
        reports.join();
        close(peer);
        error = "the engine did not start its call";
        return false;
    }
    run.callStart = wallNow();

    // The far end's sender: a packet every 20 ms, a burst every 250 ms.
    std::thread sender([&] {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, kEngineIp, &to.sin_addr);
        to.sin_port = htons(uint16_t(enginePort));
        uint8_t packet[12 + 160];
        timespec next;
        clock_gettime(CLOCK_MONOTONIC, &next);
        for (uint32_t n = 0; !done.load(); ++n) {
            packet[0] = 0x80;
            packet[1] = 0;
            packet[2] = uint8_t(n >> 8);
            packet[3] = uint8_t(n);
            const uint32_t ts = n * 160;
            const uint32_t ssrc = 0x5ca1ab1e;
            for (int i = 0; i < 4; ++i) {
                packet[4 + i] = uint8_t(ts >> (24 - 8 * i));
                packet[8 + i] = uint8_t(ssrc >> (24 - 8 * i));
            }
            const int k = int(n * 160 / kBurstEveryFrames);
            for (int i = 0; i < 160; ++i) {
                const uint64_t frame = uint64_t(n) * 160 + uint64_t(i);
                const bool loud = frame % kBurstEveryFrames < uint64_t(burstLength(int(frame / kBurstEveryFrames)));
                packet[12 + i] = muEncode(loud ? ((frame % 2) ? kLoud : -kLoud) : 0);
            }
            const bool carriesOnset = (uint64_t(n) * 160) % kBurstEveryFrames == 0;
            const double sentAt = wallNow();
            sendto(peer, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            if (carriesOnset) {
                std::lock_guard<std::mutex> lock(mutex);
                sentBursts[k] = sentAt;
            }
            next.tv_nsec += 20000000;
            if (next.tv_nsec >= 1000000000) {
                next.tv_nsec -= 1000000000;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    });

    // The far end's receiver: bursts in the engine's RTP, with the
    // kernel's arrival times.
    std::thread receiver([&] {
        int runLength = 0;
        double runArrival = 0;
        uint8_t buf[2048];
        while (!done.load()) {
            pollfd p{peer, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            iovec iov{buf, sizeof(buf)};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof(control);
            const ssize_t n = recvmsg(peer, &msg, 0);
            if (n < 12 || (buf[1] & 0x7f) != 0)
                continue;
            double arrival = wallNow();
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec ts;
                    std::memcpy(&ts, CMSG_DATA(c), sizeof(ts));
                    arrival = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
                }
            }
            for (ssize_t i = 12; i < n; ++i) {
                if (std::abs(muDecode(buf[i])) > kLoudThreshold) {
                    if (runLength++ == 0)
                        runArrival = arrival;
                } else if (runLength > 0) {
                    std::lock_guard<std::mutex> lock(mutex);
                    // The latest burst of that length recorded before it
                    // arrived.
                    const int latest = int((runArrival - micStart) * kRate) / kBurstEveryFrames;
                    for (int k = latest; k >= 0 && k > latest - 16; --k) {
                        if (burstLength(k) != runLength)
                            continue;
                        const double recorded = micStart + double(k) * kBurstEveryFrames / kRate;
                        run.mouthToWire.push_back({runArrival, runArrival - recorded});
                        run.burstsWhole.insert(k);
                        break;
                    }
                    runLength = 0;
                }
            }
        }
    });

    sleepSeconds(kLeadSeconds);
    // The same lengths at every run, so that runs compare.
    std::mt19937 lengths(20261218);
    std::uniform_int_distribution<int> shortMs(kShortStopMinMs, kShortStopMaxMs);
    for (int i = 0; i < stops; ++i) {
        const double every = stopMs == 0 ? kStopEverySeconds : kShortStopEverySeconds;
        const double length = stopMs == 0 ? kStopSeconds : shortMs(lengths) / 1000.0;
        const double stopStart = wallNow();
        kill(child, SIGSTOP);
        sleepSeconds(length);
        kill(child, SIGCONT);
        run.stopEnds.push_back(wallNow());
        run.stopLengths.push_back(run.stopEnds.back() - stopStart);
        sleepSeconds(every - length);
    }
    sleepSeconds(kTailSeconds);
    const double end = wallNow();
    run.callEnd = end;
    done.store(true);
    sender.join();
    receiver.join();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(fds[0]);
    reports.join();
    close(peer);
    // Due at the far end: the bursts from the first one that came to those
    // recorded a second and the largest delay before the end.
    double largest = 0;
    for (const Measure& m : run.mouthToWire)
        largest = std::max(largest, m.delay);
    if (!run.burstsWhole.empty()) {
        const int first = *run.burstsWhole.begin();
        const int last = int((end - 1.0 - largest - micStart) * kRate) / kBurstEveryFrames;
        int due = 0;
        int came = 0;
        for (int k = first; k <= last; ++k) {
            ++due;
            came += run.burstsWhole.count(k) ? 1 : 0;
        }
        run.whole = due > 0 ? double(came) / double(due) : 0.0;
    }
    return true;
}

// The largest delay of each second of the call, in ms.
std::map<int, double> perSecond(const std::vector<Measure>& measures, double callStart)
{
    std::map<int, double> seconds;
    for (const Measure& m : measures) {
        const int s = int(std::floor(m.at - callStart));
        seconds[s] = std::max(seconds[s], m.delay * 1000.0);
    }
    return seconds;
}

struct Summary
{
    double beforeMs = 0;
    double peakMs = 0;
    double recoverSeconds = 0;
    double endMs = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Summary summarize(const std::vector<Measure>& measures, const Run& run)
{
    Summary s;
    const double firstStop = run.stopEnds.empty() ? 1e300 : run.stopEnds.front() - run.stopLengths.front();
    std::vector<double> before;
    std::vector<double> atEnd;
    for (const Measure& m : measures) {
        if (m.at > run.callStart + 2.0 && m.at < firstStop)
            before.push_back(m.delay);
        if (m.at >= firstStop)
            s.peakMs = std::max(s.peakMs, m.delay * 1000.0);
        if (m.at > run.callEnd - kEndSeconds)
            atEnd.push_back(m.delay);
    }
    s.endMs = median(atEnd) * 1000.0;
    if (before.empty())
        return s;
    const double usual = median(before);
    s.beforeMs = usual * 1000.0;
    for (size_t i = 0; i < run.stopEnds.size(); ++i) {
        const double stopEnd = run.stopEnds[i];
        const double next = i + 1 < run.stopEnds.size() ? run.stopEnds[i + 1] - run.stopLengths[i + 1] : 1e300;
        // From the end of the stop until the last measure of the period that
        // was still more than 15 ms above the usual delay.
        double lastHigh = stopEnd;
        for (const Measure& m : measures) {
            if (m.at > stopEnd && m.at < next && m.delay > usual + 0.015)
                lastHigh = m.at;
        }
        s.recoverSeconds = std::max(s.recoverSeconds, lastHigh - stopEnd);
    }
    return s;
}

} // namespace

// range(0): frames the microphone's source hands over at once (0: as
// recorded); range(1): stops; range(2): 0 for stops of 0.2 s, 1 for short
// ones.
static void BM_CallThroughStops(benchmark::State& state)
{
    const int blockFrames = int(state.range(0));
    const int stops = int(state.range(1));
    const int shortStops = int(state.range(2));
    for (auto _ : state) {
        Run run;
        std::string error;
        if (!runCall(blockFrames, stops, shortStops, run, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const Summary m2w = summarize(run.mouthToWire, run);
        const Summary w2e = summarize(run.wireToEar, run);
        state.counters["m2w_before_ms"] = m2w.beforeMs;
        state.counters["m2w_peak_ms"] = m2w.peakMs;
        state.counters["m2w_recover_s"] = m2w.recoverSeconds;
        state.counters["m2w_end_ms"] = m2w.endMs;
        state.counters["w2e_before_ms"] = w2e.beforeMs;
        state.counters["w2e_peak_ms"] = w2e.peakMs;
        state.counters["w2e_recover_s"] = w2e.recoverSeconds;
        state.counters["w2e_end_ms"] = w2e.endMs;
        state.counters["whole"] = run.whole;
        const auto m = perSecond(run.mouthToWire, run.callStart);
        const auto e = perSecond(run.wireToEar, run.callStart);
        std::fprintf(stderr, "source %s, %d %s stops: second, largest mouth-to-wire ms, largest wire-to-ear ms\n",
                     blockFrames ? "in blocks" : "as recorded", stops, shortStops ? "short" : "0.2-s");
        for (const auto& sec : m) {
            const auto ear = e.find(sec.first);
            std::fprintf(stderr, "  %3d %8.0f %8.0f\n", sec.first, sec.second, ear == e.end() ? -1.0 : ear->second);
        }
    }
}
BENCHMARK(BM_CallThroughStops)
    ->Args({0, kStops, 0})
    ->Args({16000, 0, 0})
    ->Args({0, kShortStops, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
