// The Action URL listener on its own: callbacks accepted only from the
// phone's address (plain IPv4 and IPv4-mapped), the remote-control POST
// with right and wrong credentials, requests it leaves unanswered, split
// requests; and the cutting of a callback into its event and fields.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include "deskphonenetwork.h"
#include "devices/actionurlevent.h"
#include "devices/actionurlserver.h"
#include "scripteddeskphone.h"

using namespace DeskPhoneNetwork;

namespace {

// A complete call event as the phone sends it. The first segment must hold the whole request, and
// the callid field stands last so that splitCallback() can cut the text just before it.
const QByteArray kCallback = "GET /INCOMING/?parameters=0*105%40pbx&name=Front%20Desk&callid=7 HTTP/1.1\r\n"
                             "Host: 127.0.0.1:5038\r\n\r\n";
// The fixed part of the answer only. The server appends its local date and time and a line feed,
// so tests compare this text with startsWith() and look at the rest separately.
const QByteArray kAccepted = "HTTP/1.0 200 Ok\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                             "<h1>ActionUrl request accepted</h1>\n";

// Gives the digest as 32 lower-case hex digits. The case matters, because the remote-control rows
// expect the same digest in upper case to be refused.
QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// Content-Length is counted from the body, so a row can change its body without touching the
// header. The header ends at the first empty line, which is where
// splitRemoteControlNeverAnswered() cuts.
QByteArray post(const QByteArray &body)
{
    return "POST /remote HTTP/1.1\r\nHost: 127.0.0.1:5038\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Builds one command element, with the name as both opening and closing tag. The digest is passed
// in ready made, so that a row can hand over a wrong one; extra goes in behind the credentials,
// for instance the number to call.
QByteArray command(const QByteArray &name, const QByteArray &user, const QByteArray &digest,
                   const QByteArray &extra = QByteArray())
{
    return "<" + name + "><username>" + user + "</username><pwd_md5>" + digest + "</pwd_md5>" + extra + "</"
        + name + ">";
}

// Builds the expected reply, whose inner tag is the name of the command answered. Success carries
// code 0 and a refusal code 10. With an empty name the tags shrink to "<>" and "</>", which is
// just what the "no command" row expects.
QByteArray response(const QByteArray &name, bool ok)
{
    return "<?xml version=\"1.0\"?><zpbx_response><" + name
        + (ok ? "><error_code><code>0</code><message>Success</message></error_code></"
              : "><error_code><code>10</code><message>Error - Authentication failed</message></error_code></")
        + name + "></zpbx_response>\n";
}

} // namespace

// The tests that need a listener build their own on the fixed port 5038, as a local variable. It
// is destroyed when the function returns, which frees the port for the next row; a server kept
// longer would stop the following one from listening. The other end is played by
// ScriptedDeskPhone::sendRaw(), which connects from a chosen local address, since the sender's
// address decides what a callback gets. eventCutting() and samePeer() call static functions and
// open no socket.
class TestActionUrlServer : public QObject
{
    Q_OBJECT

private slots:
    void callbackFromPhone_data();
    void callbackFromPhone();
    void callbackFromStranger_data();
    void callbackFromStranger();
    void remoteControl_data();
    void remoteControl();
    void leftUnanswered_data();
    void leftUnanswered();
    void splitCallback();
    void splitRemoteControlNeverAnswered();
    void eventCutting_data();
    void eventCutting();
    void samePeer_data();
    void samePeer();
};

void TestActionUrlServer::callbackFromPhone_data()
{
    QTest::addColumn<QString>("listenOn");
    // Listening on an IPv4 address yields plain IPv4 peers. The empty text in the next row stands
    // for QHostAddress::Any, a dual-stack socket that reports the same phone as ::ffff:a.b.c.d, so
    // both forms of the address are covered.
    QTest::newRow("IPv4 listener") << kClientIp;
    QTest::newRow("every address, IPv4-mapped peer") << QString();
}

void TestActionUrlServer::callbackFromPhone()
{
    QFETCH(QString, listenOn);
    ActionUrlServer server(listenOn.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(listenOn), 5038,
                           QStringLiteral("admin"), QStringLiteral("pw"), kPhoneIp);
    // Checked first, so that a port already in use shows up here and not as a missing reply
    // further down.
    QVERIFY(server.isListening());
    QSignalSpy arrived(&server, &ActionUrlServer::sigActionUrlArrived);

    // Taken just before and just after the exchange: the date in the reply has to lie between the
    // two.
    const QDateTime sent = QDateTime::currentDateTime();
    const auto exchange = ScriptedDeskPhone::sendRaw(kPhoneIp, kClientIp, 5038, {kCallback});
    const QDateTime answered = QDateTime::currentDateTime();
    QVERIFY(exchange.closedByPeer);
    QVERIFY2(exchange.reply.startsWith(kAccepted), exchange.reply.constData());
    // Then the local date and time, in the text form of the machine's
    // language, and a line feed. Compared as written, not read back: Qt
    // cannot read back some languages' forms ("Mi. Dez. 16 15:55:41 2026").
    const QByteArray date = exchange.reply.mid(kAccepted.size());
    QVERIFY(date.endsWith('\n'));
    QStringList during;
    // Starts at the whole second, because the reply has no milliseconds. Sent at 10:00:00.900 and
    // answered at 10:00:02.100, the list holds :00, :01 and :02. Counting from .900 would step
    // from :01.900 to :02.900, past the end, and miss :02.
    for (QDateTime second = sent.addMSecs(-sent.time().msec()); second <= answered; second = second.addSecs(1))
        during << second.toString(Qt::TextDate);
    // The final line feed is taken off before the search, as the texts in the list have none.
    QVERIFY2(during.contains(QString::fromUtf8(date.chopped(1))),
             qPrintable(QString::fromUtf8(date) + QStringLiteral(" is none of ") + during.join(QStringLiteral(", "))));
    // Must come before at(0): a failed comparison leaves the function, so an empty spy is never
    // indexed.
    QCOMPARE(arrived.size(), 1);
    // The signal carries the whole request, headers included, and not just its path.
    QCOMPARE(arrived.at(0).at(0).toString(), QString::fromUtf8(kCallback));
    // Every connection's socket is gone once it is answered.
    QTRY_VERIFY(server.findChildren<QTcpSocket *>().isEmpty());
}

// Both rows send from kOtherIp. The first has a phone address that does not match the sender, the
// second has none at all, which must mean that nobody is accepted and not that everybody is.
void TestActionUrlServer::callbackFromStranger_data()
{
    QTest::addColumn<QString>("acceptedPeer");
    QTest::newRow("another address") << kPhoneIp;
    QTest::newRow("no phone address") << QString();
}

void TestActionUrlServer::callbackFromStranger()
{
    QFETCH(QString, acceptedPeer);
    ActionUrlServer server(QHostAddress::Any, 5038, QStringLiteral("admin"), QStringLiteral("pw"), acceptedPeer);
    QSignalSpy arrived(&server, &ActionUrlServer::sigActionUrlArrived);
    const auto exchange = ScriptedDeskPhone::sendRaw(kOtherIp, kClientIp, 5038, {kCallback});
    // Tells a refusal from a failed connection: the stranger does get connected, and is then
    // closed on without a byte of reply and without a signal.
    QVERIFY(exchange.connected);
    QVERIFY(exchange.closedByPeer);
    QCOMPARE(exchange.reply, QByteArray());
    QCOMPARE(arrived.size(), 0);
}

void TestActionUrlServer::remoteControl_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("numberToCall");
    QTest::addColumn<int>("hangups");
    QTest::addColumn<int>("recordings");

