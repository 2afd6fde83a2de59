// The jitter-buffer cycle of a call line's receiver, per 20 ms frame: one
// G.711 packet in, one 20 ms read out.
#include "codecs/codecfactory.h"
#include "enginesettings.h"
#include "media/internalaudioformat.h"
#include "media/networkreaderthread.h"
#include "media/rawaudiortprbuf.h"
#include "media/timeticker.h"
#include "moipline.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const char kLocalIp[] = "127.0.15.1";
const char kPeerIp[] = "127.0.15.2";

// The receiver with its receive cycle reachable: its thread runs (so its
// per-run state is set up) but only the benchmark drives the cycle. A
// device thread times its own steps even without a running media clock:
// its steps do nothing here, or the thread and the benchmark would take the
// same packets.
class SteppedReader : public NetworkReaderThread
{
public:
    using NetworkReaderThread::NetworkReaderThread;
    void step() { NetworkReaderThread::processPacket(); }

protected:
    void processPacket() override {}
};

QByteArray rtpPacket(uint16_t seq)
{
    QByteArray b(12 + 160, char(0x15));
    b[0] = char(0x80);
    b[1] = 0;
    b[2] = char(seq >> 8);
    b[3] = char(seq & 0xff);
    const uint32_t ts = uint32_t(seq) * 160u;
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = char((ts >> (24 - 8 * i)) & 0xff);
        b[8 + i] = char(0x42);
    }
    return b;
}

} // namespace

// Storage only: what the ring of the receiver costs per frame.
static void BM_RtpRingAppendRead20ms(benchmark::State& state)
{
    RawAudioRtpRBuf ring(8000.0, 2, 1, 20000);
    std::vector<int16_t> frame(160, 1234);
    std::vector<int16_t> out(160);
    uint64_t position = 0;
    uint32_t ts = 0;
    for (int i = 0; i < 3; ++i)
        ring.appendRtp(frame.data(), 20000, ts += 160, 0x42);
    for (auto _ : state) {
        ring.appendRtp(frame.data(), 20000, ts += 160, 0x42);
        benchmark::DoNotOptimize(ring.read(out.data(), position, 20000));
    }
}
BENCHMARK(BM_RtpRingAppendRead20ms);

// The whole receive cycle: a datagram over loopback into the line's RTP
// session, fetched, checked, decoded and put through the jitter buffer into
// the ring by the receiver, then one 20 ms read as an output device makes it.
static void BM_ReceiverCycle20ms(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("orx.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(QByteArray("[network]\nlocalip=") + kLocalIp + "\n");
    ini.close();
    EngineSettings::instance()->setAddressLister([] { return QList<QHostAddress>{QHostAddress(kLocalIp)}; });
    EngineSettings::instance()->load(dir.path());
    InternalAudioFormat::set(8000.0, 2, 1);

    QUdpSocket peer;
    peer.bind(QHostAddress(QString::fromLatin1(kPeerIp)), 0);
    MoIpLine line;
    line.createRtpSession(0);
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(peer.localPort());
    line.setIncomingSdp(offer.toUtf8().constData());
    CodecParams params = line.getCodecParams();
    line.startRtpFlow();

    SteppedReader reader(QStringLiteral("bench reader"));
    reader.setRtpSession(line.getRtpSession());
    reader.setCodec(CodecFactory::createCodec(params), params);
    reader.start();
    while (!reader.isDeviceRunning())
        QThread::usleep(100);
    reader.startStream();

    std::vector<int16_t> out(160);
    uint64_t position = 0;
    uint16_t seq = 0;
    const QHostAddress target(QString::fromLatin1(kLocalIp));
    auto putOne = [&] {
        peer.writeDatagram(rtpPacket(++seq), target, line.getLocalPort());
        const uint64_t before = reader.ring()->getWriteCounter();
        for (int spins = 0; reader.ring()->getWriteCounter() == before; ++spins) {
            if (spins > 10000000)
                return false;
            reader.step();
        }
        return true;
    };
    // Past the preload of the jitter buffer.
    for (int i = 0; i < 4; ++i)
        putOne();
    for (auto _ : state) {
        if (!putOne()) {
            state.SkipWithError("the packet never reached the ring");
            break;
        }
        benchmark::DoNotOptimize(reader.ring()->read(out.data(), position, 20000));
    }
    // The stream closes on the thread's next tick.
    TimeTicker ticker(1);
    ticker.start();
    reader.stopStream();
    reader.wait();
    ticker.stop();
    ticker.wait();
}
BENCHMARK(BM_ReceiverCycle20ms)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Diagnostics go nowhere, so the figures are the work itself.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
