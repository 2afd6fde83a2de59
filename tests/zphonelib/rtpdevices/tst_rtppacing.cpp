// The pace of a call line's sender for every packet time the engine takes:
// one packet for each packet time of media, also when the sender's thread
// wakes late. The test is the media clock (no clock thread runs in this
// program), ticking on demand as the engine's clock can: it waits until the
// sender waits for its next packet time, checks that this is one packet
// time after the last, and publishes that time plus a delay. What it counts
// does not depend on how busy the machine is: at each step the far end's
// socket must get exactly one packet, its timestamp one packet's samples
// after the last.
#include "rtpcallfixture.h"
#include "rtpsink.h"

#include "codecs/dummy_codec.h"
#include "media/internalaudioformat.h"
#include "media/mediaclock.h"
#include "media/networkwriterthread.h"
#include "media/rawaudiorbuf.h"
#include "media/virtualinputdevice.h"
#include "moipline.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <memory>

using namespace RtpCallFixture;

namespace {

const char kLocalIp[] = "127.0.14.1";
const char kPeerIp[] = "127.0.14.2";
// Anything that crosses a socket and a thread gets this long.
const int kWaitMs = 30000;
const uint32_t kNoWait = 1000000;

// The media time the sender waits for next; 0 when it waits for none
// within kWaitMs.
uint32_t nextWantedTime(MediaClock& clock)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        const uint32_t now = uint32_t(clock.now());
        const uint32_t wanted = clock.msUntilWanted(now, kNoWait);
        if (wanted < kNoWait)
            return now + wanted;
        QThread::msleep(1);
    }
    return 0;
}

// The media time the sender waits for next, once it is later than after.
uint32_t nextWantedAfter(MediaClock& clock, uint32_t after)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs) {
        const uint32_t wanted = nextWantedTime(clock);
        if (int32_t(wanted - after) > 0)
            return wanted;
        QThread::msleep(1);
    }
    return 0;
}

// The microphone of the call (or a file's player), without a thread: the
// test fills its ring as the capture device would.
class FilledInput : public VirtualInputDevice
{
public:
    explicit FilledInput(bool realTime)
        : VirtualInputDevice(QStringLiteral("microphone"))
        , m_realTime(realTime)
    {
        m_ring = new RawAudioRBuf(8000.0, 2, 1, 2000);
        setCodec(QSharedPointer<AudioCodec>(new Dummy_Codec(8000, 2, 1)), nullptr, 0);
    }
    void read() override {}
    bool isRealTimeSource() const override { return m_realTime; }
    // Packets of 20 ms of a loud constant level.
    void record(int packets)
    {
        const QByteArray packet(320, '\x30');
        for (int i = 0; i < packets; ++i)
            QCOMPARE(m_ring->append(packet.constData(), 20000), 0);
    }
    // ms milliseconds of the same level, as a card records them.
    void recordMs(uint32_t ms)
    {
        const QByteArray audio(int(ms) * 16, '\x30');
        if (ms > 0)
            QCOMPARE(m_ring->append(audio.constData(), ms * 1000u), 0);
    }

protected:
    void processPacket() override {}
    int openDevice() override { return 0; }
    int closeDevice() override { return 0; }
    void fillRing(bool) override {}

private:
    bool m_realTime;
};

} // namespace

class TestRtpPacing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePacketPerPacketTime_data();
    void onePacketPerPacketTime();
    void heldUpSenderPassesOverTheHoldUp_data();
    void heldUpSenderPassesOverTheHoldUp();
    void heldUpSenderKeepsNoDelay_data();
    void heldUpSenderKeepsNoDelay();

private:
    QTemporaryDir m_dir;
};

void TestRtpPacing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(useLocalAddress(m_dir, QString::fromLatin1(kLocalIp)));
    InternalAudioFormat::set(8000.0, 2, 1);
}

void TestRtpPacing::onePacketPerPacketTime_data()
{
    QTest::addColumn<int>("packetMs");
    QTest::addColumn<QList<int>>("lateMs");
    // How late the sender's thread is woken at each step, within one
    // packet time: the schedule stays where it was.
    for (const int packetMs : {10, 20, 30, 40, 60}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 ms on time").arg(packetMs))) << packetMs
                                                                                  << QList<int>{0, 0, 0, 0, 0, 0};
        QTest::newRow(qPrintable(QStringLiteral("%1 ms woken late").arg(packetMs)))
            << packetMs << QList<int>{1, 0, 2, packetMs / 2, packetMs - 1, 0, 3, 1};
    }
}