    // Digest of the password that remoteControl() gives its server. The two have to be changed
    // together, or the "right" rows turn into refusals.
    const QByteArray good = md5("pa/ss");
    QTest::newRow("click2call, right")
        << "<zpbx_request>" + command("click2call", "admin", good, "<number_to_call>0612</number_to_call>")
               + "</zpbx_request>"
        << response("click2call", true) << "0612" << 0 << 0;
    QTest::newRow("click2call, wrong digest")
        << "<zpbx_request>" + command("click2call", "admin", md5("other"), "<number_to_call>0612</number_to_call>")
               + "</zpbx_request>"
        << response("click2call", false) << QString() << 0 << 0;
    // The digest is the right one but for the case of its letters, and is still refused: the
    // comparison is by exact text.
    QTest::newRow("click2call, upper-case digest")
        << "<zpbx_request>" + command("click2call", "admin", good.toUpper(), "<number_to_call>1</number_to_call>")
               + "</zpbx_request>"
        << response("click2call", false) << QString() << 0 << 0;
    // The digest is right and only the first letter of the user differs, so this row fails on the
    // user name alone.
    QTest::newRow("hangupcall, wrong user")
        << "<zpbx_request>" + command("hangupcall", "Admin", good) + "</zpbx_request>"
        << response("hangupcall", false) << QString() << 0 << 0;
    QTest::newRow("triggerRecCall, right")
        << "<zpbx_request>" + command("triggerRecCall", "admin", good) + "</zpbx_request>"
        << response("triggerRecCall", true) << QString() << 0 << 1;
    // The first command succeeds and the second has a wrong digest. The single reply is named
    // after the last command, hangupcall, yet reports success because click2call passed. The call
    // to 5 is requested, while the refused hangup gives no signal.
    QTest::newRow("two commands: the last names the reply, either succeeds")
        << "<zpbx_request>" + command("click2call", "admin", good, "<number_to_call>5</number_to_call>")
               + command("hangupcall", "admin", md5("x")) + "</zpbx_request>"
        << response("hangupcall", true) << "5" << 0 << 0;
    QTest::newRow("no command") << QByteArray("<zpbx_request></zpbx_request>") << response("", false) << QString()
                                << 0 << 0;
}

