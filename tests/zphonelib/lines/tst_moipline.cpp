/*
 * Drives a phone line and the pool that owns lines through their public calls, over loopback
 * addresses. The settings object is shared by the whole run and gets its local address once,
 * before the tests; lines and pools are built afresh in each test, so no call state passes from
 * one to the next. Negotiation tests hand a peer's SDP text to a line, then read back the codec
 * settings and the answer text it produced. Creating the RTP session is what gives a line its real
 * port, so tests create it before or after the SDP step depending on whether they play the caller
 * or the called side. The last tests go further and run real packets and device threads.
 */
#include "codecs/codecfactory.h"
#include "devicewiring.h"
#include "enginesettings.h"
#include "filewriterthread.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "networkreaderthread.h"
#include "timeticker.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const char kLocalIp[] = "127.0.9.1";

// conn is a whole session-level c= line with its line end; passing an empty string leaves the
// address out. media has to bring its own line ends too, and may hold several media blocks; extra
// would land in the last of them.
QString offer(const QString &media, const QString &extra = QString(), const QString &conn = "c=IN IP4 127.0.9.2\r\n")
{
    // SDP fixes the order of its lines: the session's c= belongs between s= and t=, so conn is
    // spliced in there instead of being appended.
    return "v=0\r\no=- 1 1 IN IP4 127.0.9.2\r\ns=-\r\n" + conn + "t=0 0\r\n" + media + extra;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data is not a test itself: it runs before its namesake, which is then
// called once for each row.
class TestMoIpLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void usableLineLimits();
    void freeLinesInIndexOrder();
    void lateCancelAck();
    void cancelAckPrevented();
    void callDuration();
    void dtmfEvents_data();
    void dtmfEvents();
    void terminateWithoutSession();
    void negotiation_data();
    void negotiation();
    void answerHasALineForEachOffered_data();
    void answerHasALineForEachOffered();
    void offerInCallKeepsTheSessionsLines_data();
    void offerInCallKeepsTheSessionsLines();
    void g729aQuirk();
    void ptimeKeptAcrossNegotiations();
    void answerGetsTheRealPort();
    void busyPortFallsBackToTheRange();
    void releaseClearsTheCall();
    void devicesStoppedAfterTheReleaseLeaveTheLineFree();
    void linesCarryRtp();
    void deviceThreadsEndBeforeThePoolsLinesGo();

private:
    // Holds the settings file and the recording of the last test. It is removed with the test
    // object, so it outlasts the threads that write into it.
    QTemporaryDir m_dir;
};

