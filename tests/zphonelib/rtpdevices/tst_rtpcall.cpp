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
#include "moipline.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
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
    std::vector<int> playAndRecord(MoIpLine& a, MoIpLine& b, const std::vector<int>& signal);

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

std::vector<int> TestRtpCall::playAndRecord(MoIpLine& a, MoIpLine& b, const std::vector<int>& signal)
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
        while (!finished.load() && t.elapsed() < 30000)
            QThread::msleep(10);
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

    QTest::newRow("PCMU") << "0" << true << 0.0;
    QTest::newRow("PCMA") << "8" << true << 0.0;
    QTest::newRow("GSM") << "3" << false << 12.0;
    QTest::newRow("G726-32") << "94" << false << 25.0;
    QTest::newRow("speex") << "98" << false << 12.0;
}

void TestRtpCall::audioArrives()
{
    QFETCH(QString, payloadType);
    QFETCH(bool, exact);
    QFETCH(double, minSnrDb);

    MoIpLine a, b;
    QVERIFY(negotiate(a, b, payloadType));
    std::vector<int> signal = testSignal(8000);
    if (exact) {
        // Kept away from zero, so that the silence of the filling jitter
        // buffer is the only zero in the recording.
        for (int& s : signal)
            s = s / 2 + 8000;
    }
    const std::vector<int> got =
        exact ? withoutSilence(playAndRecord(a, b, signal), 1, 16) : withoutSilence(playAndRecord(a, b, signal), 80, 100);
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
    const std::vector<int> got = withoutSilence(playAndRecord(a, b, signal), 1, 16);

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
