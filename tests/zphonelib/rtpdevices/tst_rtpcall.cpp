// Two call lines on loopback, each with its real RTP devices: negotiation,
// audio from a WAV file into the far side's recording for every codec,
// RFC 2833 digits, and the same call through a faulty relay.
#include "rtpcallfixture.h"
#include "udprelay.h"

#include "codecs/codecfactory.h"
#include "media/filereaderthread.h"
#include "media/filewriterthread.h"
#include "media/internalaudioformat.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/timeticker.h"
#include "mediatimer/mediatimer.h"
#include "moipline.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <set>

using namespace RtpCallFixture;

namespace {

const char kLocalIp[] = "127.0.11.1";

quint32 localIp()
{
    return QHostAddress(QString::fromLatin1(kLocalIp)).toIPv4Address();
}

int volume(int s)
{
    return (s * 63) >> 6;
}

// What the devices do to a sample between the WAV file and the recording:
// the player's and the sender's volume, the codec, the receiver's and the
// recorder's volume.
std::vector<int> throughTheCall(const std::vector<int>& signal, AudioCodec* codec)
{
    std::vector<int> out;
    for (int s : signal) {
        int v = volume(volume(s));
        if (codec) {
            const int16_t pcm = int16_t(v);
            uint8_t coded[4] = {};
            int16_t decoded = 0;
            CodecFrameParams params{0, 1, 2};
            codec->encode(&pcm, coded, &params);
            codec->decode(&decoded, 2, coded, 1, &params);
            v = decoded;
        }
        out.push_back(volume(volume(v)));
    }
    return out;
}

// The machine's timer, except that every so often the media clock's sleep
// lasts much longer than asked: the clock, and with it every device thread
// of the call, is held up as on a busy machine. A hold-up is longer than two
// packet times, so the senders and the recorder start their schedule anew
// after it and never make up for it; the WAV player's end of file does not
// wait for them.
class HoldingUpTimer : public MediaTimer
{
public:
    uint32_t nowMs() override { return MediaTimer::system()->nowMs(); }
    void beginPeriod(uint32_t periodMs) override { MediaTimer::system()->beginPeriod(periodMs); }
    void endPeriod(uint32_t periodMs) override { MediaTimer::system()->endPeriod(periodMs); }
    void sleepMs(uint32_t ms) override
    {
        MediaTimer::system()->sleepMs(++m_sleeps % kSleepsBetween == 0 ? ms + kHoldUpMs : ms);
    }
    bool setTimeCriticalPriority() override { return MediaTimer::system()->setTimeCriticalPriority(); }

private:
    static const uint64_t kSleepsBetween = 30;
    static const uint32_t kHoldUpMs = 60;
    // The clock thread's alone.
    uint64_t m_sleeps = 0;
};

} // namespace

class TestRtpCall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void negotiatedCodec_data();
    void negotiatedCodec();
    void audioArrives_data();
    void audioArrives();
    void dtmfStartsAndStopsOnce_data();
    void dtmfStartsAndStopsOnce();
    void relayFaultsKeepAudioAndCountLoss();

private:
    // Offer from a (restricted to the payload types), answer from b; with a
    // relay each side sends to the relay.
    bool negotiate(MoIpLine& a, MoIpLine& b, const QString& payloadTypes, const QString& offerExtra = QString(),
                   UdpRelay* relay = nullptr);
    // Plays the signal from a's sender into a recording of b's receiver and
    // ends the call once the player has read its whole file and the
    // recording so far is what `recorded` wants: the player's end comes
    // when the file is in its ring, before the sender has sent it all and
    // the far side has recorded it, and a busy machine delays those two by
    // as long as it holds them up. The recording goes on meanwhile, with
    // the silence the sender sends after the file.
    std::vector<int> playAndRecord(MoIpLine& a, MoIpLine& b, const std::vector<int>& signal,
                                   const std::function<bool(const std::vector<int>&)>& recorded);
    // The media clock runs on this timer (null: the machine's).
    void runClockOn(MediaTimer* timer);

    QTemporaryDir m_dir;
    std::unique_ptr<TimeTicker> m_ticker;
};