// Qt Test calls this once before the other slots, and runs none of them if a check here fails.
// Without it the settings would not hold the address that the SDP checks look for.
void TestMoIpLine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile ini(m_dir.filePath("orx.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The QByteArray comes first because two plain character pointers cannot be added; from there
    // on each + appends text.
    ini.write(QByteArray("[network]\nlocalip=") + kLocalIp + "\n");
    // Closing flushes the buffered text to disk; load() might otherwise read an empty file.
    ini.close();
    // Replaces the list of the machine's addresses with the configured one alone, before load()
    // runs, so the result does not depend on the interfaces of the host.
    EngineSettings::instance()->setAddressLister([] { return QList<QHostAddress>{QHostAddress(kLocalIp)}; });
    QCOMPARE(EngineSettings::instance()->load(m_dir.path()), 0);
    QCOMPARE(EngineSettings::instance()->getLocalIpAddress(), QString(kLocalIp));
}

// A refused limit must leave the old one in force: after 25 is turned down with -3, the pool still
// reports 10.
void TestMoIpLine::usableLineLimits()
{
    MoIpLineManager pool;
    QCOMPARE(pool.setMaxUsableLines(25), -3);
    QCOMPARE(pool.getMaxUsableLines(), 10);
    QCOMPARE(pool.setMaxUsableLines(4), 0);
    QCOMPARE(pool.getMaxUsableLines(), 4);
    // A negative limit is not an error as 25 is. It returns 0 and lifts the limit of 4 back to 10,
    // which is why initLines() then yields ten free lines.
    QCOMPARE(pool.setMaxUsableLines(-1), 0);
    QCOMPARE(pool.getMaxUsableLines(), 10);
    QCOMPARE(pool.initLines(), 0);
    QCOMPARE(pool.getNumberOfFreeLines(), 10);
    // Line ids count from 0, so the tenth line has id 9.
    QCOMPARE(pool.getLine(9)->getLineId(), uint16_t(9));
}

// getFreeLine() reserves what it returns. That status change is what makes the next call move on
// to the next index, so two calls in a row cannot get the same line.
void TestMoIpLine::freeLinesInIndexOrder()
{
    MoIpLineManager pool;
    pool.setMaxUsableLines(3);
    pool.initLines();
    for (int i = 0; i < 3; ++i) {
        MoIpLine *line = pool.getFreeLine();
        QVERIFY(line);
        QCOMPARE(int(line->getLineId()), i);
        QCOMPARE(line->getLineStatus(), int(MoIpLine::LineReserved));
    }
    QVERIFY(!pool.getFreeLine());
    QCOMPARE(pool.getNumberOfBusyLines(), 3);
    // Taking a line by number fails with null both for one already reserved (1) and for one past
    // the three in use (7).
    QVERIFY(!pool.takeLine(1));
    QVERIFY(!pool.takeLine(7));

    pool.releaseLine(1);
    QCOMPARE(pool.getNumberOfFreeLines(), 1);
    // A line whose media has not stopped is not handed out again.
    pool.getLine(1)->setMediaIdle(false);
    QVERIFY(!pool.getFreeLine());
    pool.getLine(1)->setMediaIdle(true);
    QCOMPARE(pool.takeLine(1), pool.getLine(1));
    // A null handle must not match lines that have no call, and this test gives none of them a
    // handle.
    QVERIFY(!pool.findLineBySipHandle(nullptr));
}

void TestMoIpLine::lateCancelAck()
{
    MoIpLineManager pool;
    pool.setMaxUsableLines(2);
    pool.initLines();
    QSignalSpy spy(&pool, &MoIpLineManager::sigLineReportsLateCancelAck);
    pool.getLine(1)->setLineStatus(MoIpLine::CancelSent);
    QVERIFY(spy.wait(TestWaits::kEventMs));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    // Waits on after the first report to show that it comes once and does not repeat while the
    // status stays the same.
    QTest::qWait(700);
    QCOMPARE(spy.count(), 1);
}

// Leaving the cancel state in time must call the report off. The status used here is the other
// cancel state, CancelSentSessionProgress.
void TestMoIpLine::cancelAckPrevented()
{
    MoIpLineManager pool;
    pool.setMaxUsableLines(1);
    pool.initLines();
    QSignalSpy spy(&pool, &MoIpLineManager::sigLineReportsLateCancelAck);
    pool.getLine(0)->setLineStatus(MoIpLine::CancelSentSessionProgress);
    // Has to be shorter than the delay of the report, or the signal would fire before the status
    // changes.
    QTest::qWait(100);
    pool.getLine(0)->setLineStatus(MoIpLine::AudioCallInProgress);
    // Long enough in total, 900 ms from the cancel, for a report that was not called off to show
    // up.
    QTest::qWait(800);
    QCOMPARE(spy.count(), 0);
}

// The duration is in whole seconds: 1100 ms reads as 1, with 100 ms to spare so that a timer
// firing slightly early does not give 0.
void TestMoIpLine::callDuration()
{
    MoIpLine line;
    QCOMPARE(line.getCallDuration(), 0);
    line.setLineStatus(MoIpLine::AudioCallInProgress);
    QTest::qWait(1100);
    QCOMPARE(line.getCallDuration(), 1);
    line.setLineStatus(MoIpLine::LineAvailable);
    // The duration is frozen when the call ends. A clock still running would read 2 after these
    // 2100 ms.
    QTest::qWait(1000);
    QCOMPARE(line.getCallDuration(), 1);
    line.setLineStatus(MoIpLine::AudioCallInProgress);
    // Entering the in-progress state again starts the count from 0, not from the previous call's
    // 1.
    QCOMPARE(line.getCallDuration(), 0);
}

// Events 0 to 9 are the digits, 10 and 11 star and hash, 12 to 15 the letters A to D, and 16 the
// flash, reported as R. Rows just outside, 17 and -1, must produce no signal at all.
void TestMoIpLine::dtmfEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("digit"); // 0: dropped
    QTest::newRow("0") << 0 << int('0');
    QTest::newRow("9") << 9 << int('9');
    QTest::newRow("star") << 10 << int('*');
    QTest::newRow("hash") << 11 << int('#');
    QTest::newRow("A") << 12 << int('A');
    QTest::newRow("D") << 15 << int('D');
    QTest::newRow("flash") << 16 << int('R');
    QTest::newRow("17 dropped") << 17 << 0;
    QTest::newRow("negative dropped") << -1 << 0;
}

// Calls the line's RTP callbacks directly, so no packets are needed. The counts are read straight
// after, without running the event loop, so the pool has to pass the signals on synchronously.
void TestMoIpLine::dtmfEvents()
{
    QFETCH(int, event);
    QFETCH(int, digit);
    MoIpLineManager pool;
    pool.setMaxUsableLines(3);
    pool.initLines();
    QSignalSpy started(&pool, &MoIpLineManager::sigLineReportsDtmfStarted);
    QSignalSpy stopped(&pool, &MoIpLineManager::sigLineReportsDtmfStopped);
    pool.getLine(2)->rtpDtmfStarted(event);
    // 36864 is above 32767, so a duration squeezed into a signed 16-bit value on its way to the
    // signal would come out negative.
    pool.getLine(2)->rtpDtmfStopped(event, 36864);
    QCOMPARE(started.count(), digit ? 1 : 0);
    QCOMPARE(stopped.count(), digit ? 1 : 0);
    if (digit) {
        QCOMPARE(started.at(0).at(0).toInt(), 2);
        QCOMPARE(int(qvariant_cast<char>(started.at(0).at(1))), digit);
        QCOMPARE(int(qvariant_cast<char>(stopped.at(0).at(1))), digit);
        QCOMPARE(stopped.at(0).at(2).toInt(), 36864);
    }
}

// Ending a session that does not exist gives -610. The second call after a successful end gives it
// again, which shows that the first one really cleared the session.
void TestMoIpLine::terminateWithoutSession()
{
    MoIpLine line;
    QCOMPARE(line.terminateRTP(), -610);
    QCOMPARE(line.createRtpSession(0), 0);
    QCOMPARE(line.terminateRTP(), 0);
    QCOMPARE(line.terminateRTP(), -610);
}