void TestActionUrlServer::remoteControl()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, reply);
    QFETCH(QString, numberToCall);
    QFETCH(int, hangups);
    QFETCH(int, recordings);

    // The password contains a slash and matches the digest in the data rows. The accepted phone
    // address is set too, although the requests come from another one.
    ActionUrlServer server(QHostAddress::Any, 5038, QStringLiteral("admin"), QStringLiteral("pa/ss"), kPhoneIp);
    QSignalSpy call(&server, &ActionUrlServer::sigMakeCallRequested);
    QSignalSpy hangup(&server, &ActionUrlServer::sigHangupCallRequested);
    QSignalSpy record(&server, &ActionUrlServer::sigTriggerRecCallRequested);

    // From any address: remote control is not the phone's.
    const auto exchange = ScriptedDeskPhone::sendRaw(kOtherIp, kClientIp, 5038, {post(body)});
    QVERIFY(exchange.closedByPeer);
    QCOMPARE(exchange.reply, reply);
    // An empty number in the row stands for "no call expected", so the signal's argument is read
    // only when there is a number to compare.
    QCOMPARE(call.size(), numberToCall.isEmpty() ? 0 : 1);
    if (!numberToCall.isEmpty())
        QCOMPARE(call.at(0).at(0).toString(), numberToCall);
    QCOMPARE(hangup.size(), hangups);
    QCOMPARE(record.size(), recordings);
}