void TestRtpPacing::onePacketPerPacketTime()
{
    QFETCH(int, packetMs);
    QFETCH(QList<int>, lateMs);

    MediaClock& clock = MediaClock::instance();
    const uint32_t start = uint32_t(clock.now()) + 1000;
    clock.publish(start);

    RtpSink peer(QHostAddress(QString::fromLatin1(kPeerIp)), 0);
    QVERIFY(peer.isBound());
    MoIpLine line;
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\n"
                                         "a=rtpmap:101 telephone-event/8000\r\na=ptime:%3\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(peer.port())
                              .arg(packetMs);
    QCOMPARE(line.setIncomingSdp(offer.toUtf8().constData()), 0);
    QCOMPARE(line.createRtpSession(0), 0);
    QCOMPARE(line.getCodecParams().ptime, packetMs);
    QCOMPARE(line.startRtpFlow(), 0);
    QVERIFY(bindLineCodec(line));
    NetworkWriterThread* writer = line.getNetworkWriter();
    QCOMPARE(writer->getPacketTime(), uint32_t(packetMs) * 1000u);
    QVERIFY(startAlone(writer));

    const uint32_t samplesPerPacket = uint32_t(packetMs) * 8u;
    for (int step = 1; step <= lateMs.size(); ++step) {
        const uint32_t due = start + uint32_t(step * packetMs);
        QCOMPARE(nextWantedTime(clock), due);
        clock.publish(due + uint32_t(lateMs.at(step - 1)));
        QVERIFY2(peer.waitForCount(step, kWaitMs),
                 qPrintable(QStringLiteral("no packet for step %1 (%2 ms late)").arg(step).arg(lateMs.at(step - 1))));
        // One packet a step: a second one of an earlier step would be here
        // by now, having left before this step's.
        QCOMPARE(peer.count(), step);
        const RtpWire::Packet& packet = peer.arrivals().last().packet;
        QCOMPARE(packet.payloadType, uint8_t(8));
        QCOMPARE(packet.payload.size(), int(samplesPerPacket));
        if (step > 1)
            QCOMPARE(packet.timestamp - peer.arrivals().at(step - 2).packet.timestamp, samplesPerPacket);
    }
    // The line's end stops the sender's thread, which needs no tick to
    // leave (stopping its stream would wait for the next one).
}

void TestRtpPacing::heldUpSenderPassesOverTheHoldUp_data()
{
    // How long the sender's thread is held up, in packet times of 20 ms,
    // after how many packets of a telephone event (-1: no event), and
    // whether the input records in real time (a sound card) or makes its
    // audio on the media clock (a file's player, held up as well).
    QTest::addColumn<int>("heldUpPackets");
    QTest::addColumn<int>("eventPacketsBefore");
    QTest::addColumn<bool>("realTime");
    QTest::newRow("held up 200 ms") << 10 << -1 << true;
    QTest::newRow("held up 60 ms") << 3 << -1 << true;
    QTest::newRow("held up 1 s") << 50 << -1 << true;
    QTest::newRow("held up 200 ms in a telephone event") << 10 << 3 << true;
    QTest::newRow("held up 200 ms at a telephone event's last packet") << 10 << 12 << true;
    QTest::newRow("held up 200 ms, a file's player") << 10 << -1 << false;
}

