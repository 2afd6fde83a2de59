#include "callstarttestaccess.h"
#include "callstestfixture.h"
#include "recordingphoneapi.h"
#include "zpguitestaccess.h"

#include "calls/wdgballoonmessage.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

namespace {

QString answered(const QString &from, const QString &to, const QString &uid, const QString &remote)
{
    return QStringLiteral("<AnsweredCall><From>%1</From><To>%2</To><Uid>%3</Uid><RemoteCallerID>%4</RemoteCallerID>"
                          "</AnsweredCall>").arg(from, to, uid, remote);
}

QString finished(const QString &leg, const QString &uid)
{
    return QStringLiteral("<FinishedCall><CallLeg>%1</CallLeg><Uid>%2</Uid><RemoteNum></RemoteNum>"
                          "<RemoteName></RemoteName></FinishedCall>").arg(leg, uid);
}

// A call from extension 305 answered by the own extension 201 on line 0x2a.
const QString AnsweredHere = answered("SIP/305-0000001b", "SIP/201-0000002a", "77.1", "305");
// A call placed by the own extension to an outside number, line 0x10.
const QString AnsweredOut = answered("SIP/201-00000010", "SIP/trunk-00000011", "78.1", "0*3331234567");
// The call on line 0x2a being transferred to extension 306.
const QString Transferring = answered("SIP/201-0000002a", "SIP/306@from_transfer-0000002c", "77.3", "306");

const QByteArray Actions = actionsGroup({
    {QStringLiteral("zcrm://answered/<callernum>?uid=<uid>&q=<queueName>"), 0, 1},
    {QStringLiteral("zcrm://finished/<callernum>?uid=<uid>"), 0, 2},
});

} // namespace

class TestCallEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void lineIdFromChannel_data();
    void lineIdFromChannel();
    void noticesDriveRecordsAndActions_data();
    void noticesDriveRecordsAndActions();
    void ringingNoticeOpensTheLineAndRunsActions_data();
    void ringingNoticeOpensTheLineAndRunsActions();
    void answeredHereAsksForTheCallersChannel();
    void queueLabelOfUnknownQueueIsEmpty();
    void ringingNoticeBalloonShowsNameAndNumber_data();
    void ringingNoticeBalloonShowsNameAndNumber();
    void ringingEndsWithTheCall_data();
    void ringingEndsWithTheCall();
    void repeatedRingingNoticeChangesNothing();
    void newCallOnAStillRingingChannelRings();
    void lateEndOfAReplacedCallLeavesTheNewOne_data();
    void lateEndOfAReplacedCallLeavesTheNewOne();
    void whatCameBeforeTheCloseIsShown();
};

void TestCallEvents::lineIdFromChannel_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<qulonglong>("line");
    QTest::newRow("hex suffix") << "SIP/201-0000002a" << 42ULL;
    QTest::newRow("no suffix") << "SIP/201" << 0ULL;
    QTest::newRow("suffix with more after it") << "SIP/201-0000001c;2" << 0ULL;
    QTest::newRow("empty last part") << "SIP/201-" << 0ULL;
    QTest::newRow("several dashes") << "Local/201-a-00000ff" << 255ULL;
}

void TestCallEvents::lineIdFromChannel()
{
    QFETCH(QString, channel);
    QFETCH(qulonglong, line);
    QCOMPARE(ZPGui::lineIdFromChannel(channel), line);
}

