// The RTP devices of one call line against a plain UDP socket that plays the
// peer: what the sender puts on the wire, and what the receiver makes of
// well-formed, odd and malformed packets.
#include "rtpcallfixture.h"

#include "codecs/codecfactory.h"
#include "media/internalaudioformat.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/rawaudiorbuf.h"
#include "media/rawaudiortprbuf.h"
#include "media/timeticker.h"
#include "externallogger.h"
#include "internallogger.h"
#include "moipline.h"
#include "rtpsession.h"
#include "rtpwire.h"

#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSet>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QTest>

#include <memory>

using namespace RtpCallFixture;

namespace {

const char kLocalIp[] = "127.0.13.1";
const char kPeerIp[] = "127.0.13.2";

using Rtp = RtpWire::Packet;
using RtpWire::build;
using RtpWire::parse;

QByteArray eventPayload(int code, bool end, int duration)
{
    QByteArray e(4, '\0');
    e[0] = char(code);
    e[1] = char((end ? 0x80 : 0) | 10);
    e[2] = char((duration >> 8) & 0xff);
    e[3] = char(duration & 0xff);
    return e;
}

// A loud G.711 mu-law packet.
QByteArray loudPayload(int bytes = 160)
{
    return QByteArray(bytes, char(0x05));
}

// The receiver with its receive cycle in the test's hands: its thread runs
// (so its per-run state is set up) but its own cycles do nothing, so each
// step() is one cycle at the moment the test chooses.
class SteppedReader : public NetworkReaderThread
{
public:
    using NetworkReaderThread::NetworkReaderThread;
    void step()
    {
        QMutexLocker stepLock(&m_stepMutex);
        NetworkReaderThread::processPacket();
    }

protected:
    void processPacket() override {}
};

} // namespace

class TestNetworkDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void senderPutsDigitsOnTheWire_data();
    void senderPutsDigitsOnTheWire();
    void senderDropsUnknownDigits();
    void payloadTypeRange();
    void receiverEvents_data();
    void receiverEvents();
    void receiverCountsLoss_data();
    void receiverCountsLoss();
    void malformedPackets_data();
    void malformedPackets();
    void pausedReceiverTakesNothing();
    void releasedLineFreeOnceDevicesEnd();
    void dejitterFollowsTheLargestGap();
    void silenceDrainsTheJitterBuffer_data();
    void silenceDrainsTheJitterBuffer();
    void senderQuietDuringVadSilence();
    void devicesDisposedBeforeTheLine();
    void devicesEndingMidCallKeepTheSession();

private:
    bool callWithSocket(const QString& offerExtra = QString());
    void send(const Rtp& p);
    void sendRaw(const QByteArray& datagram);
    QList<Rtp> capture(int ms);
    // At least count packets, or what came within 5 s.
    QList<Rtp> captureAtLeast(int count);
    bool waitWrites(uint64_t atLeast);

    QTemporaryDir m_dir;
    std::unique_ptr<TimeTicker> m_ticker;
    std::unique_ptr<MoIpLine> m_line;
    std::unique_ptr<QUdpSocket> m_peer;
};

void TestNetworkDevices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(useLocalAddress(m_dir, QString::fromLatin1(kLocalIp)));
    InternalAudioFormat::set(8000.0, 2, 1);
    m_ticker.reset(new TimeTicker(1));
    m_ticker->start();
}

void TestNetworkDevices::cleanupTestCase()
{
    m_ticker->stop();
    m_ticker->wait();
}

void TestNetworkDevices::init()
{
    m_line.reset(new MoIpLine);
    m_peer.reset(new QUdpSocket);
    QVERIFY(m_peer->bind(QHostAddress(QString::fromLatin1(kPeerIp)), 0));
}

void TestNetworkDevices::cleanup()
{
    m_line.reset();
    m_peer.reset();
}

bool TestNetworkDevices::callWithSocket(const QString& offerExtra)
{
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 0 101\r\na=rtpmap:0 PCMU/8000\r\n"
                                         "a=rtpmap:101 telephone-event/8000\r\na=fmtp:101 0-16\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(m_peer->localPort())
        + offerExtra;
    return m_line->setIncomingSdp(offer.toUtf8().constData()) == 0 && m_line->createRtpSession(0) == 0
        && m_line->getCodecParams().clockRate > 0 && m_line->startRtpFlow() == 0 && bindLineCodec(*m_line);
}