// A result of -22 means the description itself is refused, for its address, its media or its
// syntax; -24 means it was readable but offered nothing the line can use. In refused rows the
// codec, payload type, rate and mode are fillers that negotiation() does not compare; dtmfPt is
// compared in all rows, and 101 is the value kept when the offer sets none.
void TestMoIpLine::negotiation_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("payloadType");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("dtmfPt");

    // Our own order is 8 before 0, so PCMU can only come out if the peer's order decides.
    QTest::newRow("peer's first codec wins") << offer("m=audio 40000 RTP/AVP 0 8 101\r\na=rtpmap:101 telephone-event/8000\r\n")
                                             << 0 << "PCMU" << 0 << 8000 << 0 << 101;
    QTest::newRow("pcma first") << offer("m=audio 40000 RTP/AVP 8 0 101\r\n") << 0 << "PCMA" << 8 << 8000 << 0 << 101;
    QTest::newRow("gsm only") << offer("m=audio 40000 RTP/AVP 3\r\n") << 0 << "GSM" << 3 << 8000 << 0 << 101;
    QTest::newRow("g722 only") << offer("m=audio 40000 RTP/AVP 9\r\n") << -24 << "" << -1 << -1 << -1 << 101;
    // Formats without a codec of ours are passed over one by one: 9 and 120 are skipped and 0 is
    // taken.
    QTest::newRow("shared codec behind an unknown one")
        << offer("m=audio 40000 RTP/AVP 9 120 0\r\na=rtpmap:120 opus/48000/2\r\n") << 0 << "PCMU" << 0 << 8000 << 0 << 101;
    // Dynamic payload types are matched by name and rate, and the peer's number is kept. The rate
    // also settles the mode: 32000 gives 2 here, and 16000 gives 1 in the next row.
    QTest::newRow("speex 32k dynamic pt") << offer("m=audio 40000 RTP/AVP 110\r\na=rtpmap:110 speex/32000\r\n")
                                          << 0 << "speex" << 110 << 32000 << 2 << 101;
    // The peer's spelling is in capitals and still matches; the settings then carry our spelling
    // of the name.
    QTest::newRow("speex 16k") << offer("m=audio 40000 RTP/AVP 99\r\na=rtpmap:99 SPEEX/16000\r\n") << 0 << "speex" << 99
                               << 16000 << 1 << 101;
    // The mode is read from the fmtp line and reaches the codec settings unchanged.
    QTest::newRow("g726 with mode fmtp")
        << offer("m=audio 40000 RTP/AVP 94\r\na=rtpmap:94 G726-32/8000\r\na=fmtp:94 mode=7\r\n") << 0 << "G726-32" << 94
        << 8000 << 7 << 101;
    QTest::newRow("telephone-event at 96")
        << offer("m=audio 40000 RTP/AVP 0 96\r\na=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-15\r\n") << 0 << "PCMU"
        << 0 << 8000 << 0 << 96;
    // Dynamic payload types start at 96, so a telephone-event at 90 is ignored and the default 101
    // stays.
    QTest::newRow("telephone-event outside the dynamic range")
        << offer("m=audio 40000 RTP/AVP 0 90\r\na=rtpmap:90 telephone-event/8000\r\n") << 0 << "PCMU" << 0 << 8000 << 0
        << 101;
    QTest::newRow("hold address") << offer("m=audio 40000 RTP/AVP 8\r\n", QString(), "c=IN IP4 0.0.0.0\r\n") << 0
                                  << "PCMA" << 8 << 8000 << 0 << 101;
    // There is no session-level address here; the c= line inside the media block has to be enough.
    QTest::newRow("media-level address") << offer("m=audio 40000 RTP/AVP 8\r\nc=IN IP4 127.0.9.3\r\n", QString(), "")
                                         << 0 << "PCMA" << 8 << 8000 << 0 << 101;
    QTest::newRow("no address") << offer("m=audio 40000 RTP/AVP 8\r\n", QString(), "") << -22 << "" << -1 << -1 << -1
                                << 101;
    // Only a literal IPv4 address is accepted: this name, the out-of-range 999 and the IPv6
    // address below all end in -22 and not in a lookup.
    QTest::newRow("host name") << offer("m=audio 40000 RTP/AVP 8\r\n", QString(), "c=IN IP4 pbx.example\r\n") << -22
                               << "" << -1 << -1 << -1 << 101;
    QTest::newRow("bad ipv4") << offer("m=audio 40000 RTP/AVP 8\r\n", QString(), "c=IN IP4 999.1.2.3\r\n") << -22 << ""
                              << -1 << -1 << -1 << 101;
    QTest::newRow("ipv6") << offer("m=audio 40000 RTP/AVP 8\r\n", QString(), "c=IN IP6 ::1\r\n") << -22 << "" << -1
                          << -1 << -1 << 101;
    QTest::newRow("no media") << offer("") << -22 << "" << -1 << -1 << -1 << 101;
    QTest::newRow("garbage") << "this is not sdp" << -22 << "" << -1 << -1 << -1 << 101;
    QTest::newRow("empty") << "" << -22 << "" << -1 << -1 << -1 << 101;
    // The SDP parser would allocate without bound on this transport.
    QTest::newRow("non-ascii transport") << offer(QStringLiteral("m=audio 40000 R\u00f5TP/AVP 8\r\n")) << -22 << "" << -1
                                         << -1 << -1 << 101;
    // Found by fuzzing: under a transport it does not know, the SDP parser
    // allocated without bound on a format starting with a separator.
    QTest::newRow("format starting with a separator")
        << offer("m=audio 40000 udp ;\r\n") << -22 << "" << -1 << -1 << -1 << 101;
    // The port field reads 4000TPR0 and the transport lacks its first half. The plain formats
    // after them do not save the description.
    QTest::newRow("format after a broken transport")
        << offer("m=audio 4000TPR0 /AVP 110 18 96\r\n") << -22 << "" << -1 << -1 << -1 << 101;
    // Found by fuzzing: the SDP parser skips the spaces and tabs before a
    // line's type, so an indented media line with a format that is no token
    // made it allocate without bound.
    QTest::newRow("indented media line")
        << offer("m=audio 40000 RTP/AVP 8\r\n m=o 0 0 ?\r\n") << -22 << "" << -1 << -1 << -1 << 101;
    // The lone carriage return has to count as a line end, and the tab after it as indentation. A
    // check that split at CRLF alone would see one long attribute here and miss the media line.
    QTest::newRow("media line after a lone carriage return")
        << offer("m=audio 40000 RTP/AVP 8\r\na=x\r\tm=o 0 0 ?\r\n") << -22 << "" << -1 << -1 << -1 << 101;
    // Parentheses are not allowed in an SDP token. The whole description is refused, although
    // format 8 before them would have been usable.
    QTest::newRow("format that is no token") << offer("m=audio 40000 RTP/AVP 8 (0)\r\n") << -22 << "" << -1 << -1
                                              << -1 << 101;
    QTest::newRow("ilbc offered") << offer("m=audio 40000 RTP/AVP 97\r\na=rtpmap:97 iLBC/8000\r\na=fmtp:97 mode=30\r\n")
                                  << -24 << "" << -1 << -1 << -1 << 101;
}

