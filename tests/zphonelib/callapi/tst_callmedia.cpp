// A call's media follows every description of the far end (in a re-INVITE,
// an UPDATE, the ACK of an INVITE that had none, an offer of several media
// lines), checked on the wire: the answers SIPp gets, where the engine's RTP
// goes and in which codec. The engine runs as the program runs it
// (ORXQtEngine) inside a network namespace of the test's own: the engine at
// 127.0.0.2:5080, SIPp at 127.0.0.3:5090, the far end's RTP ports at
// 127.0.0.3 and 127.0.0.6.
#include "codecs/audiocodec.h"
#include "codecs/codecfactory.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "orxqtengine.h"
#include "rtpsink.h"
#include "sippeers.h"
#include "testwav.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const QString kEngineIp = QStringLiteral("127.0.0.2");
const QString kSippIp = QStringLiteral("127.0.0.3");
const QString kMovedIp = QStringLiteral("127.0.0.6");
const QString kCallee = QStringLiteral("sip:300@127.0.0.3:5090");
// Anything that crosses a socket, a process or a thread gets this long.
const int kWaitMs = 30000;
// Packets a destination must get to count as where the RTP goes.
const int kPackets = 10;

// The far end's RTP ports.
enum Sink { SippPort, SippOtherPort, MovedAddress, NoSink };
const quint16 kSinkPorts[] = { 16000, 16002, 16004 };

QString sdp(int version, const QString& address, int port, const QString& media)
{
    return QStringLiteral("v=0\no=- 1 %1 IN IP4 127.0.0.3\ns=-\nc=IN IP4 %2\nt=0 0\nm=audio %3 RTP/AVP %4")
        .arg(version)
        .arg(address)
        .arg(port)
        .arg(media);
}

const QString kPcmu = QStringLiteral("0 101\na=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000");
const QString kPcma = QStringLiteral("8 101\na=rtpmap:8 PCMA/8000\na=rtpmap:101 telephone-event/8000");
const QString kGsm = QStringLiteral("3 101\na=rtpmap:3 GSM/8000\na=rtpmap:101 telephone-event/8000");

// One re-INVITE of the far end, with what the engine's RTP must do after it.
struct Step {
    const char* name;
    QString offer;
    int answer;              // 200, or 488 for an offer that cannot be taken
    const char* codec;       // the codec of the call after it (a 200 names it, SIPp checks)
    Sink sink;               // where the RTP goes; NoSink: nowhere
    int payloadType;
    int payloadBytes;        // the size of one packet's audio
    int hold;                // the line's hold state as the engine reports it
};

// A step of uac_reinvite_media.xml: the offer in a re-INVITE or an UPDATE,
// its answer (the codec a 200 names), the ACK of a re-INVITE, then the INFO
// "done N" and the wait for the engine's INFO.
QString offerStep(const QString& method, int n, int cseq, const Step& step)
{
    // SIPp wants every variable it assigns to be used: Reference does.
    const QString check = step.answer == 200
        ? QStringLiteral("\n    <action><ereg regexp=\"a=rtpmap:[0-9]+ %1/\" search_in=\"body\" check_it=\"true\" "
                         "assign_to=\"answer%2\"/></action>\n  </recv>\n  <Reference variables=\"answer%2\"/>\n")
              .arg(QLatin1String(step.codec))
              .arg(n)
        : QStringLiteral("</recv>\n");
    const QString inDialog = QStringLiteral(
        "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]\n"
        "From: \"Sipp\" <sip:200@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]\n"
        "To: <sip:[service]@[remote_ip]:[remote_port]>[peer_tag_param]\n"
        "Call-ID: [call_id]\n");
    // The ACK of a refusal belongs to the re-INVITE's transaction: it has
    // the re-INVITE's branch, three messages back (the optional 100 and the
    // answer come between). The ACK of a 200 is a transaction of its own.
    QString ack = inDialog;
    if (step.answer != 200)
        ack.replace(QLatin1String("branch=[branch]"), QLatin1String("branch=[branch-3]"));
    // An UPDATE's answer is final without an ACK.
    const QString ackStep = method == QLatin1String("UPDATE")
        ? QString()
        : QStringLiteral("  <send><![CDATA[\nACK sip:[service]@[remote_ip]:[remote_port] SIP/2.0\n%1"
                         "CSeq: %2 ACK\nContact: <sip:200@[local_ip]:[local_port]>\nMax-Forwards: 70\n"
                         "Content-Length: 0\n\n]]></send>\n")
              .arg(ack)
              .arg(cseq);
    return QStringLiteral("  <send retrans=\"500\"><![CDATA[\n%9 sip:[service]@[remote_ip]:[remote_port] SIP/2.0\n%1"
                          "CSeq: %2 %9\nContact: <sip:200@[local_ip]:[local_port]>\nMax-Forwards: 70\n"
                          "Content-Type: application/sdp\nContent-Length: [len]\n\n%3\n]]></send>\n"
                          "  <recv response=\"100\" optional=\"true\"/>\n"
                          "  <recv response=\"%4\">%5"
                          "%8"
                          "  <send retrans=\"500\"><![CDATA[\nINFO sip:[service]@[remote_ip]:[remote_port] SIP/2.0\n%1"
                          "CSeq: %6 INFO\nContact: <sip:200@[local_ip]:[local_port]>\nMax-Forwards: 70\n"
                          "Content-Type: text/plain\nContent-Length: [len]\n\ndone %7]]></send>\n"
                          "  <recv response=\"200\"/>\n"
                          "  <recv request=\"INFO\" rrs=\"true\"/>\n"
                          "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n"
                          "[last_CSeq:]\nContent-Length: 0\n\n]]></send>\n")
        .arg(inDialog)
        .arg(cseq)
        .arg(step.offer)
        .arg(step.answer)
        .arg(check)
        .arg(cseq + 1)
        .arg(n)
        .arg(ackStep)
        .arg(method);
}