void TestRtpCall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(useLocalAddress(m_dir, QString::fromLatin1(kLocalIp)));
    InternalAudioFormat::set(8000.0, 2, 1);
    m_ticker.reset(new TimeTicker(1));
    m_ticker->start();
}

void TestRtpCall::runClockOn(MediaTimer* timer)
{
    m_ticker->stop();
    m_ticker->wait();
    m_ticker.reset(new TimeTicker(1, timer));
    m_ticker->start();
}

void TestRtpCall::cleanupTestCase()
{
    m_ticker->stop();
    m_ticker->wait();
}

bool TestRtpCall::negotiate(MoIpLine& a, MoIpLine& b, const QString& payloadTypes, const QString& offerExtra,
                            UdpRelay* relay)
{
    if (a.createRtpSession(0) != 0)
        return false;
    QString offer = restrictOffer(a.buildLocalSdp(0), payloadTypes) + offerExtra;
    if (relay)
        offer = replacePort(offer, relay->portFacingB());
    // As the engine answers: the offer is kept, the session made, then the
    // codec asked for, which negotiates.
    if (b.setIncomingSdp(offer.toUtf8().constData()) != 0 || b.createRtpSession(0) != 0
        || b.getCodecParams().clockRate <= 0)
        return false;
    QString answer = b.getNegotiatedSdp();
    if (relay) {
        answer = replacePort(answer, relay->portFacingA());
        relay->setEndpoints(localIp(), a.getLocalPort(), localIp(), b.getLocalPort());
    }
    if (a.setIncomingSdp(answer.toUtf8().constData()) != 0)
        return false;
    return a.startRtpFlow() == 0 && b.startRtpFlow() == 0 && bindLineCodec(a) && bindLineCodec(b);
}

std::vector<int> TestRtpCall::playAndRecord(MoIpLine& a, MoIpLine& b, const std::vector<int>& signal,
                                            const std::function<bool(const std::vector<int>&)>& recorded)
{
    static int round = 0;
    ++round;
    const QString wav = writeFile(m_dir, QStringLiteral("in%1.wav").arg(round), wav16(signal));
    const QString recording = m_dir.filePath(QStringLiteral("out%1.wav").arg(round));
    {
        FileWriterThread recorder(recording);
        FileReaderThread player(wav);
        std::atomic<bool> finished{false};
        connect(&player, &FileReaderThread::fileReadingFinished, &player, [&finished] { finished = true; },
                Qt::DirectConnection);
        if (!connectDevices(b.getNetworkReader(), &recorder) || !connectDevices(&player, a.getNetworkWriter()))
            return {};
        QElapsedTimer t;
        t.start();
        while (!(finished.load() && recorded(samplesRecordedSoFar(recording))) && t.elapsed() < TestWaits::kEventMs)
            QThread::msleep(20);
        disconnectDevices(&player, a.getNetworkWriter());
        disconnectDevices(b.getNetworkReader(), &recorder);
    }
    return recordedSamples(recording);
}