// A sender held up while the microphone goes on recording: what piled up in
// the microphone's ring meanwhile is passed over, not sent late, and the
// timestamps follow the media time across the hold-up; a telephone event
// under way keeps its timestamp to its end, and the audio after it takes
// the jump. The audio of an input that makes it on the media clock is all
// sent.
void TestRtpPacing::heldUpSenderPassesOverTheHoldUp()
{
    QFETCH(int, heldUpPackets);
    QFETCH(int, eventPacketsBefore);
    QFETCH(bool, realTime);
    const uint32_t packetMs = 20;
    const uint32_t samplesPerPacket = 160;

    MediaClock& clock = MediaClock::instance();
    const uint32_t start = uint32_t(clock.now()) + 1000;
    clock.publish(start);

    RtpSink peer(QHostAddress(QString::fromLatin1(kPeerIp)), 0);
    QVERIFY(peer.isBound());
    // Outlives the line, whose end stops the sender reading it.
    FilledInput microphone(realTime);
    MoIpLine line;
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\n"
                                         "a=rtpmap:101 telephone-event/8000\r\na=ptime:%3\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(peer.port())
                              .arg(packetMs);
    QCOMPARE(line.setIncomingSdp(offer.toUtf8().constData()), 0);
    QCOMPARE(line.createRtpSession(0), 0);
    // The negotiation's result gives the sender its peer.
    QCOMPARE(line.getCodecParams().ptime, int(packetMs));
    QCOMPARE(line.startRtpFlow(), 0);
    QVERIFY(bindLineCodec(line));
    NetworkWriterThread* writer = line.getNetworkWriter();
    QCOMPARE(writer->registerVid(&microphone), 0);
    writer->CDOPPending.store(true);
    QVERIFY(startAlone(writer));

    // The media time of each packet sent.
    QList<uint32_t> sentAt;
    uint32_t now = start;
    auto stepOnTime = [&] {
        const uint32_t due = nextWantedAfter(clock, now);
        QVERIFY(due != 0);
        microphone.record(1);
        clock.publish(due);
        now = due;
        QVERIFY2(peer.waitForCount(sentAt.size() + 1, kWaitMs), qPrintable(QStringLiteral("no packet at %1").arg(due)));
        sentAt.append(due);
    };
    for (int i = 0; i < 3; ++i)
        stepOnTime();
    if (eventPacketsBefore >= 0) {
        line.sendDtmf('5');
        for (int i = 0; i < eventPacketsBefore; ++i)
            stepOnTime();
    }

    // Held up: the sender wakes heldUpPackets packet times after its due
    // time, with the microphone's audio of that time in the ring.
    const uint32_t due = nextWantedAfter(clock, now);
    QVERIFY(due != 0);
    microphone.record(heldUpPackets);
    now = due + uint32_t(heldUpPackets) * packetMs;
    clock.publish(now);
    QVERIFY(nextWantedAfter(clock, now) != 0);
    // What piled up of a sound card went, but for the packet sent next; a
    // file's audio is all still to send.
    QCOMPARE(microphone.ring()->getBufferedUs(), uint64_t(realTime ? 20000 : heldUpPackets * 20000));
    QCOMPARE(peer.count(), sentAt.size());

    // On until the event is over and two audio packets are out.
    auto audioPacketsAtEnd = [&] {
        int audio = 0;
        for (int i = peer.count() - 1; i >= 0 && peer.arrivals().at(i).packet.payloadType == 8; --i)
            ++audio;
        return audio;
    };
    while (audioPacketsAtEnd() < 2 && sentAt.size() < 40)
        stepOnTime();
    QVERIFY(audioPacketsAtEnd() >= 2);

    const QList<RtpSink::Arrival>& wire = peer.arrivals();
    // Audio keeps the media time: its timestamp steps by the media time
    // between packets, over the hold-up too.
    int eventStart = -1;
    for (int i = 0; i < wire.size(); ++i) {
        const RtpWire::Packet& p = wire.at(i).packet;
        if (p.payloadType == 101) {
            if (eventStart < 0)
                eventStart = i;
            QCOMPARE(p.timestamp, wire.at(eventStart).packet.timestamp);
            continue;
        }
        if (i == 0)
            continue;
        const int anchor = eventStart >= 0 && i > eventStart ? eventStart : 0;
        QCOMPARE(p.timestamp - wire.at(anchor).packet.timestamp,
                 (sentAt.at(i) - sentAt.at(anchor)) / packetMs * samplesPerPacket);
    }
    QCOMPARE(eventStart >= 0, eventPacketsBefore >= 0);
    if (eventStart >= 0)
        QCOMPARE(wire.at(eventStart).packet.timestamp, wire.at(eventStart - 1).packet.timestamp + samplesPerPacket);
}

void TestRtpPacing::heldUpSenderKeepsNoDelay_data()
{
    // Packet time, and how late the sender's thread wakes at each of its
    // hold-ups, in ms: mostly not a whole number of packet times, a few
    // within the packet time it keeps its schedule through.
    QTest::addColumn<int>("packetMs");
    QTest::addColumn<QList<int>>("lateMs");
    const QList<int> busy{47, 33, 65, 29, 51, 70, 25, 58, 41, 63, 37, 55, 31, 69, 44, 27};
    QTest::newRow("20 ms packets, a busy machine") << 20 << busy;
    QTest::newRow("10 ms packets, a busy machine") << 10 << busy;
    QTest::newRow("40 ms packets, a busy machine") << 40 << busy;
    QTest::newRow("20 ms packets, long hold-ups") << 20 << QList<int>{1013, 250, 333, 517};
}