// A steady tone for the engine to send, so that every packet carries audio.
QByteArray toneWav()
{
    std::vector<int> samples(8000 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int(8000.0 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 8000.0));
    return TestWav::wav(8000, 16, 1, TestWav::pcm16(samples));
}

uint32_t packetsSent(int line)
{
    return MoIpLineManager::instance()->getLine(line)->getRtpSession()->GetSentPacketCount();
}

// The media lines of a message's description, in their order.
QStringList mediaLines(const QString& message)
{
    return message.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^m=")));
}

// Headerless A-law samples of a steady tone, as SIPp streams them.
QByteArray alawTone(int samples)
{
    std::unique_ptr<AudioCodec> alaw(CodecFactory::newCodecForPayloadType(8));
    const CodecFrameParams params{ 0, 1, 2 };
    QByteArray coded;
    for (int i = 0; i < samples; ++i) {
        const int16_t pcm = int16_t(8000.0 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 8000.0));
        uint8_t code = 0;
        alaw->encode(&pcm, &code, &params);
        coded.append(char(code));
    }
    return coded;
}

} // namespace

class TestCallMedia : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDescriptionsMoveTheMedia_data();
    void newDescriptionsMoveTheMedia();
    void answerWithMediaNeverOfferedEndsTheCall_data();
    void answerWithMediaNeverOfferedEndsTheCall();
    void sessionRefreshesPassUnseen_data();
    void sessionRefreshesPassUnseen();
    void refreshOfferOfACallerWithoutUpdateIsAnsweredInTheAck();
    void invitationWithoutOfferGetsOurs_data();
    void invitationWithoutOfferGetsOurs();
    void reInvitationWithoutOfferGetsOurs_data();
    void reInvitationWithoutOfferGetsOurs();
    void offerWithSeveralMediaLinesTakesThePlainOne_data();
    void offerWithSeveralMediaLinesTakesThePlainOne();

private:
    void writeIni();
    // Waits until the engine has sent kPackets more packets, all to the
    // sink given (of that payload type and size) and none elsewhere.
    void expectRtp(int line, const Step& step);
    int takeAll();
    // The engine's player of a looped test tone, -1 when it cannot be made.
    int tonePlayer();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ORXQtEngine> m_engine;
    std::vector<std::unique_ptr<RtpSink>> m_sinks;
};

void TestCallMedia::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeIni();
    m_engine = std::make_unique<ORXQtEngine>(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(m_engine->init(), 0);
    m_sinks.clear();
    m_sinks.push_back(std::make_unique<RtpSink>(QHostAddress(kSippIp), kSinkPorts[SippPort]));
    m_sinks.push_back(std::make_unique<RtpSink>(QHostAddress(kSippIp), kSinkPorts[SippOtherPort]));
    m_sinks.push_back(std::make_unique<RtpSink>(QHostAddress(kMovedIp), kSinkPorts[MovedAddress]));
    for (const auto& sink : m_sinks)
        QVERIFY(sink->isBound());
}

void TestCallMedia::cleanup()
{
    if (m_engine)
        QCOMPARE(m_engine->shutdown(), 0);
    m_engine.reset();
    m_sinks.clear();
    m_dir.reset();
}

void TestCallMedia::writeIni()
{
    // No registrar: the registration fails, calls come and go all the same.
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[network]\nlocalip=" + kEngineIp.toLatin1() + "\nlocaludpport=5080\n[log]\nlogpath="
               + m_dir->path().toUtf8() + "/\nloglevel=LOG_DEBUG\n[sip_accounts]\nsize=1\n1\\displayname=Test 100\n"
               "1\\username=100\n1\\password=pw\n1\\proxyip=127.0.0.1\n1\\proxyport=5060\n1\\registrarip=127.0.0.1\n"
               "1\\registrarport=5060\n1\\registerexpiration=60\n");
}

int TestCallMedia::takeAll()
{
    int taken = 0;
    for (const auto& sink : m_sinks)
        taken += sink->take();
    return taken;
}

int TestCallMedia::tonePlayer()
{
    const QString tone = m_dir->filePath(QStringLiteral("tone.wav"));
    QFile toneFile(tone);
    if (!toneFile.open(QIODevice::WriteOnly) || toneFile.write(toneWav()) != toneWav().size())
        return -1;
    toneFile.close();
    return m_engine->getFileInputDevice(tone, true, 0);
}

void TestCallMedia::expectRtp(int line, const Step& step)
{
    if (step.sink != NoSink) {
        // Until a packet of the new media arrives where it goes now: all
        // sent before it were on the wire before it, and are dropped.
        RtpSink& target = *m_sinks[size_t(step.sink)];
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         takeAll();
                         for (const RtpSink::Arrival& arrival : target.arrivals()) {
                             if (arrival.packet.payloadType == step.payloadType)
                                 return true;
                         }
                         return false;
                     },
                     kWaitMs),
                 step.name);
    }
    for (const auto& sink : m_sinks)
        sink->clear();
    const uint32_t sentBefore = packetsSent(line);
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     takeAll();
                     return packetsSent(line) >= sentBefore + kPackets
                         && (step.sink == NoSink || m_sinks[size_t(step.sink)]->count() >= kPackets);
                 },
                 kWaitMs),
             step.name);
    for (int s = SippPort; s < NoSink; ++s) {
        const RtpSink& sink = *m_sinks[size_t(s)];
        if (s != step.sink) {
            QVERIFY2(sink.count() == 0,
                     qPrintable(QStringLiteral("%1: %2 packets went to port %3")
                                    .arg(QLatin1String(step.name))
                                    .arg(sink.count())
                                    .arg(sink.port())));
            continue;
        }
        for (const RtpSink::Arrival& arrival : sink.arrivals()) {
            QCOMPARE(int(arrival.packet.payloadType), step.payloadType);
            QCOMPARE(arrival.packet.payload.size(), step.payloadBytes);
            QCOMPARE(arrival.from, QHostAddress(kEngineIp));
        }
    }
    QCOMPARE(m_engine->getLineOnHoldStatus(line), step.hold);
}