void TestCallEvents::noticesDriveRecordsAndActions_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("answered here")
        << QByteArray() << QStringList{AnsweredHere}
        << QStringList{"42 dir 0 num 305 local SIP/201-0000002a remote SIP/305-0000001b uid 77.1"}
        << QStringList{"zcrm://answered/305?uid=77.1&q="};
    QTest::newRow("answered here, then finished")
        << QByteArray() << QStringList{AnsweredHere, finished("SIP/201-0000002a", "77.1")} << QStringList{}
        << QStringList{"zcrm://answered/305?uid=77.1&q=", "zcrm://finished/305?uid=77.1"};
    QTest::newRow("the same answer twice")
        << QByteArray() << QStringList{AnsweredHere, AnsweredHere}
        << QStringList{"42 dir 0 num 305 local SIP/201-0000002a remote SIP/305-0000001b uid 77.1"}
        << QStringList{"zcrm://answered/305?uid=77.1&q="};
    QTest::newRow("outgoing, outbound actions off")
        << QByteArray() << QStringList{AnsweredOut, finished("SIP/201-00000010", "78.1")} << QStringList{}
        << QStringList{};
    QTest::newRow("outgoing, outbound actions on")
        << QByteArray("outboundActions=1\n") << QStringList{AnsweredOut}
        << QStringList{"16 dir 1 num 3331234567 local SIP/201-00000010 remote SIP/trunk-00000011 uid 78.1"}
        << QStringList{"zcrm://answered/3331234567?uid=78.1&q="};
    QTest::newRow("outgoing with actions, finished")
        << QByteArray("outboundActions=1\n") << QStringList{AnsweredOut, finished("SIP/trunk-00000010", "78.1")}
        << QStringList{}
        << QStringList{"zcrm://answered/3331234567?uid=78.1&q=", "zcrm://finished/3331234567?uid=78.1"};
    QTest::newRow("transferred")
        << QByteArray() << QStringList{AnsweredHere, Transferring}
        << QStringList{"42 dir 1 num 306@from_transfer local SIP/201-0000002a remote SIP/306@from_transfer-0000002c uid 77.1"}
        << QStringList{"zcrm://answered/305?uid=77.1&q="};
    QTest::newRow("finished on a line without record")
        << QByteArray() << QStringList{finished("SIP/201-00000099", "90.1")} << QStringList{} << QStringList{};
}

void TestCallEvents::noticesDriveRecordsAndActions()
{
    QFETCH(QByteArray, options);
    QFETCH(QStringList, notices);
    QFETCH(QStringList, records);
    QFETCH(QStringList, urls);

    LoggedInWindow w;
    QVERIFY(w.start(0, options, Actions));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    for (const QString &notice : notices) {
        const int before = w.server->commands().size();
        w.send(notice);
        // Each notice is handled before the next one goes out: the answer
        // here asks the server for the caller's channel.
        if (notice.contains(QLatin1String("<To>SIP/201-")))
            QVERIFY(w.server->waitForCommands(before + 1));
        else
            QTest::qWait(100);
    }

    w.access().waitForActions();
    QStringList got;
    const auto &calls = w.access().calls();
    for (auto it = calls.cbegin(); it != calls.cend(); ++it)
        got << QStringLiteral("%1 dir %2 num %3 local %4 remote %5 uid %6")
                   .arg(it.key()).arg(it.value()->direction).arg(it.value()->remoteNumber,
                        it.value()->localChannel, it.value()->remoteChannel, it.value()->uniqueId);
    QCOMPARE(got, records);
    QStringList opened;
    for (const QUrl &url : catcher.urls)
        opened << url.toString();
    QCOMPARE(opened, urls);
    if (records.isEmpty() && notices.size() > 1)
        QCOMPARE(w.access().activeLineId(), ZPGui::NoLineId);
}

void TestCallEvents::ringingNoticeOpensTheLineAndRunsActions_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QStringList>("urls");

    QTest::newRow("outside caller with a name") << "0*555 Portineria"
                                                << QStringList{"zcrm://ringing/555?name=Portineria&uid=79.1"};
    QTest::newRow("number only") << "3331234567" << QStringList{"zcrm://ringing/3331234567?name=&uid=79.1"};
    QTest::newRow("web call") << "555 Web Call to 201" << QStringList{};
}

void TestCallEvents::ringingNoticeOpensTheLineAndRunsActions()
{
    QFETCH(QString, from);
    QFETCH(QStringList, urls);

    LoggedInWindow w;
    QVERIFY(w.start(0, QByteArray(), actionsGroup({{QStringLiteral("zcrm://ringing/<callernum>?name=<callername>&uid=<uid>"), 0, 0}})));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.send(QStringLiteral("<IncomingCall><From>%1</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>").arg(from));
    QTRY_COMPARE(w.access().ringingLines(), QList<qulonglong>{45});
    w.access().waitForActions();
    QStringList opened;
    for (const QUrl &url : catcher.urls)
        opened << url.toString();
    QCOMPARE(opened, urls);
}

