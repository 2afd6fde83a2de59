// A call line against a real SIP peer: SIPp answers our INVITE (sent from the
// test over UDP, with the line's own SDP) with G.711 mu-law and streams coded
// audio as RTP; the line's receiver records it into a WAV file, while its
// sender streams a WAV file to SIPp.
#include "rtpcallfixture.h"
#include "sippeers.h"

#include "codecs/codecfactory.h"
#include "media/filereaderthread.h"
#include "media/filewriterthread.h"
#include "media/internalaudioformat.h"
#include "media/networkreaderthread.h"
#include "media/networkwriterthread.h"
#include "media/timeticker.h"
#include "moipline.h"
#include "rtpsession.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QTest>

#include <memory>

using namespace RtpCallFixture;

namespace {

const char kLineIp[] = "127.0.14.1";
const char kSippIp[] = "127.0.14.2";
const int kSippPort = 5072;

// Scales by 63/64 and rounds down, since the shift drops the fraction: 8000 gives 504000 >> 6 =
// 7875.
int volume(int s)
{
    return (s * 63) >> 6;
}

// The SIP side of the test: one UDP socket sending requests and reading the
// answers.
class SipUac
{
public:
    // Port 0 lets the system pick a free port. This must come before send(), which writes the
    // bound port into Via and Contact so that the answers come back to this socket.
    bool open()
    {
        return m_socket.bind(QHostAddress(QString::fromLatin1(kLineIp)), 0);
    }

    // The fixed Call-ID and From tag tie all requests to one call. toTag is empty for the INVITE;
    // ACK and BYE must carry the tag taken from the answer, or they would not match the peer's
    // dialog.
    void send(const QByteArray& method, int cseq, const QByteArray& toTag, const QByteArray& body)
    {
        const QByteArray port = QByteArray::number(m_socket.localPort());
        const QByteArray uri = QByteArray("sip:service@") + kSippIp + ":" + QByteArray::number(kSippPort);
        QByteArray m = method + " " + uri + " SIP/2.0\r\n";
        // Method and number together keep the branch unique: the ACK shares CSeq 1 with the INVITE
        // but, after a 200, is a transaction of its own.
        m += "Via: SIP/2.0/UDP " + QByteArray(kLineIp) + ":" + port + ";branch=z9hG4bK-rtp-" + method + "-"
            + QByteArray::number(cseq) + "\r\n";
        m += "From: <sip:line@" + QByteArray(kLineIp) + ">;tag=rtpline\r\n";
        m += "To: <" + uri + ">" + (toTag.isEmpty() ? QByteArray() : ";tag=" + toTag) + "\r\n";
        m += "Call-ID: rtp-peer-call@" + QByteArray(kLineIp) + "\r\n";
        m += "CSeq: " + QByteArray::number(cseq) + " " + method + "\r\n";
        m += "Contact: <sip:line@" + QByteArray(kLineIp) + ":" + port + ">\r\n";
        m += "Max-Forwards: 70\r\n";
        if (!body.isEmpty())
            m += "Content-Type: application/sdp\r\n";
        m += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        m_socket.writeDatagram(m, QHostAddress(QString::fromLatin1(kSippIp)), quint16(kSippPort));
    }

    // The next final answer; its body and the To tag.
    bool finalAnswer(int& status, QByteArray& body, QByteArray& toTag, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // Waiting in slices of 50 ms gets the loop back to its deadline check, so a silent
            // peer holds it at most about one slice past timeoutMs.
            if (!m_socket.hasPendingDatagrams() && !m_socket.waitForReadyRead(50))
                continue;
            QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
            m_socket.readDatagram(datagram.data(), datagram.size());
            if (!datagram.startsWith("SIP/2.0 "))
                continue;
            // The prefix "SIP/2.0 " is 8 characters long, so the three digits after it are the
            // status code. Provisional answers such as 100 or 180 are passed over.
            status = datagram.mid(8, 3).toInt();
            if (status < 200)
                continue;
            const int split = datagram.indexOf("\r\n\r\n");
            body = split >= 0 ? datagram.mid(split + 4) : QByteArray();
            const int to = datagram.indexOf("\r\nTo:");
            const int tag = datagram.indexOf(";tag=", to);
            // The search starts past the CRLF that begins the match at to; otherwise it would find
            // that one and the line would seem empty.
            const int end = datagram.indexOf("\r\n", to + 2);
            // A tag beyond the end of the To line belongs to another header, such as From, and
            // counts as none. The 5 is the length of ";tag=".
            toTag = (tag > 0 && tag < end) ? datagram.mid(tag + 5, end - tag - 5).trimmed() : QByteArray();
            return true;
        }
        return false;
    }

private:
    QUdpSocket m_socket;
};

} // namespace

class TestRtpPeer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sippStreamArrivesInTheRecording();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TimeTicker> m_ticker;
};

void TestRtpPeer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(useLocalAddress(m_dir, QString::fromLatin1(kLineIp)));
    InternalAudioFormat::set(8000.0, 2, 1);
    m_ticker.reset(new TimeTicker(1));
    m_ticker->start();
}