void TestCallMedia::newDescriptionsMoveTheMedia_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("re-INVITE") << QStringLiteral("INVITE");
    QTest::newRow("UPDATE") << QStringLiteral("UPDATE");
}

// The far end moves the call's media by re-INVITEs or UPDATEs, one after the
// other, and the engine's RTP follows each it answers 200 with its answer:
// another codec, another port, another address, the old-style hold
// (c=0.0.0.0) and back with 40 ms packets. An offer it cannot take is
// refused with 488 and the media stays as it was.
void TestCallMedia::newDescriptionsMoveTheMedia()
{
    QFETCH(QString, method);
    const QString sipp = kSippIp;
    const QString moved = kMovedIp;
    const int port = kSinkPorts[SippPort];
    const QList<Step> steps = {
        { "call set up (PCMU)", sdp(1, sipp, port, kPcmu), 200, "PCMU", SippPort, 0, 160, FULL_DUPLEX },
        { "PCMA only", sdp(2, sipp, port, kPcma), 200, "PCMA", SippPort, 8, 160, FULL_DUPLEX },
        { "GSM only", sdp(3, sipp, port, kGsm), 200, "GSM", SippPort, 3, 33, FULL_DUPLEX },
        { "new port", sdp(4, sipp, kSinkPorts[SippOtherPort], kPcmu), 200, "PCMU", SippOtherPort, 0, 160,
          FULL_DUPLEX },
        { "new address", sdp(5, moved, kSinkPorts[MovedAddress], kPcmu), 200, "PCMU", MovedAddress, 0, 160,
          FULL_DUPLEX },
        { "hold by address 0.0.0.0", sdp(6, QStringLiteral("0.0.0.0"), kSinkPorts[MovedAddress], kPcmu), 200,
          "PCMU", NoSink, 0, 0, REMOTE_ON_HOLD },
        { "back with 40 ms packets", sdp(7, sipp, port, kPcma + QStringLiteral("\na=ptime:40")), 200, "PCMA",
          SippPort, 8, 320, FULL_DUPLEX },
        { "no codec in common (refused)",
          sdp(8, moved, kSinkPorts[MovedAddress], QStringLiteral("9\na=rtpmap:9 G722/8000")), 488, "PCMA", SippPort,
          8, 320, FULL_DUPLEX },
        { "encrypted only (refused)",
          sdp(9, moved, kSinkPorts[MovedAddress], kPcmu)
              .replace(QStringLiteral("RTP/AVP"), QStringLiteral("RTP/SAVP"))
              + QStringLiteral("\na=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz"),
          488, "PCMA", SippPort, 8, 320, FULL_DUPLEX },
    };
    QString reInvites;
    int cseq = 3;
    for (int n = 1; n < steps.size(); ++n, cseq += 2)
        reInvites += offerStep(method, n, cseq, steps.at(n));
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_reinvite_media.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("offer"), steps.first().offer);
    caller.setValue(QStringLiteral("info_cseq"), QStringLiteral("2"));
    caller.setValue(QStringLiteral("reinvites"), reInvites);
    caller.setValue(QStringLiteral("bye_cseq"), QString::number(cseq));
    caller.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-s"),
                          QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });

    // The far end and the test tell each other their steps are done by INFO.
    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    QSignalSpy incoming(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy infos(m_engine.get(), &ORXQtEngine::sigRecvdSipInfo);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QVERIFY(caller.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int line = incoming.at(0).at(0).toInt();
    const int player = tonePlayer();
    QVERIFY(player >= 0);
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);

    for (int n = 0; n < steps.size(); ++n) {
        const Step& step = steps.at(n);
        // SIPp has had the step's answer and acknowledged it.
        QVERIFY2(QTest::qWaitFor([&] { return infos.count() > n; }, kWaitMs),
                 qPrintable(QStringLiteral("%1\n%2").arg(QLatin1String(step.name), caller.output())));
        QCOMPARE(infos.at(n).at(1).toByteArray(), QByteArray("done ") + QByteArray::number(n));
        expectRtp(line, step);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_engine->getCodecInUse(line), QLatin1String(step.codec));
        QCOMPARE(m_engine->sendSipInfo(line, QStringLiteral("next"), QStringLiteral("text/plain")), 0);
    }
    QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

void TestCallMedia::answerWithMediaNeverOfferedEndsTheCall_data()
{
    QTest::addColumn<QString>("media");
    QTest::newRow("G.729 only") << QStringLiteral("m=audio [media_port] RTP/AVP 18\na=rtpmap:18 G729/8000");
    QTest::newRow("unknown dynamic type") << QStringLiteral("m=audio [media_port] RTP/AVP 96\na=rtpmap:96 X-ZV/8000");
    QTest::newRow("encrypted")
        << QStringLiteral("m=audio [media_port] RTP/SAVP 0\na=rtpmap:0 PCMU/8000\n"
                          "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz");
}

// The far end answers 200 with media the engine never offered: the engine
// acknowledges the answer and ends the call with a BYE (SIPp wants both),
// and tells why, as a refusal of the media (488), before the call's end.
void TestCallMedia::answerWithMediaNeverOfferedEndsTheCall()
{
    QFETCH(QString, media);
    SipPeers::Sipp callee(m_dir->path(), QStringLiteral("uas_answer_media.xml"), kSippIp, 5090);
    callee.setValue(QStringLiteral("media"), media);
    QVERIFY(callee.start());
    QVERIFY2(callee.waitListening(kWaitMs), qPrintable(callee.output()));

    QSignalSpy errors(m_engine.get(), &ORXQtEngine::sigSipError);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QSignalSpy established(m_engine.get(), &ORXQtEngine::sigCallEstablished);
    QCOMPARE(m_engine->setActiveSipAccount(1), 0);
    const int line = m_engine->startAudioCall(kCallee);
    QVERIFY(line >= 0);
    QVERIFY2(callee.waitPassed(kWaitMs), qPrintable(callee.output()));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), line);
    QCOMPARE(errors.at(0).at(1).toInt(), 488);
    QCOMPARE(finished.at(0).at(0).toInt(), line);
    QCOMPARE(established.count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

void TestCallMedia::sessionRefreshesPassUnseen_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("in conversation") << false;
    QTest::newRow("on hold") << true;
}