void TestCallEvents::answeredHereAsksForTheCallersChannel()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    const int before = w.server->commands().size();
    w.send(AnsweredHere);
    QVERIFY(w.server->waitForCommands(before + 1));
    QVERIFY(w.commandsSince(before).first().contains(QLatin1String("SIP/305-0000001b")));
    QCOMPARE(w.access().activeLineId(), 42ULL);
    QCOMPARE(w.access().activeLines(), QList<qulonglong>{42});
    // The answer names the caller's channel; the line shows it.
    w.send(QStringLiteral("<ChannelStatus><Channel>SIP/305-0000001b</Channel><CallerID>Ugo</CallerID></ChannelStatus>"));
    QTRY_COMPARE(w.access().speakerOf(42), QStringLiteral("Ugo SIP/305-0000001b"));
    w.send(finished(QStringLiteral("SIP/201-0000002a"), QStringLiteral("77.1")));
    QTRY_VERIFY(w.access().activeLines().isEmpty());
}

void TestCallEvents::queueLabelOfUnknownQueueIsEmpty()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    QCOMPARE(w.access().getQueueLabel(QStringLiteral("queue_3")), QString());
}

QTEST_MAIN(TestCallEvents)
void TestCallEvents::ringingNoticeBalloonShowsNameAndNumber_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("message");
    QTest::newRow("named caller") << "0*34712345678 Studio Associato Bevilacqua Santorini e Figli"
                                  << "Chiamata in arrivo da\nStudio Associato Bevilacqua Santorini e Figli\n34712345678";
    QTest::newRow("number only") << "0*34712345678" << "Chiamata in arrivo dal numero\n34712345678";
}

// The server's ringing notice: the balloon names the caller on one line and
// the number, once and whole, on the next.
void TestCallEvents::ringingNoticeBalloonShowsNameAndNumber()
{
    QFETCH(QString, from);
    QFETCH(QString, message);
    LoggedInWindow w;
    QVERIFY(w.start(0, "PopupCall=1\n"));
    w.send(QStringLiteral("<IncomingCall><From>%1</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>")
               .arg(from));
    // The line of channel SIP/201-0000002d.
    QTRY_VERIFY(w.access().balloons().value(0x2d));
    wdgBalloonMessage *balloon = w.access().balloons().value(0x2d);
    QTRY_COMPARE(balloon->accessibleDescription(), message);
    const QStringList shown = balloon->findChild<QLabel *>(QStringLiteral("lblMsg"))->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), message.count(QLatin1Char('\n')) + 1);
    QCOMPARE(shown.last(), QStringLiteral("34712345678"));
}

#include "tst_callevents.moc"

void TestCallEvents::ringingEndsWithTheCall_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("phoneApi");
    QTest::addColumn<bool>("gaveUp");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("missed");

    QTest::newRow("cti only, the caller gives up") << 0 << false << false << "finished" << true;
    QTest::newRow("cti only, the line gave up before") << 0 << false << true << "finished" << false;
    QTest::newRow("cti only, answered on the phone") << 0 << false << false << "answered" << false;
    QTest::newRow("desk phone without its interface, the caller gives up") << 1 << false << false << "finished" << true;
    QTest::newRow("desk phone without its interface, answered") << 1 << false << false << "answered" << false;
    // The phone tells its own missed calls.
    QTest::newRow("desk phone, the caller gives up") << 1 << true << false << "finished" << false;
    QTest::newRow("desk phone, answered, told by the phone") << 1 << true << false << "connected" << false;
    QTest::newRow("desk phone, answered, told by the server") << 1 << true << false << "answered" << false;
}