void TestRtpPeer::cleanupTestCase()
{
    // The thread is asked to stop and then waited for, so it no longer runs when m_ticker deletes
    // its object.
    m_ticker->stop();
    m_ticker->wait();
}

// The expected recording is worked out here sample by sample, through the same codec and volume
// steps, so the file can be compared exactly rather than within a tolerance.
void TestRtpPeer::sippStreamArrivesInTheRecording()
{
    // 1.5 s of a tone mix kept away from zero, mu-law coded for SIPp.
    std::unique_ptr<AudioCodec> ulaw(CodecFactory::newCodecForPayloadType(0));
    std::vector<int> signal = testSignal(12000);
    QByteArray coded;
    std::vector<int> expected;
    CodecFrameParams params{0, 1, 2};
    for (int& s : signal) {
        // For 16-bit samples the result lies between -8384 and 24383, so the cast below loses
        // nothing; -10000 becomes 3000.
        s = s / 2 + 8000;
        const int16_t pcm = int16_t(s);
        uint8_t code = 0;
        ulaw->encode(&pcm, &code, &params);
        coded.append(char(code));
        int16_t decoded = 0;
        // Mu-law loses precision, so the expectation starts from the decoded value, not from pcm.
        ulaw->decode(&decoded, 2, &code, 1, &params);
        // The receiver's and the recorder's volume.
        expected.push_back(volume(volume(decoded)));
    }
    // SIPp streams the file's bytes as they are: the coded samples without
    // a header.
    const QString streamed = writeFile(m_dir, QStringLiteral("stream.ulaw"), coded);
    const QString ours = writeFile(m_dir, QStringLiteral("ours.wav"), wav16(testSignal(8000)));
    const QString recording = m_dir.filePath(QStringLiteral("recording.wav"));

    SipPeers::Sipp sipp(m_dir.path(), QStringLiteral("uas_answer_rtp_stream.xml"), QString::fromLatin1(kSippIp),
                        kSippPort);
    sipp.setValue(QStringLiteral("stream"), streamed);
    sipp.setArguments({QStringLiteral("-mi"), QString::fromLatin1(kSippIp)});
    QVERIFY(sipp.start());
    QVERIFY2(sipp.waitListening(), qPrintable(sipp.output()));

    MoIpLine line;
    // Here the line makes the offer, so its session is created before the SDP that describes it,
    // and the peer's SDP is applied only once the answer is in.
    QCOMPARE(line.createRtpSession(0), 0);
    const QByteArray offer = line.buildLocalSdp(0).toUtf8();
    SipUac uac;
    QVERIFY(uac.open());
    uac.send("INVITE", 1, QByteArray(), offer);
    int status = 0;
    QByteArray answer;
    QByteArray toTag;
    QVERIFY2(uac.finalAnswer(status, answer, toTag, 5000), qPrintable(sipp.output()));
    QCOMPARE(status, 200);
    QCOMPARE(line.setIncomingSdp(answer.constData()), 0);
    // The expected samples went through payload type 0, which is PCMU; with another codec the
    // comparison at the end would mean nothing.
    QCOMPARE(line.getCodecParams().codecName, QStringLiteral("PCMU"));
    QCOMPARE(line.getRemoteAddress(), QString::fromLatin1(kSippIp));
    QCOMPARE(line.startRtpFlow(), 0);
    QVERIFY(bindLineCodec(line));

    {
        FileWriterThread recorder(recording);
        FileReaderThread player(ours);
        // 8000 samples last one second at 8000 Hz, less than the wait below, so the player has to
        // loop to keep the sender busy.
        player.setLoop(true, 0);
        QVERIFY(connectDevices(line.getNetworkReader(), &recorder));
        QVERIFY(connectDevices(&player, line.getNetworkWriter()));
        // The ACK goes out only after both devices are connected, so the recorder is in place
        // before the call is confirmed.
        uac.send("ACK", 1, toTag, QByteArray());
        // The stream lasts 1.5 s; the recording keeps going a little longer.
        QTest::qWait(2500);
        // Both devices are disconnected before this block destroys them, and the recorder is gone
        // before its file is read below.
        disconnectDevices(&player, line.getNetworkWriter());
        disconnectDevices(line.getNetworkReader(), &recorder);
    }
    const uint32_t sent = line.getRtpSession()->GetSentPacketCount();
    uac.send("BYE", 2, toTag, QByteArray());
    QVERIFY(uac.finalAnswer(status, answer, toTag, 5000));
    QCOMPARE(status, 200);
    QVERIFY2(sipp.waitPassed(), qPrintable(sipp.output()));

    // Our side streamed too, 20 ms per packet.
    QVERIFY2(sent >= 80, qPrintable(QString::number(sent)));
    const std::vector<int> got = withoutSilence(recordedSamples(recording), 1, 16);
    // The sizes are compared first: a lost or repeated packet shows up here, and the loop below
    // can index got safely.
    QCOMPARE(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        QCOMPARE(got[i], expected[i]);
    QCOMPARE(line.getCallPacketLoss(), 0.0f);
}

QTEST_GUILESS_MAIN(TestRtpPeer)
#include "tst_rtppeer.moc"