// These requests come from the phone's own address, so the address cannot be the reason for the
// silence. The form of the request is.
void TestActionUrlServer::leftUnanswered_data()
{
    QTest::addColumn<QByteArray>("request");
    // Works on a copy, as replace() changes the array in place and kCallback is shared by the
    // other tests.
    QTest::newRow("lower-case method") << QByteArray(kCallback).replace("GET", "get");
    // The command element is there, but without the zpbx_request element around it.
    QTest::newRow("POST without the request tag") << post("<click2call></click2call>");
    QTest::newRow("another method") << QByteArray("PUT /INCOMING/?parameters=1 HTTP/1.1\r\n\r\n");
    // The length has to be given, because a QByteArray made from a plain literal would end at the
    // NUL and be empty. It counts 1 for the NUL, 3 for GET, 1 blank, 10 for the path, 1 blank, 8
    // for the version and 4 for the line ends: 28.
    QTest::newRow("NUL first") << QByteArray("\0GET /INCOMING/ HTTP/1.1\r\n\r\n", 28);
}

void TestActionUrlServer::leftUnanswered()
{
    QFETCH(QByteArray, request);
    ActionUrlServer server(QHostAddress::Any, 5038, QStringLiteral("admin"), QStringLiteral("pw"), kPhoneIp);
    QSignalSpy arrived(&server, &ActionUrlServer::sigActionUrlArrived);
    const auto exchange = ScriptedDeskPhone::sendRaw(kPhoneIp, kClientIp, 5038, {request}, 50, 400);
    QVERIFY(exchange.connected);
    // The difference from a stranger's callback: the connection is left open, not closed.
    QVERIFY(!exchange.closedByPeer);
    QCOMPARE(exchange.reply, QByteArray());
    QCOMPARE(arrived.size(), 0);
}

void TestActionUrlServer::splitCallback()
{
    ActionUrlServer server(QHostAddress::Any, 5038, QStringLiteral("admin"), QStringLiteral("pw"), kPhoneIp);
    QSignalSpy arrived(&server, &ActionUrlServer::sigActionUrlArrived);
    // Cuts behind "Front%20Desk", so the first part is a usable request line without its call id,
    // its version and its headers.
    const int cut = kCallback.indexOf("&callid");
    const auto exchange =
        ScriptedDeskPhone::sendRaw(kPhoneIp, kClientIp, 5038, {kCallback.left(cut), kCallback.mid(cut)});
    QVERIFY(exchange.reply.startsWith(kAccepted));
    // The first segment alone was the request.
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived.at(0).at(0).toString(), QString::fromUtf8(kCallback.left(cut)));
}

// The counterpart of splitCallback() for POST: the credentials and the command arrive in a second
// segment, and the server does not put the two together. All of the request is valid, so the cut
// alone accounts for the missing reply and call.
void TestActionUrlServer::splitRemoteControlNeverAnswered()
{
    ActionUrlServer server(QHostAddress::Any, 5038, QStringLiteral("admin"), QStringLiteral("pw"), kPhoneIp);
    QSignalSpy call(&server, &ActionUrlServer::sigMakeCallRequested);
    const QByteArray request = post("<zpbx_request>" + command("click2call", "admin", md5("pw"),
                                                                "<number_to_call>1</number_to_call>")
                                    + "</zpbx_request>");
    // The 4 is the length of the empty line's "\r\n\r\n", which puts the complete header in the
    // first segment and the body in the second.
    const int cut = request.indexOf("\r\n\r\n") + 4;
    const auto exchange =
        ScriptedDeskPhone::sendRaw(kPhoneIp, kClientIp, 5038, {request.left(cut), request.mid(cut)}, 80, 500);
    QCOMPARE(exchange.reply, QByteArray());
    QCOMPARE(call.size(), 0);
}