// A sender held up again and again while the microphone goes on recording,
// for times that are not whole packet times: once the sender is back on
// time, its packets carry the microphone's audio as soon after it was
// recorded as before the hold-ups (the audio left unread when a packet goes
// is what it was), and their timestamps follow the media time of the
// packets' instants. A hold-up costs audio, never lasting delay.
void TestRtpPacing::heldUpSenderKeepsNoDelay()
{
    QFETCH(int, packetMs);
    QFETCH(QList<int>, lateMs);
    const uint32_t packetUs = uint32_t(packetMs) * 1000u;

    MediaClock& clock = MediaClock::instance();
    const uint32_t start = uint32_t(clock.now()) + 1000;
    clock.publish(start);

    RtpSink peer(QHostAddress(QString::fromLatin1(kPeerIp)), 0);
    QVERIFY(peer.isBound());
    FilledInput microphone(true);
    MoIpLine line;
    const QString offer = QStringLiteral("v=0\r\no=- 1 1 IN IP4 %1\r\ns=-\r\nc=IN IP4 %1\r\nt=0 0\r\n"
                                         "m=audio %2 RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\n"
                                         "a=rtpmap:101 telephone-event/8000\r\na=ptime:%3\r\n")
                              .arg(QString::fromLatin1(kPeerIp))
                              .arg(peer.port())
                              .arg(packetMs);
    QCOMPARE(line.setIncomingSdp(offer.toUtf8().constData()), 0);
    QCOMPARE(line.createRtpSession(0), 0);
    QCOMPARE(line.getCodecParams().ptime, packetMs);
    QCOMPARE(line.startRtpFlow(), 0);
    QVERIFY(bindLineCodec(line));
    NetworkWriterThread* writer = line.getNetworkWriter();
    QCOMPARE(writer->getPacketTime(), packetUs);
    QCOMPARE(writer->registerVid(&microphone), 0);
    writer->CDOPPending.store(true);
    QVERIFY(startAlone(writer));

    // The microphone records as media time goes, a packet ahead of the
    // sender (the capture device's preload): right after each packet on
    // time a packet's audio is left unread, the usual delay.
    uint32_t recordedUntil = start;
    microphone.recordMs(uint32_t(packetMs));
    auto recordUntil = [&](uint32_t t) {
        microphone.recordMs(t - recordedUntil);
        recordedUntil = t;
    };
    QList<uint32_t> sentAt;
    uint32_t now = start;
    auto stepOnTime = [&] {
        const uint32_t due = nextWantedAfter(clock, now);
        QVERIFY(due != 0);
        recordUntil(due);
        clock.publish(due);
        now = due;
        QVERIFY2(peer.waitForCount(sentAt.size() + 1, kWaitMs), qPrintable(QStringLiteral("no packet at %1").arg(due)));
        sentAt.append(due);
        QCOMPARE(microphone.ring()->getBufferedUs(), uint64_t(packetUs));
    };
    for (int i = 0; i < 3; ++i) {
        stepOnTime();
        if (QTest::currentTestFailed())
            return;
    }
    for (const int late : lateMs) {
        const uint32_t due = nextWantedAfter(clock, now);
        QVERIFY(due != 0);
        now = due + uint32_t(late);
        recordUntil(now);
        clock.publish(now);
        // A wake within its packet time still sends the packet due.
        if (late < packetMs) {
            QVERIFY(peer.waitForCount(sentAt.size() + 1, kWaitMs));
            sentAt.append(now);
        }
        QVERIFY(nextWantedAfter(clock, now) != 0);
        // Back on time, as the machine is between its hold-ups.
        for (int i = 0; i < 2; ++i) {
            stepOnTime();
            if (QTest::currentTestFailed())
                return;
        }
    }
    QCOMPARE(peer.count(), sentAt.size());
    // The packets on time left the microphone's audio a packet behind (see
    // stepOnTime), as before the hold-ups; their timestamps count the media
    // time between them, hold-ups and all.
    const QList<RtpSink::Arrival>& wire = peer.arrivals();
    for (int i = 1; i < wire.size(); ++i) {
        QCOMPARE(wire.at(i).packet.payloadType, uint8_t(8));
        if (sentAt.at(i) % uint32_t(packetMs) != start % uint32_t(packetMs))
            continue;
        int before = i - 1;
        while (sentAt.at(before) % uint32_t(packetMs) != start % uint32_t(packetMs))
            --before;
        QCOMPARE(wire.at(i).packet.timestamp - wire.at(before).packet.timestamp,
                 (sentAt.at(i) - sentAt.at(before)) * 8u);
    }
}

QTEST_GUILESS_MAIN(TestRtpPacing)
#include "tst_rtppacing.moc"