// Plays the calling side: the session and our offer exist before the peer's description arrives.
// The checks then cover the settings the codec will be made from and the text of the agreed
// description, which have to tell the same story.
void TestMoIpLine::negotiation()
{
    QFETCH(QString, remote);
    QFETCH(int, result);
    QFETCH(QString, codec);
    QFETCH(int, payloadType);
    QFETCH(int, rate);
    QFETCH(int, mode);
    QFETCH(int, dtmfPt);

    MoIpLine line;
    QCOMPARE(line.createRtpSession(0), 0);
    const QString local = line.buildLocalSdp(0);
    QVERIFY(local.contains(QString("m=audio %1 RTP/AVP 8 0 3 ").arg(line.getLocalPort())));
    QVERIFY(local.contains(QString("c=IN IP4 ") + kLocalIp));
    QCOMPARE(line.setIncomingSdp(remote.toUtf8().constData()), result);
    const CodecParams params = line.getCodecParams();
    QCOMPARE(line.getDtmfPayloadType(), dtmfPt);
    // A refused description must leave no agreed text behind that could be sent as an answer.
    if (result != 0) {
        QVERIFY(line.getNegotiatedSdp().isEmpty());
        return;
    }
    QCOMPARE(params.codecName, codec);
    QCOMPARE(params.payloadType, payloadType);
    QCOMPARE(params.clockRate, rate);
    QCOMPARE(int(params.codecMode), mode);
    const QString negotiated = line.getNegotiatedSdp();
    // The agreed description narrows the media line to exactly one codec plus telephone-event, for
    // example "RTP/AVP 0 101" in the first row.
    QVERIFY(negotiated.contains(QString("RTP/AVP %1 %2\r\n").arg(payloadType).arg(dtmfPt)));
    QVERIFY(negotiated.contains(QString("a=rtpmap:%1 %2/%3\r\n").arg(payloadType).arg(codec).arg(rate)));
    // arg() replaces all occurrences of the marker, so one value fills both the rtpmap and the
    // fmtp line.
    QVERIFY(negotiated.contains(QString("a=rtpmap:%1 telephone-event/8000\r\na=fmtp:%1 0-16\r\n").arg(dtmfPt)));
    QVERIFY(line.getRemotePort() == 40000);
}