// A ringing call that ends, or is answered on the phone, takes its ringing
// line and its balloon away at once: the line no longer waits for its own
// 20 s and then stays in memory, the balloon no longer offers its buttons
// for a call that is no longer ringing.
void TestCallEvents::ringingEndsWithTheCall()
{
    QFETCH(int, mode);
    QFETCH(bool, phoneApi);
    QFETCH(bool, gaveUp);
    QFETCH(QString, end);
    QFETCH(bool, missed);

    LoggedInWindow w;
    QVERIFY(w.start(mode, "PopupCall=1\n"));
    RecordingPhoneApi api;
    const qulonglong line = phoneApi ? 4 : 0x2d;
    if (phoneApi) {
        w.access().setPhoneApi(&api, true);
        // The phone tells its ringing call first: the server's notice
        // comes to its line.
        w.gui->onPApiIcomingCall(QStringLiteral("0612345"), QString(), line);
    }

    w.send(QStringLiteral("<IncomingCall><From>0612345</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().balloons().value(line));
    QPointer<wdgBalloonMessage> balloon = w.access().balloons().value(line);
    QPointer<wdgIncomingCallLine> ringing = w.access().ringingLine(line);
    QVERIFY(ringing);
    if (gaveUp) {
        // The line's 20 s are over: it tells the missed call and hides.
        ringing->onCloseRequest();
        QVERIFY(w.access().missedCallBlinking());
    }
    w.access().stopMissedCallBlink();

    const int before = w.server->commands().size();
    if (end == QLatin1String("finished")) {
        w.send(finished(QStringLiteral("SIP/201-0000002d"), QStringLiteral("79.2")));
        QTRY_VERIFY(w.access().ringingLines().isEmpty());
    } else if (end == QLatin1String("answered")) {
        w.send(answered(QStringLiteral("SIP/trunk-00000031"), QStringLiteral("SIP/201-0000002d"),
                        QStringLiteral("79.2"), QStringLiteral("0612345")));
        // The answer here asks for the caller's channel once it is handled.
        QVERIFY(w.server->waitForCommands(before + 1));
        QVERIFY(w.access().ringingLines().isEmpty());
    } else {
        w.gui->onPApiConnectedCall(QStringLiteral("0612345"), line);
        QVERIFY(w.access().ringingLines().isEmpty());
    }
    // The balloon goes at once (still sliding in) or slides away, not after
    // its own 5 s.
    QVERIFY(w.access().balloons().isEmpty());
    if (balloon && balloon->isVisible()) {
        const auto *slideOut = balloon->findChild<QPropertyAnimation *>(QStringLiteral("hideAnimation"));
        QVERIFY(slideOut);
        QCOMPARE(slideOut->state(), QAbstractAnimation::Running);
    }
    QTRY_VERIFY(!ringing);
    QCOMPARE(w.access().missedCallBlinking(), missed);
    if (phoneApi)
        w.access().setPhoneApi(nullptr, false);
}

// The server repeats the notice of a call that already rings (same Uid,
// same channel): nothing changes, and the ringing call's action is not
// started again. The action starts off the window's thread.
void TestCallEvents::repeatedRingingNoticeChangesNothing()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, "PopupCall=1\n", actionsGroup({{QStringLiteral("zcrm://ringing/<callernum>?uid=<uid>"), 0, 0}})));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    const QByteArray notice = ScriptedCtiServer::message(QStringLiteral(
        "<IncomingCall><From>0612345</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
        "<FromQ></FromQ></IncomingCall>"));
    w.server->send(notice);
    QTRY_VERIFY(w.access().ringingLine(0x2d));
    QPointer<wdgIncomingCallLine> ringing = w.access().ringingLine(0x2d);
    QPointer<wdgBalloonMessage> balloon = w.access().balloons().value(0x2d);
    QVERIFY(balloon);

    // Three more of the same, then another call's notice: once that one
    // rings, the repeats have been handled.
    w.server->send(notice + notice + notice
                   + ScriptedCtiServer::message(QStringLiteral(
                       "<IncomingCall><From>0699999</From><Uid>80.2</Uid><toChannel>SIP/201-0000002e</toChannel>"
                       "<FromQ></FromQ></IncomingCall>")));
    QTRY_VERIFY(w.access().ringingLine(0x2e));
    QCOMPARE(w.access().ringingLines(), (QList<qulonglong>{0x2d, 0x2e}));
    QCOMPARE(w.access().ringingLine(0x2d), ringing.data());
    QCOMPARE(w.access().balloons().value(0x2d), balloon.data());
    QCOMPARE(w.access().balloons().size(), 2);
    w.access().waitForActions();
    QStringList opened;
    for (const QUrl &url : catcher.urls)
        opened << url.toString();
    QCOMPARE(opened, (QStringList{"zcrm://ringing/0612345?uid=79.1", "zcrm://ringing/0699999?uid=80.1"}));
    QVERIFY(catcher.openedOffTheWindowThread());
}

