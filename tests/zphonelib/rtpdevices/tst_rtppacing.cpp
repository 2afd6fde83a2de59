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

#include "media/internalaudioformat.h"
#include "media/mediaclock.h"
#include "media/networkwriterthread.h"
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

} // namespace

class TestRtpPacing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePacketPerPacketTime_data();
    void onePacketPerPacketTime();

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

QTEST_GUILESS_MAIN(TestRtpPacing)
#include "tst_rtppacing.moc"