void TestMoIpLine::answerHasALineForEachOffered_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("result");
    // The answer's media lines, "P" for the line's own port.
    QTest::addColumn<QStringList>("media");
    // The three kinds of line have different ports, 40000, 40002 and 40004, so this value shows
    // which of them was taken.
    QTest::addColumn<int>("remotePort");

    // Lists format 0, which the line supports. It is therefore turned down for its transport, not
    // for want of a codec, and its answer line repeats the offered transport and formats.
    const QString encrypted = "m=audio 40002 RTP/SAVP 0 101\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 "
                              "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\r\n";
    const QString plain = "m=audio 40000 RTP/AVP 8 101\r\n";
    const QString video = "m=video 40004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    QTest::newRow("encrypted first") << offer(encrypted + plain) << 0
                                     << QStringList{"m=audio 0 RTP/SAVP 0 101", "m=audio P RTP/AVP 8 101"} << 40000;
    QTest::newRow("encrypted second") << offer(plain + encrypted) << 0
                                      << QStringList{"m=audio P RTP/AVP 8 101", "m=audio 0 RTP/SAVP 0 101"} << 40000;
    QTest::newRow("video beside") << offer(plain + video) << 0
                                  << QStringList{"m=audio P RTP/AVP 8 101", "m=video 0 RTP/AVP 96"} << 40000;
    QTest::newRow("video without a codec first") << offer(video + plain) << 0
                                                 << QStringList{"m=video 0 RTP/AVP 96", "m=audio P RTP/AVP 8 101"}
                                                 << 40000;
    // Port 0 in an offer means that the media line is switched off, so it must be passed over
    // although PCMU would match.
    QTest::newRow("switched-off line first") << offer("m=audio 0 RTP/AVP 0\r\n" + plain) << 0
                                             << QStringList{"m=audio 0 RTP/AVP 0", "m=audio P RTP/AVP 8 101"} << 40000;
    QTest::newRow("no line usable") << offer(encrypted + video) << -24 << QStringList() << 0;
}

// An offer of several media lines: the line takes the first it can carry,
// and its answer has one media line for each offered, in the offer's order,
// those not taken with port 0 (RFC 3264, 6). A direction set later (hold)
// lands in the taken line's block.
void TestMoIpLine::answerHasALineForEachOffered()
{
    QFETCH(QString, remote);
    QFETCH(int, result);
    QFETCH(QStringList, media);
    QFETCH(int, remotePort);

    MoIpLine line;
    QCOMPARE(line.createRtpSession(0), 0);
    line.buildLocalSdp(0);
    QCOMPARE(line.setIncomingSdp(remote.toUtf8().constData()), result);
    if (result != 0)
        return;
    QCOMPARE(int(line.getRemotePort()), remotePort);
    const QString answer = line.getNegotiatedSdp();
    const QStringList lines = answer.split("\r\n");
    QStringList answered = lines.filter(QRegularExpression("^m="));
    // Puts the letter P in place of the line's own port, which changes from run to run. With port
    // 20000, "m=audio 20000 RTP/AVP 8 101" becomes "m=audio P RTP/AVP 8 101"; lines with port 0
    // stay as they are.
    answered.replaceInStrings(QRegularExpression("^(m=\\w+ )" + QString::number(line.getLocalPort()) + " "), "\\1P ");
    QCOMPARE(answered, media);
    // Attributes only in the taken line's block; a direction there when a
    // line not taken follows it.
    int taken = 0;
    // Relies on a rule for the rows: one with result 0 must list a line with P, or the index runs
    // off the end.
    while (!media.at(taken).contains(" P "))
        ++taken;
    // Starts at -1, before the first media line, so an attribute at session level fails the check
    // below just as one in the wrong block does.
    int block = -1;
    bool direction = false;
    for (const QString &text : lines) {
        if (text.startsWith("m="))
            ++block;
        else if (text.startsWith("a="))
            QVERIFY2(block == taken, qPrintable(answer));
        direction = direction || text == "a=sendrecv";
    }
    // With two media lines, a taken line at index 0 gives 1 < 2 and needs a direction; at index 1
    // it gives 2 < 2 and must have none.
    QCOMPARE(direction, taken + 1 < media.size());
}

// An empty remote leaves the line with no agreed description. The first and dtmf columns are the
// payload types that must open and close the list of formats; the attributes must appear word for
// word.
void TestMoIpLine::offerInCallKeepsTheSessionsLines_data()
{
    QTest::addColumn<QString>("remote");
    // The offer's media lines, "TAKEN" for the one in use.
    QTest::addColumn<QStringList>("media");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("dtmf");
    // Our payload types that the offer leaves out.
    QTest::addColumn<QList<int>>("leftOut");
    QTest::addColumn<QStringList>("attributes");

    const QString encrypted = "m=audio 40002 RTP/SAVP 0 101\r\na=crypto:1 AES_CM_128_HMAC_SHA1_80 "
                              "inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\r\n";
    const QString plain = "m=audio 40000 RTP/AVP 8 101\r\n";
    const QString video = "m=video 40004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    const QStringList pcma{"a=rtpmap:8 PCMA/8000", "a=rtpmap:101 telephone-event/8000", "a=fmtp:101 0-16"};
    // With nothing agreed, the offer falls back to our own order and numbers: one media line, PCMA
    // first, telephone-event at 101.
    QTest::newRow("nothing settled") << QString() << QStringList{"TAKEN"} << 8 << 101 << QList<int>{} << pcma;
    QTest::newRow("one line") << offer(plain) << QStringList{"TAKEN"} << 8 << 101 << QList<int>{} << pcma;
    QTest::newRow("encrypted line turned down first")
        << offer(encrypted + plain) << QStringList{"m=audio 0 RTP/SAVP 0 101", "TAKEN"} << 8 << 101 << QList<int>{}
        << pcma;
    QTest::newRow("video turned down after")
        << offer(plain + video) << QStringList{"TAKEN", "m=video 0 RTP/AVP 96"} << 8 << 101 << QList<int>{} << pcma;
    // The peer's numbers for the codec in use (speex/16000, ours 99) and
    // for telephone-event (96, ours for AAL2-G726-32) stay theirs.
    QTest::newRow("the call's own payload types")
        << offer("m=audio 40000 RTP/AVP 110 96\r\na=rtpmap:110 speex/16000\r\na=rtpmap:96 telephone-event/8000\r\n")
        << QStringList{"TAKEN"} << 110 << 96 << QList<int>{99}
        << QStringList{"a=rtpmap:110 speex/16000", "a=rtpmap:96 telephone-event/8000", "a=fmtp:96 0-16"};
}