void TestRtpCall::negotiatedCodec_data()
{
    QTest::addColumn<QString>("payloadTypes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("payloadType");

    QTest::newRow("PCMU") << "0" << "PCMU" << 8000 << 0;
    QTest::newRow("PCMA") << "8" << "PCMA" << 8000 << 8;
    QTest::newRow("GSM") << "3" << "GSM" << 8000 << 3;
    QTest::newRow("G726-32") << "94" << "G726-32" << 8000 << 94;
    QTest::newRow("speex wideband") << "99" << "speex" << 16000 << 99;
    QTest::newRow("peer's first of several") << "3 8 0" << "GSM" << 8000 << 3;
}

void TestRtpCall::negotiatedCodec()
{
    QFETCH(QString, payloadTypes);
    QFETCH(QString, codec);
    QFETCH(int, rate);
    QFETCH(int, payloadType);

    MoIpLine a, b;
    QVERIFY(negotiate(a, b, payloadTypes));
    for (MoIpLine* line : {&a, &b}) {
        const CodecParams params = line->getCodecParams();
        QCOMPARE(params.codecName.toUpper(), codec.toUpper());
        QCOMPARE(params.clockRate, rate);
        QCOMPARE(params.payloadType, payloadType);
        QCOMPARE(line->getNetworkWriter()->getPayloadType(), uint8_t(payloadType));
        QCOMPARE(line->getNetworkWriter()->getSamplesPerPacket(), uint32_t(rate / 1000 * 20));
    }
    QCOMPARE(a.getRemotePort(), uint32_t(b.getLocalPort()));
    QCOMPARE(b.getRemotePort(), uint32_t(a.getLocalPort()));
    QCOMPARE(a.getRemoteAddress(), QString::fromLatin1(kLocalIp));
}

void TestRtpCall::audioArrives_data()
{
    QTest::addColumn<QString>("payloadType");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<double>("minSnrDb");
    QTest::addColumn<bool>("heldUp");

    QTest::newRow("PCMU") << "0" << true << 0.0 << false;
    QTest::newRow("PCMA") << "8" << true << 0.0 << false;
    QTest::newRow("GSM") << "3" << false << 12.0 << false;
    QTest::newRow("G726-32") << "94" << false << 25.0 << false;
    QTest::newRow("speex") << "98" << false << 12.0 << false;
    // The media threads held up again and again, as on a busy machine:
    // every sample still arrives, later.
    QTest::newRow("PCMU, media threads held up") << "0" << true << 0.0 << true;
}

void TestRtpCall::audioArrives()
{
    QFETCH(QString, payloadType);
    QFETCH(bool, exact);
    QFETCH(double, minSnrDb);
    QFETCH(bool, heldUp);

    HoldingUpTimer holdingUp;
    if (heldUp)
        runClockOn(&holdingUp);
    // The suite's clock comes back however the row ends, before the timer
    // goes.
    const std::unique_ptr<TestRtpCall, std::function<void(TestRtpCall*)>> clockBack(
        heldUp ? this : nullptr, [](TestRtpCall* test) { test->runClockOn(nullptr); });

    MoIpLine a, b;
    QVERIFY(negotiate(a, b, payloadType));
    std::vector<int> signal = testSignal(8000);
    if (exact) {
        // Kept away from zero, so that the silence of the filling jitter
        // buffer is the only zero in the recording.
        for (int& s : signal)
            s = s / 2 + 8000;
    }
    const auto heard = [exact](const std::vector<int>& recording) {
        return exact ? withoutSilence(recording, 1, 16) : withoutSilence(recording, 80, 100);
    };
    // Every sample the exact codecs carry; of the compressing ones, as much
    // as is asked for below.
    const size_t wanted = exact ? signal.size() : signal.size() * 9 / 10;
    const auto allHeard = [&](const std::vector<int>& recording) { return heard(recording).size() >= wanted; };
    const std::vector<int> got = heard(playAndRecord(a, b, signal, allHeard));
    QVERIFY2(got.size() >= signal.size() * 9 / 10, qPrintable(QString::number(got.size())));

    if (exact) {
        std::unique_ptr<AudioCodec> codec(CodecFactory::newCodecForPayloadType(payloadType.toInt()));
        const std::vector<int> expected = throughTheCall(signal, codec.get());
        QCOMPARE(got.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(got[i], expected[i]);
    } else {
        const std::vector<int> expected = throughTheCall(signal, nullptr);
        // The codecs' own delay is at most a few frames.
        const double snr = medianBlockSnrDb(expected, got, 800);
        qInfo("SNR through the call: %.1f dB", snr);
        QVERIFY2(snr >= minSnrDb, qPrintable(QStringLiteral("SNR %1 dB").arg(snr)));
    }
    QCOMPARE(b.getCallPacketLoss(), 0.0f);
}

void TestRtpCall::dtmfStartsAndStopsOnce_data()
{
    QTest::addColumn<char>("digit");
    QTest::addColumn<QString>("ptime");
    QTest::addColumn<int>("duration");

    QTest::newRow("5 at 20 ms") << '5' << "" << 1920;
    QTest::newRow("# at 20 ms") << '#' << "" << 4960;
    QTest::newRow("5 at 30 ms") << '5' << "a=ptime:30\r\n" << 1920;
    QTest::newRow("A at 30 ms") << 'A' << "a=ptime:30\r\n" << 1920;
}

void TestRtpCall::dtmfStartsAndStopsOnce()
{
    QFETCH(char, digit);
    QFETCH(QString, ptime);
    QFETCH(int, duration);

    MoIpLine a, b;
    a.setLineId(3);
    QVERIFY(negotiate(a, b, QStringLiteral("0"), ptime));
    QSignalSpy started(&a, &MoIpLine::sigDtmfStarted);
    QSignalSpy stopped(&a, &MoIpLine::sigDtmfStopped);
    QVERIFY(startAlone(a.getNetworkReader()));
    QVERIFY(startAlone(b.getNetworkWriter()));
    b.sendDtmf(digit);
    QTRY_COMPARE(stopped.count(), 1);
    // The repeated end packets and the audio after them add nothing.
    QTest::qWait(300);
    QCOMPARE(started.count(), 1);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(started.at(0).at(0).toInt(), 3);
    QCOMPARE(started.at(0).at(1).value<char>(), digit);
    QCOMPARE(stopped.at(0).at(1).value<char>(), digit);
    QCOMPARE(stopped.at(0).at(2).toInt(), duration);
    stopAlone(b.getNetworkWriter());
    stopAlone(a.getNetworkReader());
}

void TestRtpCall::relayFaultsKeepAudioAndCountLoss()
{
    UdpRelay::Faults faults;
    faults.drop = 0.12;
    faults.duplicate = 0.03;
    faults.reorder = 0.05;
    faults.delay = 0.05;
    faults.delayMs = 70;
    faults.seed = 20261214;
    UdpRelay relay(localIp(), faults);
    QVERIFY(relay.ok());

    MoIpLine a, b;
    QVERIFY(negotiate(a, b, QStringLiteral("8"), QString(), &relay));
    std::vector<int> signal = testSignal(16000);
    for (int& s : signal)
        s = s / 2 + 8000;
    // Of the blocks sent, as many as are asked for below.
    const size_t wanted = signal.size() * 7 / 10;
    const auto enoughHeard = [wanted](const std::vector<int>& recording) {
        return withoutSilence(recording, 1, 16).size() >= wanted;
    };
    const std::vector<int> got = withoutSilence(playAndRecord(a, b, signal, enoughHeard), 1, 16);

    // Every 20 ms block that arrived is one the sender sent, whole.
    std::unique_ptr<AudioCodec> codec(CodecFactory::newCodecForPayloadType(8));
    const std::vector<int> expected = throughTheCall(signal, codec.get());
    std::set<std::vector<int>> sent;
    for (size_t i = 0; i + 160 <= expected.size(); i += 160)
        sent.insert(std::vector<int>(expected.begin() + long(i), expected.begin() + long(i + 160)));
    QCOMPARE(got.size() % 160, size_t(0));
    std::set<std::vector<int>> arrived;
    for (size_t i = 0; i + 160 <= got.size(); i += 160) {
        std::vector<int> block(got.begin() + long(i), got.begin() + long(i + 160));
        QVERIFY2(sent.count(block) == 1, qPrintable(QStringLiteral("block at %1").arg(i)));
        arrived.insert(block);
    }
    QVERIFY2(arrived.size() >= sent.size() * 7 / 10, qPrintable(QString::number(arrived.size())));
    QVERIFY(relay.counts().dropped.load() > 0);
    QVERIFY(relay.counts().duplicated.load() > 0);
    // The receiver counts what the relay dropped net of its duplicates.
    const float loss = b.getCallPacketLoss();
    QVERIFY2(loss > 2.0f && loss < 25.0f, qPrintable(QString::number(double(loss))));
}

QTEST_GUILESS_MAIN(TestRtpCall)
#include "tst_rtpcall.moc"