void TestNetworkDevices::send(const Rtp& p)
{
    sendRaw(build(p));
}

void TestNetworkDevices::sendRaw(const QByteArray& datagram)
{
    m_peer->writeDatagram(datagram, QHostAddress(QString::fromLatin1(kLocalIp)), m_line->getLocalPort());
}

QList<Rtp> TestNetworkDevices::capture(int ms)
{
    QList<Rtp> packets;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!m_peer->hasPendingDatagrams() && !m_peer->waitForReadyRead(20))
            continue;
        while (m_peer->hasPendingDatagrams()) {
            QByteArray datagram(int(m_peer->pendingDatagramSize()), '\0');
            m_peer->readDatagram(datagram.data(), datagram.size());
            Rtp p;
            if (parse(datagram, p))
                packets.append(p);
        }
    }
    return packets;
}

QList<Rtp> TestNetworkDevices::captureAtLeast(int count)
{
    QList<Rtp> packets;
    QElapsedTimer t;
    t.start();
    while (packets.size() < count && t.elapsed() < TestWaits::kEventMs)
        packets += capture(20);
    return packets;
}

bool TestNetworkDevices::waitWrites(uint64_t atLeast)
{
    QElapsedTimer t;
    t.start();
    while (m_line->getNetworkReader()->ring()->getWriteCounter() < atLeast) {
        if (t.elapsed() > TestWaits::kEventMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

void TestNetworkDevices::senderPutsDigitsOnTheWire_data()
{
    QTest::addColumn<char>("digit");
    QTest::addColumn<QString>("ptime");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("endPackets");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("step");

    QTest::newRow("5 at 20 ms") << '5' << "" << 5 << 13 << 2 << 1920 << 160;
    QTest::newRow("# at 20 ms") << '#' << "" << 11 << 32 << 3 << 4960 << 160;
    QTest::newRow("R at 20 ms") << 'R' << "" << 16 << 13 << 2 << 1920 << 160;
    QTest::newRow("5 at 30 ms") << '5' << "a=ptime:30\r\n" << 5 << 9 << 2 << 1920 << 240;
    QTest::newRow("* at 40 ms") << '*' << "a=ptime:40\r\n" << 10 << 17 << 3 << 4960 << 320;
}

void TestNetworkDevices::senderPutsDigitsOnTheWire()
{
    QFETCH(char, digit);
    QFETCH(QString, ptime);
    QFETCH(int, code);
    QFETCH(int, packets);
    QFETCH(int, endPackets);
    QFETCH(int, duration);
    QFETCH(int, step);

    QVERIFY(callWithSocket(ptime));
    NetworkWriterThread* writer = m_line->getNetworkWriter();
    QVERIFY(startAlone(writer));
    QElapsedTimer sending;
    sending.start();
    QList<Rtp> wire = captureAtLeast(2);
    m_line->sendDtmf(digit);
    // Until the event and one audio packet after it are in, or 5 s.
    auto complete = [&wire, packets] {
        int events = 0;
        for (const Rtp& p : wire)
            events += p.payloadType == 101 ? 1 : 0;
        return events >= packets && !wire.isEmpty() && wire.last().payloadType != 101;
    };
    QElapsedTimer t;
    t.start();
    while (!complete() && t.elapsed() < TestWaits::kEventMs)
        wire += capture(100);
    // A sender held up (a busy machine) passes over the time it lost: its
    // timestamps may jump by that, never by more than the time that passed.
    const uint32_t elapsedSamples = uint32_t(sending.elapsed()) * 8u;
    stopAlone(writer);

    int first = -1;
    int count = 0;
    for (int i = 0; i < wire.size(); ++i) {
        if (wire[i].payloadType != 101)
            continue;
        if (first < 0)
            first = i;
        ++count;
    }
    QVERIFY(first > 0);
    QCOMPARE(count, packets);
    const uint32_t eventTs = wire[first].timestamp;
    const uint32_t samplesPerPacket = uint32_t(step);
    // The audio before and after keeps its place in time: on the packet
    // grid, the event's length after its start at least.
    auto placedInTime = [&](uint32_t from, uint32_t to, uint32_t atLeast) {
        const uint32_t step = to - from;
        return step % samplesPerPacket == 0 && step >= atLeast && step <= elapsedSamples + 2 * samplesPerPacket;
    };
    QCOMPARE(wire[first - 1].payloadType, uint8_t(0));
    QVERIFY2(placedInTime(wire[first - 1].timestamp, eventTs, samplesPerPacket),
             qPrintable(QStringLiteral("event %1 after the audio").arg(eventTs - wire[first - 1].timestamp)));
    QVERIFY(first + packets < wire.size());
    QCOMPARE(wire[first + packets].payloadType, uint8_t(0));
    QVERIFY2(placedInTime(eventTs, wire[first + packets].timestamp, uint32_t(packets) * samplesPerPacket),
             qPrintable(QStringLiteral("audio %1 after the event").arg(wire[first + packets].timestamp - eventTs)));
    for (int k = 0; k < packets; ++k) {
        const Rtp& p = wire[first + k];
        QCOMPARE(p.payloadType, uint8_t(101));
        QCOMPARE(p.timestamp, eventTs);
        QCOMPARE(p.marker, k == 0);
        QCOMPARE(p.payload.size(), 4);
        QCOMPARE(int(quint8(p.payload[0])), code);
        const bool end = k >= packets - endPackets;
        QCOMPARE(int(quint8(p.payload[1])), end ? 0x90 : 0x10);
        const int d = (quint8(p.payload[2]) << 8) | quint8(p.payload[3]);
        QCOMPARE(d, end ? duration : k * step);
        QVERIFY(d <= duration);
    }
}

void TestNetworkDevices::senderDropsUnknownDigits()
{
    QVERIFY(callWithSocket());
    NetworkWriterThread* writer = m_line->getNetworkWriter();
    QVERIFY(startAlone(writer));
    captureAtLeast(2);
    m_line->sendDtmf('x');
    m_line->sendDtmf('1');
    // The rejected digit costs one cycle; '1' takes 13 packets.
    QList<Rtp> wire;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < TestWaits::kEventMs && (wire.isEmpty() || wire.last().payloadType == 101 || wire.size() < 20))
        wire += capture(50);
    stopAlone(writer);
    int events = 0;
    for (const Rtp& p : wire) {
        if (p.payloadType == 101) {
            ++events;
            QCOMPARE(int(quint8(p.payload[0])), 1);
        }
    }
    QCOMPARE(events, 13);
}

void TestNetworkDevices::payloadTypeRange()
{
    NetworkWriterThread* writer = m_line->getNetworkWriter();
    NetworkReaderThread* reader = m_line->getNetworkReader();
    writer->setDtmfPayloadType(90);
    reader->setDtmfPayloadType(128);
    QCOMPARE(writer->getDtmfPayloadType(), 101);
    QCOMPARE(reader->getDtmfPayloadType(), 101);
    writer->setDtmfPayloadType(96);
    reader->setDtmfPayloadType(127);
    QCOMPARE(writer->getDtmfPayloadType(), 96);
    QCOMPARE(reader->getDtmfPayloadType(), 127);
}

void TestNetworkDevices::receiverEvents_data()
{
    // Packets as (sequence, timestamp, marker, code, end, duration); the
    // expected signals of the line as "S<digit>" and "E<digit>:<duration>".
    QTest::addColumn<QList<QList<int>>>("packets");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("three packets, last with end")
        << QList<QList<int>>{{1, 8000, 1, 5, 0, 0}, {2, 8000, 0, 5, 0, 160}, {3, 8000, 0, 5, 1, 320}}
        << QStringList{"S5", "E5:320"};
    QTest::newRow("repeated end packets only log")
        << QList<QList<int>>{{1, 8000, 1, 9, 0, 0}, {2, 8000, 0, 9, 1, 1920}, {3, 8000, 0, 9, 1, 1920},
                             {4, 8000, 0, 9, 1, 1920}}
        << QStringList{"S9", "E9:1920"};
    QTest::newRow("lost end, then a new event")
        << QList<QList<int>>{{1, 8000, 1, 1, 0, 0}, {2, 8000, 0, 1, 0, 160}, {5, 9600, 1, 2, 0, 0},
                             {6, 9600, 0, 2, 1, 160}}
        << QStringList{"S1", "E2:0", "S2", "E2:160"};
    QTest::newRow("duration above 32767") << QList<QList<int>>{{1, 8000, 1, 12, 1, 0x9000}}
                                          << QStringList{"SA", "EA:36864"};
    QTest::newRow("repeated sequence number ignored")
        << QList<QList<int>>{{1, 8000, 1, 4, 0, 0}, {1, 8000, 0, 4, 1, 160}, {2, 8000, 0, 4, 1, 320}}
        << QStringList{"S4", "E4:320"};
    QTest::newRow("late packet of the event ignored")
        << QList<QList<int>>{{10, 8000, 1, 7, 0, 0}, {12, 8000, 0, 7, 0, 320}, {11, 8000, 0, 7, 1, 160},
                             {13, 8000, 0, 7, 1, 480}}
        << QStringList{"S7", "E7:480"};
    QTest::newRow("unknown event 17 reaches no one") << QList<QList<int>>{{1, 8000, 1, 17, 1, 160}}
                                                     << QStringList{};
}

void TestNetworkDevices::receiverEvents()
{
    QFETCH(QList<QList<int>>, packets);
    QFETCH(QStringList, expected);

    QVERIFY(callWithSocket());
    QStringList got;
    connect(m_line.get(), &MoIpLine::sigDtmfStarted, this,
            [&got](int, char digit) { got << QStringLiteral("S%1").arg(QLatin1Char(digit)); });
    connect(m_line.get(), &MoIpLine::sigDtmfStopped, this, [&got](int, char digit, int duration) {
        got << QStringLiteral("E%1:%2").arg(QLatin1Char(digit)).arg(duration);
    });
    NetworkReaderThread* reader = m_line->getNetworkReader();
    QVERIFY(startAlone(reader));
    for (const QList<int>& row : packets) {
        Rtp p;
        p.payloadType = 101;
        p.sequence = uint16_t(row[0]);
        p.timestamp = uint32_t(row[1]);
        p.marker = row[2] != 0;
        p.payload = eventPayload(row[3], row[4] != 0, row[5]);
        p.ssrc = 0x1234;
        send(p);
        // One packet per tick at most: keep them apart.
        QTest::qWait(5);
    }
    QTRY_COMPARE(got.size(), expected.size());
    QTest::qWait(100);
    QCOMPARE(got, expected);
    stopAlone(reader);
}

void TestNetworkDevices::receiverCountsLoss_data()
{
    QTest::addColumn<QList<int>>("sequences");
    QTest::addColumn<float>("loss");
    QTest::addColumn<bool>("warned");

    QList<int> clean;
    for (int seq = 100; seq < 150; ++seq)
        clean << seq;
    QTest::newRow("clean stream") << clean << 0.0f << false;
    QTest::newRow("one lost") << QList<int>{100, 101, 103} << 25.0f << false;
    // More packets than the sequence numbers span: the odd case the device
    // log names.
    QTest::newRow("one repeated") << QList<int>{100, 101, 101, 102} << 0.0f << true;
}

// The receiver's loss figure, and its device log: a stream whose count of
// packets matches the span of its sequence numbers, the normal case, or
// falls short of it, writes nothing about the count; one with more packets
// than the span does.
void TestNetworkDevices::receiverCountsLoss()
{
    QFETCH(QList<int>, sequences);
    QFETCH(float, loss);
    QFETCH(bool, warned);
    const QString logPath = m_dir.filePath(QStringLiteral("devices.txt"));
    ExternalLogger writer;
    writer.setPollInterval(5);
    writer.setFileName(logPath);
    writer.start();
    // The line's devices log to the writer: they go before it does.
    struct WriterBack
    {
        std::unique_ptr<MoIpLine>& line;
        ~WriterBack()
        {
            line.reset();
            ExternalLogger::setProcessWriter(ExternalLogger::Devices, nullptr);
        }
    } writerBack{m_line};
    // The devices take the process's writer when they are made, as the
    // engine's do; the device log of a call is at debug level.
    ExternalLogger::setProcessWriter(ExternalLogger::Devices, &writer);
    m_line.reset(new MoIpLine);
    QVERIFY(callWithSocket());
    NetworkReaderThread* reader = m_line->getNetworkReader();
    reader->setDebugLevel(InternalLogger::Debug);
    QVERIFY(startAlone(reader));
    const uint64_t before = reader->ring()->getWriteCounter();
    for (int seq : sequences) {
        Rtp p;
        p.sequence = uint16_t(seq);
        p.timestamp = uint32_t(seq) * 160u;
        p.ssrc = 0x4321;
        p.payload = loudPayload();
        send(p);
        QTest::qWait(5);
    }
    const int distinct = QSet<int>(sequences.cbegin(), sequences.cend()).size();
    QVERIFY(waitWrites(before + uint64_t(distinct) * 160));
    QCOMPARE(m_line->getCallPacketLoss(), loss);
    QCOMPARE(m_line->getCallJitBuffPktLossPercent(), 0.0f);
    QVERIFY(m_line->getCallJitterUsecs() >= 0);
    QVERIFY(m_line->getCallCurrentRTTUsecs() >= 0);
    stopAlone(reader);
    m_line.reset();

    writer.eraseLogFiles(false);
    QFile log(writer.numberedFileName());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QString text = QString::fromLatin1(log.readAll());
    // The device wrote its log: the run's start is in it.
    QVERIFY2(text.contains(QLatin1String("NetworkReaderThread::run()")), qPrintable(text));
    QCOMPARE(text.contains(QLatin1String("JRTPLIB Returned a number of received RTP packets greater  than the "
                                         "difference between sequence numbers. Ignoring it.")),
             warned);
}

void TestNetworkDevices::malformedPackets_data()
{
    QTest::addColumn<QByteArray>("datagram");

    Rtp base;
    base.sequence = 7;
    base.timestamp = 1120;
    base.ssrc = 0x55aa;
    base.payload = loudPayload();
    const QByteArray good = build(base);

    QTest::newRow("shorter than a header") << good.left(11);
    QByteArray badVersion = good;
    badVersion[0] = char(0x40);
    QTest::newRow("version 1") << badVersion;
    QByteArray csrcs = good.left(12);
    csrcs[0] = char(0x8f);
    QTest::newRow("15 CSRCs announced, none there") << csrcs + QByteArray(8, '\1');
    QByteArray extension = good.left(12);
    extension[0] = char(0x90);
    QTest::newRow("extension longer than the packet") << extension + QByteArray("\xbe\xde\x00\x40", 4) + "abcd";
    QByteArray padding = good;
    padding[0] = char(0xa0);
    padding[padding.size() - 1] = char(200);
    QTest::newRow("padding past the payload") << padding;
    QByteArray zeroPad = good;
    zeroPad[0] = char(0xa0);
    zeroPad[zeroPad.size() - 1] = char(0);
    QTest::newRow("padding count 0") << zeroPad;
    QByteArray allPad = good.left(12) + QByteArray(3, '\0') + QByteArray(1, char(4));
    allPad[0] = char(0xa0);
    QTest::newRow("padding is the whole payload") << allPad;
    QTest::newRow("header only") << good.left(12);
    Rtp huge = base;
    huge.payload = loudPayload(3000);
    QTest::newRow("payload decoding past the buffer") << build(huge);
    for (int length : {0, 1, 3}) {
        Rtp shortEvent = base;
        shortEvent.payloadType = 101;
        shortEvent.marker = true;
        shortEvent.payload = eventPayload(5, true, 160).left(length);
        QTest::newRow(qPrintable(QStringLiteral("telephone event of %1 bytes").arg(length))) << build(shortEvent);
    }
    QByteArray rtcpType = good;
    rtcpType[1] = char(200);
    QTest::newRow("RTCP payload type") << rtcpType;
    QByteArray csrcsAndExtension = good.left(12);
    csrcsAndExtension[0] = char(0x92);
    QTest::newRow("CSRCs and an extension, one payload byte")
        << csrcsAndExtension + QByteArray(8, '\2') + QByteArray("\x10\x00\x00\x01", 4) + QByteArray(4, '\3')
               + QByteArray(1, '\x05');
}

void TestNetworkDevices::malformedPackets()
{
    QFETCH(QByteArray, datagram);

    QVERIFY(callWithSocket());
    NetworkReaderThread* reader = m_line->getNetworkReader();
    QSignalSpy started(m_line.get(), &MoIpLine::sigDtmfStarted);
    QVERIFY(startAlone(reader));
    sendRaw(datagram);
    QTest::qWait(30);
    const uint64_t afterBad = reader->ring()->getWriteCounter();
    QVERIFY(afterBad <= 8);

    // The receiver goes on with the next good packet.
    Rtp next;
    next.sequence = 8;
    next.timestamp = 1280;
    next.ssrc = 0x55aa;
    next.payload = loudPayload();
    send(next);
    QVERIFY(waitWrites(afterBad + 160));
    QTest::qWait(20);
    QCOMPARE(started.count(), 0);
    stopAlone(reader);
}

void TestNetworkDevices::pausedReceiverTakesNothing()
{
    QVERIFY(callWithSocket());
    NetworkReaderThread* reader = m_line->getNetworkReader();
    QVERIFY(startAlone(reader));
    m_line->pauseIncomingAudio(true);
    QVERIFY(m_line->isIncomingAudioPaused());
    QVERIFY(!m_line->isOutgoingAudioPaused());
    Rtp p;
    p.sequence = 1;
    p.ssrc = 9;
    p.payload = loudPayload();
    send(p);
    QTest::qWait(100);
    QCOMPARE(reader->ring()->getWriteCounter(), uint64_t(0));
    m_line->pauseIncomingAudio(false);
    p.sequence = 2;
    p.timestamp = 160;
    send(p);
    QVERIFY(waitWrites(160));
    stopAlone(reader);
}

void TestNetworkDevices::releasedLineFreeOnceDevicesEnd()
{
    QVERIFY(callWithSocket());
    m_line->setCallId(QStringLiteral("abc@127.0.13.2"));
    m_line->setCallerText(QStringLiteral("\"Anna\" <sip:201@127.0.13.2>"));
    m_line->setCalleeText(QStringLiteral("<sip:202@127.0.13.1>"));
    m_line->setMediaIdle(false);
    m_line->setLineStatus(MoIpLine::AudioCallInProgress);
    QVERIFY(startAlone(m_line->getNetworkReader()));
    QVERIFY(startAlone(m_line->getNetworkWriter()));
    m_line->pauseOutgoingAudio(true);

    m_line->releaseLine();
    QVERIFY(m_line->getCallId().isEmpty());
    QVERIFY(m_line->getCallerText().isEmpty());
    QVERIFY(m_line->getCalleeText().isEmpty());
    QVERIFY(!m_line->isOutgoingAudioPaused());
    // The session outlives the call while the devices still use it.
    QVERIFY(m_line->getRtpSession()->IsActive());
    QVERIFY(!m_line->isFree());

    stopAlone(m_line->getNetworkReader());
    QTest::qWait(50);
    QVERIFY(m_line->getRtpSession()->IsActive());
    stopAlone(m_line->getNetworkWriter());
    QTRY_VERIFY(m_line->isFree());
    QVERIFY(!m_line->getRtpSession()->IsActive());
}

void TestNetworkDevices::devicesEndingMidCallKeepTheSession()
{
    QVERIFY(callWithSocket());
    m_line->setMediaIdle(false);
    m_line->setLineStatus(MoIpLine::AudioCallInProgress);
    QVERIFY(startAlone(m_line->getNetworkReader()));
    QVERIFY(startAlone(m_line->getNetworkWriter()));
    stopAlone(m_line->getNetworkReader());
    stopAlone(m_line->getNetworkWriter());
    QTest::qWait(100);
    QVERIFY(m_line->getRtpSession()->IsActive());
    QVERIFY(!m_line->isFree());
    m_line->releaseLine();
    QVERIFY(!m_line->getRtpSession()->IsActive());
    QVERIFY(m_line->isFree());
}

void TestNetworkDevices::dejitterFollowsTheLargestGap()
{
    QVERIFY(callWithSocket());
    NetworkReaderThread* reader = m_line->getNetworkReader();
    QVERIFY(startAlone(reader));
    QCOMPARE(reader->getDejitterTarget(), 0.04);
    uint16_t seq = 0;
    QElapsedTimer clock;
    clock.start();
    // When each send began and when it had returned (ns): the kernel stamps
    // a datagram's arrival on loopback within its send, so the gap between
    // two arrivals is at most from the start of the one send to the end of
    // the next (this thread may be kept off the processor between reading
    // the clock and sending, on a busy machine).
    QList<qint64> sendStarts;
    QList<qint64> sendEnds;
    auto sendOne = [&] {
        Rtp p;
        p.sequence = ++seq;
        p.timestamp = uint32_t(seq) * 160u;
        p.ssrc = 77;
        p.payload = loudPayload();
        sendStarts.append(clock.nsecsElapsed());
        send(p);
        sendEnds.append(clock.nsecsElapsed());
    };
    // The largest gap the reader can have seen between arrivals in the last
    // two seconds, at least the 40 ms floor.
    auto largestRecentGap = [&] {
        qint64 largest = 40000000;
        for (int i = 1; i < sendStarts.size(); ++i) {
            if (sendEnds[i] >= sendStarts.last() - qint64(2000000000))
                largest = std::max(largest, sendEnds[i] - sendStarts[i - 1]);
        }
        return largest / 1e9;
    };
    auto sendEvenly = [&](int packets) {
        for (int i = 0; i < packets; ++i) {
            sendOne();
            QThread::msleep(20);
        }
        QVERIFY(waitWrites(uint64_t(seq) * 160u));
    };
    sendEvenly(5);
    QThread::msleep(280);
    sendOne();
    QTRY_VERIFY(reader->getDejitterTarget() >= 0.15);
    QVERIFY(reader->getDejitterTarget() < 0.5);
    QThread::msleep(800);
    sendOne();
    QTRY_COMPARE(reader->getDejitterTarget(), 0.5);
    QTRY_COMPARE(reader->getCurrentMinBufferUsecs(), uint32_t(500000));

    // Once the packets come evenly again for longer than the window, the
    // target is what the gaps since need, not what the burst did.
    sendEvenly(125);
    const double recent = largestRecentGap();
    QVERIFY2(reader->getDejitterTarget() <= recent + 0.005,
             qPrintable(QStringLiteral("target %1 s, largest recent gap %2 s")
                            .arg(reader->getDejitterTarget())
                            .arg(recent)));
    QVERIFY(reader->getDejitterTarget() >= 0.04);

    // The next call on the line starts from the floor, whatever gaps the
    // last one saw.
    QThread::msleep(300);
    sendOne();
    QTRY_VERIFY(reader->getDejitterTarget() >= 0.25);
    stopAlone(reader);
    QVERIFY(startAlone(reader));
    QCOMPARE(reader->getDejitterTarget(), 0.04);
    const uint64_t before = reader->ring()->getWriteCounter();
    sendStarts.clear();
    sendEnds.clear();
    for (int i = 0; i < 3; ++i) {
        sendOne();
        QThread::msleep(20);
    }
    QVERIFY(waitWrites(before + 3 * 160));
    QVERIFY2(reader->getDejitterTarget() <= largestRecentGap() + 0.005,
             qPrintable(QString::number(reader->getDejitterTarget())));
    stopAlone(reader);
}

void TestNetworkDevices::silenceDrainsTheJitterBuffer_data()
{
    QTest::addColumn<int>("bufferedBytes");
    QTest::addColumn<int>("silentKept");

    // The target is 40 ms: silence beyond it is dropped.
    QTest::newRow("100 ms buffered: silence dropped") << 800 << 0;
    QTest::newRow("50 ms buffered: silence cut to 10 ms") << 400 << 80;
    QTest::newRow("40 ms buffered: silence kept") << 320 << 160;
}

void TestNetworkDevices::silenceDrainsTheJitterBuffer()
{
    QFETCH(int, bufferedBytes);
    QFETCH(int, silentKept);

    QVERIFY(callWithSocket());
    SteppedReader reader(QStringLiteral("stepped receiver"));
    reader.setRtpSession(m_line->getRtpSession());
    CodecParams params = m_line->getCodecParams();
    QCOMPARE(reader.setCodec(CodecFactory::createCodec(params), params), 0);
    QVERIFY(startAlone(&reader));
    RawAudioRtpRBuf* ring = static_cast<RawAudioRtpRBuf*>(reader.ring());
    uint16_t seq = 0;
    uint32_t ts = 0;
    auto sendOne = [&](const QByteArray& payload) {
        Rtp p;
        p.sequence = ++seq;
        p.timestamp = ts;
        ts += uint32_t(payload.size());
        p.ssrc = 5;
        p.payload = payload;
        send(p);
        // The timestamp of its last sample (one byte is one sample).
        return ts - 1;
    };
    // Cycles until the ring ends with the sample of that timestamp: the
    // session hands the packets over in order.
    auto stepUntilWritten = [&](uint32_t timestamp) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < TestWaits::kEventMs) {
            const uint64_t written = ring->getWriteCounter();
            if (written > 0 && ring->originOf(written - 1).rtpTimestamp == timestamp)
                return true;
            reader.step();
            QThread::usleep(200);
        }
        return false;
    };

    // All the buffered audio in one packet: one arrival, so no gap between
    // arrivals raises the target above its 40 ms, however late the packets
    // of a busy machine are read.
    QVERIFY(stepUntilWritten(sendOne(loudPayload(bufferedBytes))));
    // A cycle without a packet: the buffer control measures what is
    // buffered, the excess the next silent packet is cut by.
    reader.step();
    QCOMPARE(reader.getCurrentMinBufferUsecs(), uint32_t(40000));
    QCOMPARE(ring->getWriteCounter(), uint64_t(bufferedBytes));

    // A mu-law 0xff is a zero sample. The loud packet after it shows the
    // silent one was taken, whatever it left in the ring.
    sendOne(QByteArray(160, char(0xff)));
    QVERIFY(stepUntilWritten(sendOne(loudPayload())));
    QCOMPARE(ring->getWriteCounter(), uint64_t(bufferedBytes + silentKept + 160));
    stopAlone(&reader);
}