// The offer a line makes for its call in progress (the peer asked for one
// with a re-INVITE without SDP): one media line for each of the call's, in
// their order, those turned down still with port 0; the one in use with
// the line's port and every codec of ours, the one in use first with the
// call's payload type, telephone-event last with the call's; no payload
// type mapped twice; a direction in that block only; no placeholder left.
void TestMoIpLine::offerInCallKeepsTheSessionsLines()
{
    QFETCH(QString, remote);
    QFETCH(QStringList, media);
    QFETCH(int, first);
    QFETCH(int, dtmf);
    QFETCH(QList<int>, leftOut);
    QFETCH(QStringList, attributes);

    MoIpLine line;
    QCOMPARE(line.createRtpSession(0), 0);
    if (!remote.isEmpty()) {
        QCOMPARE(line.setIncomingSdp(remote.toUtf8().constData()), 0);
        // A positive rate proves that a codec was agreed; otherwise the offer would be tested in
        // the same state as the row without a remote.
        QVERIFY(line.getNegotiatedRate() > 0);
    }
    const QString port = QString::number(line.getLocalPort());
    const QString offered = line.buildOfferInCall();
    QVERIFY2(!offered.contains("-oOo-"), qPrintable(offered));
    QVERIFY2(offered.startsWith("v=0\r\n") && offered.contains(QString("c=IN IP4 %1\r\n").arg(kLocalIp)),
             qPrintable(offered));

    // Our codecs: those of a new call's offer.
    QList<int> ours;
    QMap<int, QString> ourMaps;
    // Uses the line's own description if it has one, else the codec factory's template. In a media
    // line the first three words are skipped, leaving the formats; "a=rtpmap:8 PCMA/8000" is cut
    // after its nine leading characters into 8 and "PCMA/8000".
    for (const QString &text : line.getLocalSdp().isEmpty() ? CodecFactory::instance()->getSdpTemplate().split("\r\n")
                                                            : line.getLocalSdp().split("\r\n")) {
        if (text.startsWith("m="))
            for (const QString &format : text.split(' ').mid(3))
                ours.append(format.toInt());
        else if (text.startsWith("a=rtpmap:"))
            ourMaps.insert(text.mid(9).section(' ', 0, 0).toInt(), text.section(' ', 1));
    }
    QList<int> expected{first};
    // Keeps our order but drops whatever would clash. In the last row 110 and 96 now belong to the
    // peer's numbering, 99 would offer the codec in use a second time, and our own telephone-event
    // would be a second one beside 96.
    for (const int format : qAsConst(ours)) {
        if (format != first && format != dtmf && !leftOut.contains(format)
            && !ourMaps.value(format).startsWith("telephone-event"))
            expected.append(format);
    }
    expected.append(dtmf);

    const QStringList lines = offered.split("\r\n");
    const QStringList mediaLines = lines.filter(QRegularExpression("^m="));
    QCOMPARE(mediaLines.size(), media.size());
    const int taken = int(media.indexOf("TAKEN"));
    for (int i = 0; i < media.size(); ++i) {
        if (i != taken) {
            QCOMPARE(mediaLines.at(i), media.at(i));
            continue;
        }
        // The taken line keeps the port of the running session, so the peer can go on sending to
        // the same place.
        QVERIFY2(mediaLines.at(i).startsWith("m=audio " + port + " RTP/AVP "), qPrintable(offered));
        QList<int> formats;
        for (const QString &format : mediaLines.at(i).split(' ').mid(3))
            formats.append(format.toInt());
        QCOMPARE(formats, expected);
    }
    int block = -1;
    int directions = 0;
    QSet<int> mapped;
    for (const QString &text : lines) {
        if (text.startsWith("m="))
            ++block;
        else if (text.startsWith("a="))
            QVERIFY2(block == taken, qPrintable(offered));
        if (text.startsWith("a=rtpmap:")) {
            const int format = text.mid(9).section(' ', 0, 0).toInt();
            QVERIFY2(!mapped.contains(format), qPrintable(offered));
            mapped.insert(format);
            // Our own codecs keep our names for them.
            if (format != first && format != dtmf)
                QCOMPARE(text.section(' ', 1), ourMaps.value(format));
        }
        if (text == "a=sendrecv")
            ++directions;
    }
    // Unlike the answer, which has a direction only if another media line follows, the offer must
    // carry exactly one in all cases.
    QCOMPARE(directions, 1);
    for (const QString &attribute : attributes)
        QVERIFY2(lines.contains(attribute), qPrintable(offered));
}