void TestActionUrlServer::eventCutting_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("outgoing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("fields"); // remote, display name, call id

    const QString tail = QStringLiteral(" HTTP/1.1\r\nHost: x\r\n\r\n");
    // The remote party is cut at the encoded "@": 0*105%40pbx becomes 0*105.
    QTest::newRow("incoming") << "GET /INCOMING/?parameters=0*105%40pbx&name=Front%20Desk&callid=7" + tail << true
                              << false << int(ActionUrlEvent::None)
                              << QStringList{"0*105", "Front Desk", "7"};
    // The remote party is turned to upper case. The call id has blanks in it, so the path cannot
    // end at the first blank after the method; runs of blanks shrink to one and the outer ones go,
    // making "8 9".
    QTest::newRow("outgoing") << "GET /OUTGOING/?parameters=abc%40h&name=N&callid= 8  9 " + tail << false << true
                              << int(ActionUrlEvent::None) << QStringList{"ABC", "N", "8 9"};
    QTest::newRow("missed") << "GET /MISSED/?parameters=12%2A34&name=n&callid=3" + tail << false << false
                            << int(ActionUrlEvent::Missed) << QStringList{"12*34", "n", "3"};
    QTest::newRow("connected") << "GET /CONNECTED/?parameters=%2334&name=n&callid=3" + tail << false << false
                               << int(ActionUrlEvent::Connected) << QStringList{"#34", "n", "3"};
    // DISCONNECTED contains CONNECTED, so a plain search for the shorter word would take this
    // event for the other one. UNHOLD and HOLD below are the same case.
    QTest::newRow("disconnected is not connected")
        << "GET /DISCONNECTED/?parameters=1&name=n&callid=3" + tail << false << false
        << int(ActionUrlEvent::Disconnected) << QStringList{"1", "n", "3"};
    // Without a name field the remote party has no end mark and runs on to the end of the path, in
    // upper case: "5&CALLID=4". The display name comes out as 5 and the call id is still found.
    QTest::newRow("hold without name") << "GET /HOLD/?parameters=5&callid=4" + tail << false << false
                                       << int(ActionUrlEvent::Hold) << QStringList{"5&CALLID=4", "5", "4"};
    QTest::newRow("unhold") << "GET /UNHOLD/?parameters=5&callid=4" + tail << false << false
                            << int(ActionUrlEvent::Unhold) << QStringList{"5&CALLID=4", "5", "4"};
    // The marker stands behind the request line, where it must not count. No event is expected, so
    // the empty fields only fill the column.
    QTest::newRow("marker in a header only")
        << "GET /favicon.ico HTTP/1.1\r\nReferer: http://x/INCOMING/?parameters=1&callid=2\r\n\r\n" << false
        << false << int(ActionUrlEvent::None) << QStringList{"", "", ""};
    // With no field to find, each of the three values falls back to the whole path.
    QTest::newRow("no parameters: whole path")
        << "GET /MISSED/" + tail << false << false << int(ActionUrlEvent::Missed)
        << QStringList{"/MISSED/", "/MISSED/", "/MISSED/"};
    // Escapes that are no hex pair stay as written, %zz%4 being only turned to upper case. The
    // name decodes to bytes that are not valid UTF-8, so the expected text is made with the same
    // Qt calls and not typed in.
    QTest::newRow("bad percent escapes") << "GET /MISSED/?parameters=%zz%4&name=%E2%28%A1%&callid=1" + tail
                                         << false << false << int(ActionUrlEvent::Missed)
                                         << QStringList{"%ZZ%4", QString::fromUtf8(QByteArray::fromPercentEncoding("%E2%28%A1%")), "1"};
    // The phone writes its values as a URL does: every escape is read, a
    // "+" stays a plus, a number comes without its blanks.
    QTest::newRow("plus encoded") << "GET /INCOMING/?parameters=%2B39055123456&name=Rita&callid=4" + tail << true
                                  << false << int(ActionUrlEvent::None)
                                  << QStringList{"+39055123456", "Rita", "4"};
    // A number loses its inner blanks, +39 055 123456 becoming +39055123456. The plus in Rita+Neri
    // is not read as a blank.
    QTest::newRow("plus kept, blanks encoded")
        << "GET /CONNECTED/?parameters=+39%20055%20123456%40pbx&name=Rita+Neri&callid=4" + tail << false << false
        << int(ActionUrlEvent::Connected) << QStringList{"+39055123456", "Rita+Neri", "4"};
    // %61 is read as "a" before the upper-casing and %2E as a dot, giving ANNA.B. The call id is
    // decoded as well, %39 to 9.
    QTest::newRow("user with an encoded letter")
        << "GET /OUTGOING/?parameters=%61nna%2Eb%40pbx&name=Anna%20B.&callid=%39" + tail << false << true
        << int(ActionUrlEvent::None) << QStringList{"ANNA.B", "Anna B.", "9"};
    // The remote party here is words and not a number, so its blank stays; the upper-casing covers
    // the accented letter too.
    QTest::newRow("a name keeps its blanks, utf-8")
        << "GET /MISSED/?parameters=citt%C3%A0%20alta&name=x&callid=1" + tail << false << false
        << int(ActionUrlEvent::Missed) << QStringList{QString::fromUtf8("CITTÀ ALTA"), "x", "1"};
    // The path has to end with the text when no version follows it.
    QTest::newRow("request line only") << QString("GET /HOLD/?parameters=1&callid=2") << false << false
                                       << int(ActionUrlEvent::Hold) << QStringList{"1&CALLID=2", "1", "2"};
    QTest::newRow("no space at all") << QString("GET") << false << false << int(ActionUrlEvent::None)
                                     << QStringList{"", "", ""};
}