void TestNetworkDevices::senderQuietDuringVadSilence()
{
    QVERIFY(callWithSocket());
    NetworkWriterThread* writer = m_line->getNetworkWriter();
    QVERIFY(startAlone(writer));
    const QList<Rtp> before = captureAtLeast(3);
    QVERIFY(before.size() >= 3);

    // No input: silence, so with VAD nothing leaves, digits included.
    writer->enableVad(true);
    capture(40);
    QElapsedTimer quiet;
    quiet.start();
    m_line->sendDtmf('3');
    QVERIFY(capture(300).isEmpty());
    writer->enableVad(false);
    const qint64 quietMs = quiet.elapsed();
    const QList<Rtp> after = captureAtLeast(1);
    stopAlone(writer);

    QVERIFY(!after.isEmpty());
    // The clock ran on through the silence (a sender running late skips
    // cycles, so the bound is below the 300 ms of silence).
    const uint32_t jump = after.first().timestamp - before.last().timestamp;
    QVERIFY2(jump >= 200u * 8u, qPrintable(QString::number(jump)));
    QVERIFY2(jump <= uint32_t(quietMs + 400) * 8u, qPrintable(QString::number(jump)));
    QCOMPARE(after.first().payloadType, uint8_t(101));
    QCOMPARE(int(quint8(after.first().payload[0])), 3);
}

void TestNetworkDevices::devicesDisposedBeforeTheLine()
{
    // The engine's disposal of every live device may come before the lines
    // are deleted: the line then deletes nothing twice.
    QVERIFY(callWithSocket());
    QVERIFY(startAlone(m_line->getNetworkReader()));
    QVERIFY(startAlone(m_line->getNetworkWriter()));
    stopAlone(m_line->getNetworkReader());
    stopAlone(m_line->getNetworkWriter());
    delete m_line->getNetworkReader();
    delete m_line->getNetworkWriter();
    QVERIFY(!m_line->getNetworkReader());
    QVERIFY(!m_line->getNetworkWriter());
    m_line.reset();
}

QTEST_GUILESS_MAIN(TestNetworkDevices)
#include "tst_networkdevices.moc"