// Some peers name format 18 "G729a". The stored description must come out with the name G729 and
// an added annexb=no line, which shows that the text is corrected before it is kept.
void TestMoIpLine::g729aQuirk()
{
    MoIpLine line;
    line.buildLocalSdp(0);
    QCOMPARE(line.setIncomingSdp(offer("m=audio 40000 RTP/AVP 18 0\r\na=rtpmap:18 G729a/8000\r\n").toUtf8().constData()), 0);
    QVERIFY(line.getRemoteSdp().endsWith("a=rtpmap:18 G729/8000\r\na=fmtp:18 annexb=no\r\n"));
    // Format 18 comes first in the offer but is passed over, so the choice falls on 0.
    QCOMPARE(line.getCodecParams().codecName, QString("PCMU"));
}

void TestMoIpLine::ptimeKeptAcrossNegotiations()
{
    MoIpLine line;
    line.buildLocalSdp(0);
    QCOMPARE(line.setIncomingSdp(offer("m=audio 40000 RTP/AVP 8\r\na=ptime:30\r\na=maxptime:60\r\n").toUtf8().constData()), 0);
    QCOMPARE(line.getCodecParams().ptime, 30);
    QCOMPARE(line.getCodecParams().maxptime, 60);
    // A new description without ptime keeps it; an absurd one is ignored.
    QCOMPARE(line.setIncomingSdp(offer("m=audio 40002 RTP/AVP 8\r\n").toUtf8().constData()), 0);
    QCOMPARE(line.getCodecParams().ptime, 30);
    QCOMPARE(line.setIncomingSdp(offer("m=audio 40002 RTP/AVP 8\r\na=ptime:5000\r\na=ptime:x\r\n").toUtf8().constData()), 0);
    QCOMPARE(line.getCodecParams().ptime, 30);
    // The port comes from the later descriptions, so they were applied as a whole and only their
    // packet times were ignored.
    QCOMPARE(line.getRemotePort(), 40002u);
}

void TestMoIpLine::answerGetsTheRealPort()
{
    MoIpLine line;
    QCOMPARE(line.setIncomingSdp(offer("m=audio 40000 RTP/AVP 8 101\r\n").toUtf8().constData()), 0);
    // An incoming call: the answer is built before the session exists.
    QCOMPARE(line.getNegotiatedRate(), 8000);
    QCOMPARE(line.getNegotiatedCodecName(), QString("PCMA"));
    QVERIFY(line.getLocalSdp().contains("m=audio 65000 RTP/AVP"));
    // Opening the session has to rewrite the port in both texts, the local description and the
    // agreed one; otherwise the peer would be told to send to 65000.
    QCOMPARE(line.createRtpSession(0), 0);
    const QString port = QString::number(line.getLocalPort());
    QVERIFY(line.getLocalPort() != 0);
    const QString answer = line.getNegotiatedSdp();
    QVERIFY(answer.contains("m=audio " + port + " RTP/AVP 8 101\r\n"));
    QVERIFY(!answer.contains("65000"));
    QVERIFY(line.getLocalSdp().contains("m=audio " + port + " "));
}

// The requested port is a wish, not a demand. The call still returns 0 on another port, so callers
// must read getLocalPort() afterwards. Line a has to stay alive meanwhile to keep the port
// occupied.
void TestMoIpLine::busyPortFallsBackToTheRange()
{
    MoIpLine a, b;
    QCOMPARE(a.createRtpSession(0), 0);
    const uint16_t taken = a.getLocalPort();
    QCOMPARE(b.createRtpSession(taken), 0);
    QVERIFY(b.getLocalPort() != 0);
    QVERIFY(b.getLocalPort() != taken);
    QVERIFY(b.buildLocalSdp(0).contains(QString("m=audio %1 ").arg(b.getLocalPort())));
}

// Sets everything a call leaves on a line to a value other than its resting one, so that each
// check after the release shows a real reset.
void TestMoIpLine::releaseClearsTheCall()
{
    MoIpLineManager pool;
    pool.setMaxUsableLines(1);
    pool.initLines();
    MoIpLine *line = pool.getFreeLine();
    QCOMPARE(line->createRtpSession(0), 0);
    // Marks the media as running by hand, with no device attached. isFree() at the end holds only
    // if the release turns this back.
    line->setMediaIdle(false);
    line->buildLocalSdp(0);
    QCOMPARE(line->setIncomingSdp(offer("m=audio 40000 RTP/AVP 8\r\n").toUtf8().constData()), 0);
    // 0 differs from the 4 that a line without a call reports, so the later check cannot pass by
    // chance.
    line->setHoldStatus(0);
    QCOMPARE(line->getHoldStatus(), 0);
    line->setLineStatus(MoIpLine::AudioCallInProgress);
    pool.releaseLine(0);
    QCOMPARE(line->getLineStatus(), 0);
    QCOMPARE(line->getHoldStatus(), 4);
    QVERIFY(line->getNegotiatedSdp().isEmpty());
    QVERIFY(line->getLocalSdp().isEmpty());
    QCOMPARE(line->getCodecParams().codecName, QString("NOCODEC"));
    // The session object outlives the release; it is closed, not deleted, and can still be asked
    // for its state.
    QVERIFY(!line->getRtpSession()->IsActive());
    QVERIFY(line->isFree());
}