void TestActionUrlServer::eventCutting()
{
    QFETCH(QString, request);
    QFETCH(bool, incoming);
    QFETCH(bool, outgoing);
    QFETCH(int, kind);
    QFETCH(QStringList, fields);

    const ActionUrlEvent e = ActionUrlEvent::parse(request);
    QCOMPARE(e.incoming, incoming);
    QCOMPARE(e.outgoing, outgoing);
    QCOMPARE(int(e.kind), kind);
    // The event holds three separate sets of fields. Calls in and out have their own, and the
    // other kinds share the third.
    const ActionUrlEvent::Fields &f = incoming ? e.incomingFields : outgoing ? e.outgoingFields : e.fields;
    // Without an event the fields are not compared, so what the row says about them has no effect.
    if (incoming || outgoing || kind != ActionUrlEvent::None) {
        QCOMPARE(f.remote, fields.at(0));
        QCOMPARE(f.displayName, fields.at(1));
        QCOMPARE(f.callId, fields.at(2));
    }
}

// Both texts become QHostAddress values, which parses them without any name lookup. "phone.local"
// therefore ends as a null address, just like the empty text, and a null accepted address must
// match no peer. The ::1 row shows that being loopback on both sides is not enough.
void TestActionUrlServer::samePeer_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<bool>("same");
    QTest::newRow("IPv4") << "127.0.0.2" << "127.0.0.2" << true;
    QTest::newRow("IPv4-mapped peer") << "::ffff:127.0.0.2" << "127.0.0.2" << true;
    QTest::newRow("another IPv4") << "127.0.0.3" << "127.0.0.2" << false;
    QTest::newRow("another mapped") << "::ffff:127.0.0.3" << "127.0.0.2" << false;
    QTest::newRow("IPv6 loopback") << "::1" << "127.0.0.1" << false;
    QTest::newRow("no accepted address") << "127.0.0.2" << "" << false;
    QTest::newRow("accepted address not an address") << "127.0.0.2" << "phone.local" << false;
}

void TestActionUrlServer::samePeer()
{
    QFETCH(QString, peer);
    QFETCH(QString, accepted);
    QFETCH(bool, same);
    QCOMPARE(ActionUrlServer::isSamePeer(QHostAddress(peer), QHostAddress(accepted)), same);
}

DESKPHONE_TEST_MAIN(TestActionUrlServer, QCoreApplication)
#include "tst_actionurlserver.moc"