// A PBX asks for session timers in its 200 ("Session-Expires: 90;refresher=
// uac"): the engine refreshes the session itself, about 45 s on, with a
// re-INVITE repeating its last offer and naming the interval the PBX set
// (SIPp checks), and accepts the PBX's own refresh, an UPDATE naming 90 s
// (SIPp wants its 200). A refresh is no hold and no resume: nothing is
// reported, the call keeps its hold state and its audio goes on as it was.
void TestCallMedia::sessionRefreshesPassUnseen()
{
    QFETCH(bool, held);
    const QString acceptHold = QStringLiteral(
        "  <recv request=\"INVITE\"/>\n"
        "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n[last_CSeq:]\n"
        "Contact: <sip:[local_ip]:[local_port];transport=[transport]>\nSupported: timer\nRequire: timer\n"
        "Session-Expires: 90;refresher=uac\nContent-Type: application/sdp\nContent-Length: [len]\n\n"
        "v=0\no=- 1 2 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio @media_port@ RTP/AVP 0 101\n"
        "a=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000\na=recvonly\n]]></send>\n"
        "  <recv request=\"ACK\"/>\n");
    // Then it says so by INFO and waits for the engine's BYE.
    const QString ending = QStringLiteral(
        "  <send retrans=\"500\"><![CDATA[\nINFO [next_url] SIP/2.0\n"
        "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]\n[routes]\n"
        "From: [$engineto];tag=[pid]SIPpTag01[call_number]\nTo: [$enginefrom]\nCall-ID: [call_id]\nCSeq: 2 INFO\n"
        "Contact: <sip:[local_ip]:[local_port];transport=[transport]>\nMax-Forwards: 70\n"
        "Content-Type: text/plain\nContent-Length: [len]\n\nrefreshed]]></send>\n"
        "  <recv response=\"200\"/>\n"
        "  <recv request=\"BYE\"/>\n"
        "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n[last_CSeq:]\n"
        "Content-Length: 0\n\n]]></send>\n");
    SipPeers::Sipp callee(m_dir->path(), QStringLiteral("uas_session_timer.xml"), kSippIp, 5090);
    callee.setValue(QStringLiteral("held"), held ? acceptHold : QString());
    callee.setValue(QStringLiteral("ending"), ending);
    callee.setValue(QStringLiteral("refresh_direction"), held ? QStringLiteral("recvonly") : QStringLiteral("sendrecv"));
    callee.setValue(QStringLiteral("media_port"), QString::number(kSinkPorts[SippPort]));
    callee.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600") });
    QVERIFY(callee.start());
    QVERIFY2(callee.waitListening(kWaitMs), qPrintable(callee.output()));

    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    QSignalSpy infos(m_engine.get(), &ORXQtEngine::sigRecvdSipInfo);
    QSignalSpy established(m_engine.get(), &ORXQtEngine::sigCallEstablished);
    QSignalSpy holdOk(m_engine.get(), &ORXQtEngine::sigOnHoldOk);
    QSignalSpy holdFailed(m_engine.get(), &ORXQtEngine::sigOnHoldFail);
    QSignalSpy errors(m_engine.get(), &ORXQtEngine::sigSipError);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QCOMPARE(m_engine->setActiveSipAccount(1), 0);
    const int line = m_engine->startAudioCall(kCallee);
    QVERIFY(line >= 0);
    QVERIFY2(QTest::qWaitFor([&] { return established.count() == 1; }, kWaitMs), qPrintable(callee.output()));
    const int player = tonePlayer();
    QVERIFY(player >= 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    const Step talking{ "talking", QString(), 200, "PCMU", SippPort, 0, 160, FULL_DUPLEX };
    expectRtp(line, talking);
    if (QTest::currentTestFailed())
        return;
    if (held) {
        QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
        QVERIFY2(QTest::qWaitFor([&] { return holdOk.count() == 1; }, kWaitMs), qPrintable(callee.output()));
        QCOMPARE(m_engine->getLineOnHoldStatus(line), int(ON_HOLD));
    }
    const int holdReports = holdOk.count();

    // The engine's refresh is due half the interval after the last 200;
    // the far end's UPDATE follows its answer, then its INFO (or SIPp has
    // given up).
    QVERIFY2(QTest::qWaitFor([&] { return infos.count() == 1 || !callee.isRunning(); }, 45000 + kWaitMs)
                 && infos.count() == 1,
             qPrintable(callee.output()));
    QCOMPARE(holdFailed.count(), 0);
    QCOMPARE(holdOk.count(), holdReports);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.count(), 0);
    MoIpLine* moip = MoIpLineManager::instance()->getLine(line);
    if (held) {
        QCOMPARE(m_engine->getLineOnHoldStatus(line), int(ON_HOLD));
        QVERIFY(moip->isOutgoingAudioPaused());
    } else {
        QVERIFY(!moip->isOutgoingAudioPaused() && !moip->isIncomingAudioPaused());
        expectRtp(line, talking);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY2(callee.waitPassed(kWaitMs), qPrintable(callee.output()));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

// A PBX that leaves the refreshes to the called side and does not take
// UPDATE is refreshed with a re-INVITE without an offer (the engine has no
// offer of its own to repeat for a call it did not place). The PBX's 200
// then brings the offer, here moving the media to another port in PCMA: the
// ACK carries the engine's answer (SIPp checks; it went out empty before)
// and the RTP follows the offer. Nothing is reported, the call goes on.
void TestCallMedia::refreshOfferOfACallerWithoutUpdateIsAnsweredInTheAck()
{
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_session_timer_reinvite.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("media_port"), QString::number(kSinkPorts[SippPort]));
    caller.setValue(QStringLiteral("moved_port"), QString::number(kSinkPorts[SippOtherPort]));
    caller.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-mi"), kSippIp,
                          QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    QSignalSpy incoming(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy established(m_engine.get(), &ORXQtEngine::sigCallEstablished);
    QSignalSpy infos(m_engine.get(), &ORXQtEngine::sigRecvdSipInfo);
    QSignalSpy holdOk(m_engine.get(), &ORXQtEngine::sigOnHoldOk);
    QSignalSpy holdFailed(m_engine.get(), &ORXQtEngine::sigOnHoldFail);
    QSignalSpy errors(m_engine.get(), &ORXQtEngine::sigSipError);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QVERIFY(caller.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int line = incoming.at(0).at(0).toInt();
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QVERIFY2(QTest::qWaitFor([&] { return established.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int player = tonePlayer();
    QVERIFY(player >= 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    expectRtp(line, { "before the refresh", QString(), 200, "PCMU", SippPort, 0, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;

    // The refresh is due half the interval after the call's 200; the INFO
    // follows the ACK (or SIPp has given up).
    QVERIFY2(QTest::qWaitFor([&] { return infos.count() == 1 || !caller.isRunning(); }, 45000 + kWaitMs)
                 && infos.count() == 1,
             qPrintable(caller.output()));
    expectRtp(line, { "after the refresh", QString(), 200, "PCMA", SippOtherPort, 8, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(holdOk.count(), 0);
    QCOMPARE(holdFailed.count(), 0);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.count(), 0);

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

void TestCallMedia::invitationWithoutOfferGetsOurs_data()
{
    QTest::addColumn<QString>("ack");
    QTest::addColumn<bool>("usable");
    const QString answer = QStringLiteral("Content-Type: application/sdp\nContent-Length: [len]\n\n");
    QTest::newRow("answer in the ACK") << answer + sdp(1, kSippIp, kSinkPorts[SippPort], kPcma) << true;
    QTest::newRow("no answer in the ACK") << QStringLiteral("Content-Length: 0\n") << false;
    QTest::newRow("answer the line cannot take")
        << answer + sdp(1, kSippIp, kSinkPorts[SippPort], QStringLiteral("9\na=rtpmap:9 G722/8000")) << false;
}

// An INVITE without SDP, as PBXs send after a pickup or a transfer, rings;
// answered, it gets the engine's offer in the 200 (SIPp checks) and the
// caller's answer in the ACK sets the call's media: the engine's RTP goes
// where and how the answer says, and the caller's stream is heard. An ACK
// without an answer, or with one the line cannot take, ends the call with
// a BYE (SIPp waits for it) and frees the line.
void TestCallMedia::invitationWithoutOfferGetsOurs()
{
    QFETCH(QString, ack);
    QFETCH(bool, usable);
    const QString stream = m_dir->filePath(QStringLiteral("tone.alaw"));
    QFile streamFile(stream);
    QVERIFY(streamFile.open(QIODevice::WriteOnly));
    streamFile.write(alawTone(8000));
    streamFile.close();
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_invite_without_offer.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("ack"), ack);
    caller.setValue(QStringLiteral("after_ack"),
                    usable ? QStringLiteral("  <nop><action><exec rtp_stream=\"%1,-1,8\"/></action></nop>").arg(stream)
                           : QString());
    caller.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-mi"), kSippIp,
                          QStringLiteral("-s"), QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });

    QSignalSpy incoming(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy established(m_engine.get(), &ORXQtEngine::sigCallEstablished);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QVERIFY(caller.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int line = incoming.at(0).at(0).toInt();
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    if (!usable) {
        QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
        QCOMPARE(finished.at(0).at(0).toInt(), line);
        QCOMPARE(established.count(), 0);
        QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
        return;
    }

    // As the program answers: the devices join the line once it is up.
    QVERIFY2(QTest::qWaitFor([&] { return established.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    QCOMPARE(m_engine->getCodecInUse(line), QStringLiteral("PCMA"));
    const int player = tonePlayer();
    const int recorder = m_engine->getFileOutputDevice(m_dir->filePath(QStringLiteral("heard.wav")));
    QVERIFY(player >= 0 && recorder >= 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    QCOMPARE(m_engine->connectLineToDevice(line, recorder), 0);
    expectRtp(line, { "answer in the ACK", QString(), 200, "PCMA", SippPort, 8, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QTest::qWaitFor([&] { return m_engine->getLineIncomingPeakLevel(line, AUDIO_CHANNEL_LEFT) > 10; },
                             kWaitMs),
             "the caller's stream is not heard");

    QCOMPARE(m_engine->stopEstablishedAudioCall(line), 0);
    QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disconnectLineFromDevice(line, recorder), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QCOMPARE(m_engine->disposeFileOutputDevice(recorder), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

void TestCallMedia::reInvitationWithoutOfferGetsOurs_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("ack");
    // What the call does after the ACK; sink NoSink: it ends with a BYE.
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("sink");
    QTest::addColumn<int>("payloadType");
    const QString answer = QStringLiteral("Content-Type: application/sdp\nContent-Length: [len]\n\n");
    const QString plain = sdp(1, kSippIp, kSinkPorts[SippPort], kPcmu);
    const QString same = answer + sdp(2, kSippIp, kSinkPorts[SippPort], kPcmu);
    const QString encryptedFirst = plain.left(plain.indexOf(QLatin1String("m=")))
        + QStringLiteral("m=audio %1 RTP/SAVP 0 101\na=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000\n"
                         "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\n")
              .arg(kSinkPorts[SippOtherPort])
        + plain.mid(plain.indexOf(QLatin1String("m=")));
    QTest::newRow("plain call") << plain << false << same << "PCMU" << int(SippPort) << 0;
    const QString turnedDown = QStringLiteral("m=audio 0 RTP/SAVP 0\nm=audio");
    QTest::newRow("call with a line turned down")
        << encryptedFirst << false
        << answer + sdp(2, kSippIp, kSinkPorts[SippPort], kPcmu).replace(QLatin1String("m=audio"), turnedDown)
        << "PCMU" << int(SippPort) << 0;
    QTest::newRow("call on hold") << plain << true << same + QStringLiteral("\na=recvonly") << "PCMU"
                                  << int(SippPort) << 0;
    QTest::newRow("answer moves the codec")
        << plain << false << answer + sdp(2, kSippIp, kSinkPorts[SippPort], kPcma) << "PCMA" << int(SippPort) << 8;
    QTest::newRow("answer moves the port")
        << plain << false << answer + sdp(2, kSippIp, kSinkPorts[SippOtherPort], kPcmu) << "PCMU"
        << int(SippOtherPort) << 0;
    QTest::newRow("no answer in the ACK") << plain << false << QStringLiteral("Content-Length: 0\n") << "PCMU"
                                          << int(NoSink) << 0;
    QTest::newRow("answer the line cannot take")
        << plain << false << answer + sdp(2, kSippIp, kSinkPorts[SippPort], QStringLiteral("9\na=rtpmap:9 G722/8000"))
        << "PCMU" << int(NoSink) << 0;
}

// A re-INVITE without SDP during a call (a PBX's refresh) asks for the
// engine's offer (RFC 3261, 14.2): the 200 carries a whole one, every codec
// the engine offers with the one in use first, the media lines the call
// turned down kept with port 0 in their places, and the direction of the
// engine's own hold if it holds the call. The answer in the ACK moves the
// call's media as a first answer would (the RTP goes to the port and in the
// codec it names); an ACK without an answer, or with one the line cannot
// take, ends the call with a BYE. The next call on the line is a call as
// any other.
void TestCallMedia::reInvitationWithoutOfferGetsOurs()
{
    QFETCH(QString, offer);
    QFETCH(bool, held);
    QFETCH(QString, ack);
    QFETCH(QString, codec);
    QFETCH(int, sink);
    QFETCH(int, payloadType);
    const bool lasts = sink != NoSink;
    const QString acceptHold = QStringLiteral(
        "  <recv request=\"INVITE\"/>\n"
        "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n[last_CSeq:]\n"
        "Contact: <sip:200@[local_ip]:[local_port]>\nContent-Type: application/sdp\nContent-Length: [len]\n\n%1\n"
        "a=recvonly\n]]></send>\n"
        "  <recv request=\"INVITE\" optional=\"true\"/>\n"
        "  <recv request=\"ACK\"/>\n")
                                   .arg(sdp(2, kSippIp, kSinkPorts[SippPort], kPcmu));
    const QString inDialog = QStringLiteral(
        "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]\n"
        "From: \"Sipp\" <sip:200@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]\n"
        "To: <sip:[service]@[remote_ip]:[remote_port]>[peer_tag_param]\nCall-ID: [call_id]\n"
        "Contact: <sip:200@[local_ip]:[local_port]>\nMax-Forwards: 70\n");
    // A call that goes on says so by INFO, waits for the test's INFO, and
    // ends with its BYE; one that cannot waits for the engine's BYE. A
    // request of the engine sent again before SIPp's answer reached it (a
    // slow machine) is taken where it may come.
    const QString ending = lasts
        ? QStringLiteral("  <send retrans=\"500\"><![CDATA[\nINFO sip:[service]@[remote_ip]:[remote_port] SIP/2.0\n%1"
                         "CSeq: 4 INFO\nContent-Type: text/plain\nContent-Length: [len]\n\ndone 1]]></send>\n"
                         "  <recv response=\"200\"/>\n"
                         "  <recv request=\"INFO\"/>\n"
                         "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n"
                         "[last_CSeq:]\nContent-Length: 0\n\n]]></send>\n"
                         "  <send retrans=\"500\"><![CDATA[\nBYE sip:[service]@[remote_ip]:[remote_port] SIP/2.0\n%1"
                         "CSeq: 5 BYE\nContent-Length: 0\n\n]]></send>\n"
                         "  <recv request=\"INFO\" optional=\"true\"/>\n"
                         "  <recv response=\"200\"/>\n")
              .arg(inDialog)
        : QStringLiteral("  <recv request=\"BYE\"/>\n"
                         "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n"
                         "[last_CSeq:]\nContent-Length: 0\n\n]]></send>\n");
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_reinvite_without_offer.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("offer"), offer);
    caller.setValue(QStringLiteral("held"), held ? acceptHold : QString());
    caller.setValue(QStringLiteral("ack"), ack);
    caller.setValue(QStringLiteral("ending"), ending);
    caller.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-s"),
                          QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });

    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    QSignalSpy incoming(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy infos(m_engine.get(), &ORXQtEngine::sigRecvdSipInfo);
    QSignalSpy holdOk(m_engine.get(), &ORXQtEngine::sigOnHoldOk);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QVERIFY(caller.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int line = incoming.at(0).at(0).toInt();
    const int player = tonePlayer();
    QVERIFY(player >= 0);
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    QVERIFY2(QTest::qWaitFor([&] { return infos.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    expectRtp(line, { "before the re-INVITE", QString(), 200, "PCMU", SippPort, 0, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;
    if (held) {
        QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
        QVERIFY2(QTest::qWaitFor([&] { return holdOk.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    }
    QCOMPARE(m_engine->sendSipInfo(line, QStringLiteral("next"), QStringLiteral("text/plain")), 0);

    MoIpLine* moip = MoIpLineManager::instance()->getLine(line);
    const QString localPort = QString::number(moip->getLocalPort());
    if (lasts) {
        QVERIFY2(QTest::qWaitFor([&] { return infos.count() == 2 || !caller.isRunning(); }, kWaitMs)
                     && infos.count() == 2,
                 qPrintable(caller.output()));
        QCOMPARE(infos.at(1).at(1).toByteArray(), QByteArray("done 1"));
        QCOMPARE(m_engine->getCodecInUse(line), codec);
        if (held) {
            QCOMPARE(m_engine->getLineOnHoldStatus(line), int(ON_HOLD));
            QVERIFY(moip->isOutgoingAudioPaused());
        } else {
            expectRtp(line, { "after the ACK", QString(), 200, "PCMU", Sink(sink), payloadType, 160, FULL_DUPLEX });
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_engine->sendSipInfo(line, QStringLiteral("next"), QStringLiteral("text/plain")), 0);
    }
    QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    QCOMPARE(finished.at(0).at(0).toInt(), line);

    // The offer in the 200: the call's media lines in their order, the one
    // in use with every codec the engine offers (the one in use first),
    // the turned-down ones with port 0.
    const QString reply = caller.receivedAnswer(QStringLiteral("200"), QStringLiteral("3 INVITE"));
    QVERIFY2(reply.contains(QLatin1String("\nContent-Type: application/sdp")), qPrintable(reply));
    QVERIFY2(!reply.contains(QLatin1String("-oOo-")), qPrintable(reply));
    const QStringList offered = mediaLines(reply);
    QCOMPARE(offered.size(), mediaLines(offer).size());
    QList<int> ours;
    const QString ownTemplate = CodecFactory::instance()->getSdpTemplate();
    for (const QString& format : mediaLines(ownTemplate).at(0).split(QLatin1Char(' ')).mid(3))
        ours.append(format.toInt());
    for (int i = 0; i < offered.size(); ++i) {
        const QStringList tokens = offered.at(i).split(QLatin1Char(' '));
        if (mediaLines(offer).at(i).contains(QLatin1String("RTP/SAVP"))) {
            QVERIFY2(offered.at(i).startsWith(QLatin1String("m=audio 0 RTP/SAVP ")), qPrintable(reply));
            continue;
        }
        QVERIFY2(offered.at(i).startsWith(QStringLiteral("m=audio %1 RTP/AVP 0 ").arg(localPort)), qPrintable(reply));
        QList<int> formats;
        for (const QString& format : tokens.mid(3))
            formats.append(format.toInt());
        std::sort(formats.begin(), formats.end());
        std::sort(ours.begin(), ours.end());
        QCOMPARE(formats, ours);
    }
    const QStringList replyLines = reply.split(QLatin1Char('\n'));
    QVERIFY2(replyLines.contains(held ? QLatin1String("a=sendonly") : QLatin1String("a=sendrecv")), qPrintable(reply));
    QCOMPARE(replyLines.filter(QRegularExpression(QStringLiteral("^a=(sendonly|recvonly|sendrecv|inactive)$"))).size(),
             1);
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));

    // The next call takes the same line, is answered and carries audio.
    SipPeers::Sipp next(m_dir->path(), QStringLiteral("uac_reinvite_media.xml"), kSippIp, 5090);
    next.setValue(QStringLiteral("offer"), sdp(1, kSippIp, kSinkPorts[SippPort], kPcmu));
    next.setValue(QStringLiteral("info_cseq"), QStringLiteral("2"));
    next.setValue(QStringLiteral("reinvites"), QString());
    next.setValue(QStringLiteral("bye_cseq"), QStringLiteral("3"));
    next.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-s"),
                        QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    QSignalSpy nextFinished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    const int infosBefore = infos.count();
    QVERIFY(next.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 2; }, kWaitMs), qPrintable(next.output()));
    QCOMPARE(incoming.at(1).at(0).toInt(), line);
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    QVERIFY2(QTest::qWaitFor([&] { return infos.count() == infosBefore + 1; }, kWaitMs), qPrintable(next.output()));
    expectRtp(line, { "the next call", QString(), 200, "PCMU", SippPort, 0, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_engine->sendSipInfo(line, QStringLiteral("next"), QStringLiteral("text/plain")), 0);
    QVERIFY2(next.waitPassed(kWaitMs), qPrintable(next.output()));
    QVERIFY(QTest::qWaitFor([&] { return nextFinished.count() >= 1; }, kWaitMs));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

void TestCallMedia::offerWithSeveralMediaLinesTakesThePlainOne_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<int>("plainLine");
    const QString session = QStringLiteral("v=0\no=- 1 1 IN IP4 127.0.0.3\ns=-\nc=IN IP4 127.0.0.3\nt=0 0\n");
    const QString encrypted =
        QStringLiteral("m=audio %1 RTP/SAVP 0 101\na=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000\n"
                       "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz")
            .arg(kSinkPorts[SippOtherPort]);
    const QString plain = QStringLiteral("m=audio %1 RTP/AVP 8 101\na=rtpmap:8 PCMA/8000\na=rtpmap:101 telephone-event/8000")
                              .arg(kSinkPorts[SippPort]);
    const QString turnedDown = QStringLiteral("^m=audio 0 RTP/SAVP 0 101$");
    const QString taken = QStringLiteral("^m=audio [1-9][0-9]* RTP/AVP 8 101$");
    QTest::newRow("encrypted first") << session + encrypted + QLatin1Char('\n') + plain
                                     << QStringList{ turnedDown, taken } << 1;
    QTest::newRow("encrypted second") << session + plain + QLatin1Char('\n') + encrypted
                                      << QStringList{ taken, turnedDown } << 0;
}

// An offer of the same audio twice, encrypted (RTP/SAVP) and in clear: the
// call rings and is answered with the plain line, the other turned down
// with port 0 in its place in the answer (RFC 3264, 6), and the RTP goes to
// the plain line's port only. The engine's hold offer later keeps both
// lines in their order, its direction on the plain one.
void TestCallMedia::offerWithSeveralMediaLinesTakesThePlainOne()
{
    QFETCH(QString, offer);
    QFETCH(QStringList, answer);
    QFETCH(int, plainLine);
    const QString turnedDown = QStringLiteral("m=audio 0 RTP/SAVP 0\n");
    const QString held = QStringLiteral("m=audio %1 RTP/AVP 8 101\na=rtpmap:8 PCMA/8000\n"
                                        "a=rtpmap:101 telephone-event/8000\na=recvonly\n")
                             .arg(kSinkPorts[SippPort]);
    const QString holdAnswer = QStringLiteral("v=0\no=- 1 2 IN IP4 127.0.0.3\ns=-\nc=IN IP4 127.0.0.3\nt=0 0\n")
        + (plainLine == 0 ? held + turnedDown : turnedDown + held);
    const QString acceptHold = QStringLiteral(
        "  <recv request=\"INVITE\"/>\n"
        "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n[last_CSeq:]\n"
        "Contact: <sip:200@[local_ip]:[local_port]>\nContent-Type: application/sdp\nContent-Length: [len]\n\n%1]]></send>\n"
        "  <recv request=\"ACK\"/>\n").arg(holdAnswer);
    SipPeers::Sipp caller(m_dir->path(), QStringLiteral("uac_reinvite_media.xml"), kSippIp, 5090);
    caller.setValue(QStringLiteral("offer"), offer);
    caller.setValue(QStringLiteral("info_cseq"), QStringLiteral("2"));
    caller.setValue(QStringLiteral("reinvites"), acceptHold);
    caller.setValue(QStringLiteral("bye_cseq"), QStringLiteral("3"));
    caller.setArguments({ QStringLiteral("-timeout"), QStringLiteral("600"), QStringLiteral("-s"),
                          QStringLiteral("100"), kEngineIp + QStringLiteral(":5080") });
    QCOMPARE(m_engine->enableSipMethod(QStringLiteral("INFO")), 0);
    QSignalSpy incoming(m_engine.get(), &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy infos(m_engine.get(), &ORXQtEngine::sigRecvdSipInfo);
    QSignalSpy finished(m_engine.get(), &ORXQtEngine::sigCallFinished);
    QVERIFY(caller.start());
    QVERIFY2(QTest::qWaitFor([&] { return incoming.count() == 1; }, kWaitMs), qPrintable(caller.output()));
    const int line = incoming.at(0).at(0).toInt();
    const int player = tonePlayer();
    QVERIFY(player >= 0);
    QCOMPARE(m_engine->answerAudioCall(line), 0);
    QCOMPARE(m_engine->connectDeviceToLine(player, line), 0);
    QVERIFY2(QTest::qWaitFor([&] { return infos.count() == 1; }, kWaitMs), qPrintable(caller.output()));

    expectRtp(line, { "the plain line", QString(), 200, "PCMA", SippPort, 8, 160, FULL_DUPLEX });
    if (QTest::currentTestFailed())
        return;

    QSignalSpy holdOk(m_engine.get(), &ORXQtEngine::sigOnHoldOk);
    // The hold once the INFO has its answer: the stack sends no re-INVITE
    // asked for while a request of the call is still open (and never
    // later).
    QSignalSpy infoAnswered(m_engine.get(), &ORXQtEngine::sigRecvdSipInfoResponse);
    QCOMPARE(m_engine->sendSipInfo(line, QStringLiteral("next"), QStringLiteral("text/plain")), 0);
    QVERIFY(QTest::qWaitFor([&] { return infoAnswered.count() == 1; }, kWaitMs));
    QCOMPARE(m_engine->setLineOnHoldStatus(line, ON_HOLD), 0);
    QVERIFY2(caller.waitPassed(kWaitMs), qPrintable(caller.output()));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, kWaitMs));
    QCOMPARE(holdOk.count(), 1);
    // SIPp's log is complete once it has ended.
    const QStringList answered = mediaLines(caller.receivedAnswer(QStringLiteral("200"), QStringLiteral("1 INVITE")));
    QCOMPARE(answered.size(), answer.size());
    for (int i = 0; i < answer.size(); ++i)
        QVERIFY2(answered.at(i).contains(QRegularExpression(answer.at(i))), qPrintable(answered.join(QLatin1Char('\n'))));
    QString holdOffer;
    for (const QString& message : caller.receivedMessages()) {
        if (message.startsWith(QLatin1String("INVITE ")))
            holdOffer = message;
    }
    QStringList media = mediaLines(holdOffer);
    QCOMPARE(media.size(), answer.size());
    for (int i = 0; i < answer.size(); ++i)
        QVERIFY2(media.at(i).contains(QRegularExpression(answer.at(i))), qPrintable(holdOffer));
    // The direction in the block of the plain line, none in the other.
    int block = -1;
    for (const QString& text : holdOffer.split(QLatin1Char('\n'))) {
        if (text.startsWith(QLatin1String("m=")))
            ++block;
        else if (text.contains(QRegularExpression(QStringLiteral("^a=(sendonly|recvonly|sendrecv|inactive)$"))))
            QVERIFY2(block == plainLine && text == QLatin1String("a=sendonly"), qPrintable(holdOffer));
    }
    QVERIFY2(holdOffer.split(QLatin1Char('\n')).contains(QLatin1String("a=sendonly")), qPrintable(holdOffer));
    QCOMPARE(m_engine->disconnectDeviceFromLine(player, line), 0);
    QCOMPARE(m_engine->disposeFileInputDevice(player), 0);
    QVERIFY(QTest::qWaitFor([&] { return m_engine->getNumberOfFreeLines() == 10; }, kWaitMs));
}

int main(int argc, char** argv)
{
    if (!SipPeers::enterPrivateNetwork({ kEngineIp, kSippIp, kMovedIp }))
        return 1;
    QCoreApplication app(argc, argv);
    TestCallMedia test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_callmedia.moc"