// A release that finds none of the line's devices running closes the
// call's session at once. Devices routed to the line after that (a late
// report of the call's start) leave the line free when they stop.
void TestMoIpLine::devicesStoppedAfterTheReleaseLeaveTheLineFree()
{
    MoIpLineManager pool;
    pool.setMaxUsableLines(1);
    pool.initLines();
    MoIpLine *line = pool.getFreeLine();
    QCOMPARE(line->createRtpSession(0), 0);
    line->setLineStatus(MoIpLine::AudioCallInProgress);
    pool.releaseLine(0);
    QVERIFY(!line->getRtpSession()->IsActive());
    QVERIFY(line->isFree());

    // Stands for a device routed to the line after the release. It blocks the line again although
    // the call is over.
    line->setMediaIdle(false);
    QVERIFY(!pool.getFreeLine());
    // What the end of each device's thread runs.
    line->rtpStopRequest();
    // The session is already closed at this point, so the stop request must free the line even
    // when there is nothing left to close; otherwise the pool would lose the line for good.
    QVERIFY(line->isFree());
    QCOMPARE(pool.getFreeLine(), line);
}

// Runs a full offer and answer between two lines. Line a opens its session before it writes the
// offer, and b opens its own before the answer is read, so both texts carry real ports.
void TestMoIpLine::linesCarryRtp()
{
    MoIpLine a, b;
    QCOMPARE(a.createRtpSession(0), 0);
    const QString offerText = a.buildLocalSdp(0);
    QCOMPARE(b.setIncomingSdp(offerText.toUtf8().constData()), 0);
    QCOMPARE(b.getNegotiatedCodecName(), QString("PCMA"));
    QCOMPARE(b.createRtpSession(0), 0);
    const QString answer = b.getNegotiatedSdp();
    QCOMPARE(a.setIncomingSdp(answer.toUtf8().constData()), 0);
    QCOMPARE(a.getCodecParams().codecName, QString("PCMA"));
    QCOMPARE(a.getRemotePort(), uint32_t(b.getLocalPort()));
    QCOMPARE(b.getRemotePort(), uint32_t(a.getLocalPort()));
    // Starts only after both sides know each other's port, since the flow needs a destination.
    QCOMPARE(a.startRtpFlow(), 0);
    QCOMPARE(b.startRtpFlow(), 0);

    // 160 bytes are 20 ms of A-law at 8000 samples a second. Only the first byte is 0x55, the rest
    // are zero; the receiver checks the length and not the content.
    const char payload[160] = {0x55};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(a.getRtpSession()->SendPacket(payload, sizeof(payload)), 0);
    // Lives outside the lambda because QTRY_VERIFY calls that again and again until it returns
    // true; packets may arrive spread over several rounds and the count has to add up.
    int received = 0;
    QTRY_VERIFY(([&] {
        RTPSession *s = b.getRtpSession();
        // Keeps the session's own thread away from the packet lists while they are read; it has to
        // be paired with EndDataAccess() before the lambda returns.
        s->BeginDataAccess();
        if (s->GotoFirstSourceWithData()) {
            while (RTPPacket *p = s->GetNextPacket()) {
                // The sender passed no payload type, so an 8 here shows that the session was set
                // up from the agreed codec.
                if (p->GetPayloadType() == 8 && p->GetPayloadLength() == 160)
                    ++received;
                // A packet taken from the session belongs to the caller and has to be given back
                // through the session that made it.
                s->DeletePacket(p);
            }
        }
        s->EndDataAccess();
        return received == 5;
    }()));
}

void TestMoIpLine::deviceThreadsEndBeforeThePoolsLinesGo()
{
    // The process ends with exit() during a call, without the engine's
    // shutdown: the sound card's thread still mixes the line's receiver
    // when the pool goes.
    TimeTicker ticker(1);
    ticker.start();
    // Held by pointer so that the test can destroy the pool while the speaker thread still exists.
    auto pool = std::make_unique<MoIpLineManager>();
    pool->setMaxUsableLines(1);
    pool->initLines();
    MoIpLine *line = pool->getFreeLine();
    // Supplies a genuine description, so that the line has agreed on a codec and can decode for
    // the speaker.
    MoIpLine peer;
    QCOMPARE(peer.createRtpSession(0), 0);
    QCOMPARE(line->setIncomingSdp(peer.buildLocalSdp(0).toUtf8().constData()), 0);
    QCOMPARE(line->createRtpSession(0), 0);
    CodecParams params = line->getCodecParams();
    QCOMPARE(line->getNetworkReader()->setCodec(CodecFactory::createCodec(params), params), 0);
    // A file writer takes the place of the sound card, so the test needs no audio hardware.
    // Connecting it below is what starts its thread.
    FileWriterThread speaker(m_dir.filePath(QStringLiteral("speaker.wav")));
    QVERIFY(DeviceWiring::connectDevices(line->getNetworkReader(), &speaker));
    QVERIFY(speaker.isRunning());

    // Destroying the pool has to stop the attached thread and wait for its end. The next check
    // follows at once, so a mere request to stop would not do.
    pool.reset();
    QVERIFY(!speaker.isRunning());
    ticker.stop();
    // The ticker's thread must have ended before the object goes out of scope.
    ticker.wait();
}

// Runs under a QCoreApplication, so no display is needed while the timers and signal waits still
// have their event loop.
QTEST_GUILESS_MAIN(TestMoIpLine)
#include "tst_moipline.moc"