// A notice with another Uid and another caller on a channel that still
// rings (the first call's end was lost) is a new call: its caller rings on
// the line with a balloon of its own, its action runs, and the call before
// it counts as missed. It changed nothing and ran no action.
void TestCallEvents::newCallOnAStillRingingChannelRings()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, "PopupCall=1\n", actionsGroup({{QStringLiteral("zcrm://ringing/<callernum>?uid=<uid>"), 0, 0}})));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    w.send(QStringLiteral("<IncomingCall><From>0612345 Rossi</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2d));
    QPointer<wdgIncomingCallLine> first = w.access().ringingLine(0x2d);
    QPointer<wdgBalloonMessage> firstBalloon = w.access().balloons().value(0x2d);
    QVERIFY(firstBalloon);
    QVERIFY(!w.access().missedCallBlinking());

    w.send(QStringLiteral("<IncomingCall><From>0699999 Bianchi</From><Uid>91.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2d) && w.access().ringingLine(0x2d) != first.data());
    wdgIncomingCallLine *second = w.access().ringingLine(0x2d);
    const QString shown = second->findChild<QLabel *>(QStringLiteral("lblCallee"))
        ? second->findChild<QLabel *>(QStringLiteral("lblCallee"))->text()
        : QString();
    QVERIFY2(shown.contains(QLatin1String("0699999")), qPrintable(shown));
    QCOMPARE(w.access().ringingLines(), QList<qulonglong>{0x2d});
    wdgBalloonMessage *secondBalloon = w.access().balloons().value(0x2d);
    QVERIFY(secondBalloon);
    QVERIFY(secondBalloon != firstBalloon.data());
    QVERIFY(w.access().missedCallBlinking());
    w.access().waitForActions();
    QStringList opened;
    for (const QUrl &url : catcher.urls)
        opened << url.toString();
    QCOMPARE(opened, (QStringList{"zcrm://ringing/0612345?uid=79.1", "zcrm://ringing/0699999?uid=91.1"}));

    // Its own repeat is a repeat; its end ends it, with its balloon.
    w.send(QStringLiteral("<IncomingCall><From>0699999 Bianchi</From><Uid>91.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    w.send(QStringLiteral("<FinishedCall><CallLeg>SIP/201-0000002d</CallLeg><Uid>91.1</Uid><RemoteNum></RemoteNum>"
                          "<RemoteName></RemoteName></FinishedCall>"));
    QTRY_VERIFY(w.access().ringingLines().isEmpty());
    QTRY_VERIFY(w.access().balloons().isEmpty());
    w.access().waitForActions();
    QCOMPARE(catcher.urls.size(), 2);
}

// A new call rang on a channel that still rang (the end of the call before
// it was lost), and then the old call's end comes late. An end names its
// call by its Uid, as the window holds it (the caller's leg) or as the
// ringing notice gave it (the leg after it): the old call's end leaves the
// new call ringing with its balloon; the new call's end, or an end that
// names no call, ends it.
void TestCallEvents::lateEndOfAReplacedCallLeavesTheNewOne_data()
{
    QTest::addColumn<QString>("endUid");
    QTest::addColumn<bool>("endsTheNewCall");

    QTest::newRow("old call's end, its uid as the window holds it") << "79.1" << false;
    QTest::newRow("old call's end, its uid as its ringing notice gave it") << "79.2" << false;
    QTest::newRow("new call's end, its uid as the window holds it") << "91.1" << true;
    QTest::newRow("new call's end, its uid as its ringing notice gave it") << "91.2" << true;
    QTest::newRow("an end without uid") << "" << true;
}

void TestCallEvents::lateEndOfAReplacedCallLeavesTheNewOne()
{
    QFETCH(QString, endUid);
    QFETCH(bool, endsTheNewCall);

    LoggedInWindow w;
    QVERIFY(w.start(0, "PopupCall=1\n"));
    w.send(QStringLiteral("<IncomingCall><From>0612345 Rossi</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2d));
    QPointer<wdgIncomingCallLine> first = w.access().ringingLine(0x2d);
    w.send(QStringLiteral("<IncomingCall><From>0699999 Bianchi</From><Uid>91.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2d) && w.access().ringingLine(0x2d) != first.data());
    QPointer<wdgIncomingCallLine> second = w.access().ringingLine(0x2d);
    QPointer<wdgBalloonMessage> balloon = w.access().balloons().value(0x2d);
    QVERIFY(balloon);
    QTRY_VERIFY(balloon->isVisible());

    // The end, then a call on another channel: once that one rings, the end
    // has been handled.
    w.send(finished(QStringLiteral("SIP/201-0000002d"), endUid));
    w.send(QStringLiteral("<IncomingCall><From>0655555</From><Uid>95.2</Uid><toChannel>SIP/201-0000002e</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2e));
    if (endsTheNewCall) {
        QTRY_COMPARE(w.access().ringingLines(), QList<qulonglong>{0x2e});
        QTRY_VERIFY(!balloon);
        return;
    }
    QCOMPARE(w.access().ringingLines(), (QList<qulonglong>{0x2d, 0x2e}));
    QCOMPARE(w.access().ringingLine(0x2d), second.data());
    QVERIFY(second->isVisibleTo(w.gui.get()));
    QCOMPARE(w.access().balloons().value(0x2d), balloon.data());
    QVERIFY(balloon->isVisible());

    // Its own end ends it.
    w.send(finished(QStringLiteral("SIP/201-0000002d"), QStringLiteral("91.1")));
    QTRY_COMPARE(w.access().ringingLines(), QList<qulonglong>{0x2e});
    QTRY_VERIFY(!balloon);
}

// The user's laptop slept while the server sent 1,500 extension
// statuses, the end of the call that rang, a colleague's chat message, and
// then closed the connection (a server restart). When the program runs
// again it reads all of it at once: the call stops ringing and the chat is
// shown before the window hears the connection is gone (it then drops its
// connections to the library, and what came after was lost: the call rang
// on, the chat was never seen).
void TestCallEvents::whatCameBeforeTheCloseIsShown()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, "PopupCall=1\n"));
    ZPGuiCallStartTestAccess(w.gui.get()).addExtension(204, QStringLiteral("Franco Rossi"), 0, 1);
    w.send(QStringLiteral("<IncomingCall><From>0612345</From><Uid>79.2</Uid><toChannel>SIP/201-0000002d</toChannel>"
                          "<FromQ></FromQ></IncomingCall>"));
    QTRY_VERIFY(w.access().ringingLine(0x2d));

    // On a slow machine each status holds the window a while longer.
    ZPGuiTestAccess session(w.gui.get());
    QObject::connect(session.ctiLib(), &ZCtiLib::extenStatusUpdated, [] { QThread::usleep(300); });
    QByteArray burst;
    for (int i = 0; i < 1500; ++i)
        burst += ScriptedCtiServer::message(QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>true</CTILogged>"
                                                           "<State>%2</State><blfContext></blfContext></ExtensionStatus>")
                                                .arg(3000 + i)
                                                .arg(i % 3));
    burst += ScriptedCtiServer::message(finished(QStringLiteral("SIP/201-0000002d"), QStringLiteral("79.1")));
    burst += ScriptedCtiServer::message(
        QStringLiteral("<NewMessage><From>204</From><Message>Il server riparte, ci sentiamo dopo</Message></NewMessage>"));
    w.server->perform({ScriptedCtiServer::Action::send(burst), ScriptedCtiServer::Action::close()});

    QVERIFY(QTest::qWaitFor([&] { return !session.ctiConnected(); }, 60000));
    QCOMPARE(w.access().ringingLines(), QList<qulonglong>());
    QTRY_VERIFY_WITH_TIMEOUT(w.access().balloons().isEmpty(), 30000);
    wdgChatTab *chat = ZPGuiCallStartTestAccess(w.gui.get()).chats().value(204);
    QVERIFY(chat);
    QVERIFY(chat->isVisible());
    QVERIFY(session.reconnectTimer()->isActive());
}
