// Desk-phone mode as a receptionist meets it: the PBX's notices come from
// the scripted CTI server over TLS, the phone's callbacks from the scripted
// Snom phone over HTTP, in either order; the window finds the phone by the
// server's peer report, as in use. Runs in a network namespace of its own:
// the phone needs port 80, the window's listener port 5038.

#include "../deskphone/deskphonenetwork.h"
#include "callstestfixture.h"
#include "scripteddeskphone.h"

#include "calls/wdgincomingcallline.h"
#include "devices/phoneapi.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace DeskPhoneNetwork;

namespace {

const QString kOwnChannel = QStringLiteral("SIP/201-00000031");
const QString kTrunkChannel = QStringLiteral("SIP/trunk-00000032");

QString incomingNotice(const QString &from, const QString &uid, const QString &channel,
                       const QString &queue = QString())
{
    return QStringLiteral("<IncomingCall><From>%1</From><Uid>%2</Uid><toChannel>%3</toChannel>"
                          "<FromQ>%4</FromQ></IncomingCall>")
        .arg(from, uid, channel, queue);
}

QString answeredNotice(const QString &from, const QString &to, const QString &uid, const QString &remote)
{
    return QStringLiteral("<AnsweredCall><From>%1</From><To>%2</To><Uid>%3</Uid><RemoteCallerID>%4</RemoteCallerID>"
                          "</AnsweredCall>")
        .arg(from, to, uid, remote);
}

QString finishedNotice(const QString &leg, const QString &uid)
{
    return QStringLiteral("<FinishedCall><CallLeg>%1</CallLeg><Uid>%2</Uid><RemoteNum></RemoteNum>"
                          "<RemoteName></RemoteName></FinishedCall>")
        .arg(leg, uid);
}

QString ownPeerOnThePhone()
{
    return QStringLiteral("<PeerList><Peer><Name>201</Name><CallerID>Bob</CallerID><CodecOrder>alaw</CodecOrder>"
                          "<UA>snomD785/10.1.33.33</UA><Status>OK</Status><IP>%1</IP></Peer></PeerList>")
        .arg(kPhoneIp);
}

// Tells whether the window's handler of a PBX call notice runs the event
// loop: what is posted as the handler starts runs inside it then. A test
// may hand over what happens meanwhile (the phone's callback on its way).
class NoticeWatch : public QObject
{
public:
    NoticeWatch(ZCtiLib *lib, ZPGui *gui)
    {
        rewire(lib, gui, &ZCtiLib::incomingCall, SIGNAL(incomingCall(QString, QString, QString, QString)),
               SLOT(notifyCall(QString, QString, QString, QString)));
        rewire(lib, gui, &ZCtiLib::answeredCall, SIGNAL(answeredCall(QString, QString, QString, QString)),
               SLOT(onAnsweredCall(QString, QString, QString, QString)));
        rewire(lib, gui, &ZCtiLib::finishedCall, SIGNAL(finishedCall(QString, QString, QString, QString)),
               SLOT(onFinishedCall(QString, QString, QString, QString)));
    }

    // Happens once, as the window's handler of the next notice starts.
    std::function<void()> meanwhile;
    int handled = 0;
    int ranInside = 0;

private:
    template<typename Signal>
    void rewire(ZCtiLib *lib, ZPGui *gui, Signal signal, const char *signalText, const char *slotText)
    {
        // The window's slot between two of the watch's: connections run in
        // the order they were made.
        QObject::disconnect(lib, signalText, gui, slotText);
        connect(lib, signal, this, [this] { started(); });
        QObject::connect(lib, signalText, gui, slotText);
        connect(lib, signal, this, [this] {
            --m_depth;
            ++handled;
        });
    }

    void started()
    {
        ++m_depth;
        std::function<void()> then = std::move(meanwhile);
        meanwhile = nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, then] {
                if (m_depth > 0)
                    ++ranInside;
                if (then)
                    then();
            },
            Qt::QueuedConnection);
    }

    int m_depth = 0;
};

// A window in desk-phone mode whose phone the server's peer report made
// known, the real interface driving the scripted phone.
class DeskPhoneDesk
{
public:
    bool start()
    {
        w.clientIp = kClientIp;
        if (!phone.start(kPhoneIp) || !w.start(ZPGui::DeskPhone, "PopupCall=1\n"))
            return false;
        w.send(QStringLiteral("<ZServices><parkFirstSlot>701</parkFirstSlot><parkLastSlot>720</parkLastSlot>"
                              "</ZServices>"));
        w.send(ownPeerOnThePhone());
        if (!QTest::qWaitFor([this] { return access().phoneApi() && access().phoneApiAvailable(); }, TestWaits::kEventMs))
            return false;
        PhoneApi *api = access().phoneApi();
        const auto announced = [this](qulonglong line) { m_lastLine = line; };
        QObject::connect(api, &PhoneApi::sigIncomingCall, api,
                         [announced](const QString &, const QString &, qulonglong line) { announced(line); });
        QObject::connect(api, &PhoneApi::sigOutgoingCall, api,
                         [announced](const QString &, const QString &, qulonglong line) { announced(line); });
        QObject::connect(api, &PhoneApi::sigConnectedCall, api,
                         [announced](const QString &, qulonglong line) { announced(line); });
        m_marks = std::make_unique<QSignalSpy>(access().ctiLib(), &ZCtiLib::sigChannelStatusRcvd);
        watch = std::make_unique<NoticeWatch>(access().ctiLib(), w.gui.get());
        // The Action URLs are set: the phone knows where to call.
        return QTest::qWaitFor([this] { return phone.actionUrls().size() == 7; }, TestWaits::kEventMs) && handled();
    }

    ZPGuiCallsTestAccess access() const { return w.access(); }

    // The phone's callback, answered by the window before this returns.
    bool phoneSays(const QString &event, const QString &remote, const QString &name, const QString &cstaId)
    {
        m_lastLine = 0;
        const ScriptedDeskPhone::Exchange exchange = phone.callBack(event, remote, name, cstaId);
        if (!exchange.connected || !exchange.reply.contains(" 200 "))
            return false;
        if (m_lastLine != 0)
            lines.insert(cstaId, m_lastLine);
        return true;
    }

    // The server's message, handled by the window before this returns.
    bool pbxSays(const QString &body)
    {
        w.send(body);
        return handled();
    }

    // Messages are handled in the order sent: a mark sent now and seen
    // means that everything sent before it was handled.
    bool handled()
    {
        const QString mark = QStringLiteral("MARK/%1").arg(++m_markCount);
        w.send(QStringLiteral("<ChannelStatus><Channel>%1</Channel><CallerID>x</CallerID></ChannelStatus>").arg(mark));
        return QTest::qWaitFor(
            [this, mark] {
                for (const QList<QVariant> &args : *m_marks) {
                    if (args.value(0).toString() == mark)
                        return true;
                }
                return false;
            },
            TestWaits::kEventMs);
    }

    // The program's log from offset on.
    QByteArray log(qint64 offset = 0) const
    {
        return SettingsTestHome::read(w.env->home.folder() + QStringLiteral("/zphoneLog.txt")).mid(offset);
    }

    // The CSTA requests of one kind the phone received for a call id.
    int cstaRequests(const QString &request, const QString &cstaId) const
    {
        int n = 0;
        for (const ScriptedDeskPhone::Request &r : phone.requestsTo("/csta")) {
            const QString body = QString::fromUtf8(r.body);
            if (body.contains(QLatin1Char('<') + request)
                && body.contains(QStringLiteral("<callID>%1</callID>").arg(cstaId)))
                ++n;
        }
        return n;
    }

    QList<qulonglong> visibleRinging() const
    {
        QList<qulonglong> shown;
        for (qulonglong line : access().ringingLines()) {
            const wdgIncomingCallLine *ringing = access().ringingLine(line);
            if (ringing && ringing->isVisibleTo(w.gui.get()))
                shown << line;
        }
        return shown;
    }

    LoggedInWindow w;
    ScriptedDeskPhone phone;
    std::unique_ptr<NoticeWatch> watch;
    // The window's line of each of the phone's calls, by the phone's call id.
    QMap<QString, qulonglong> lines;

private:
    std::unique_ptr<QSignalSpy> m_marks;
    int m_markCount = 0;
    qulonglong m_lastLine = 0;
};

} // namespace

class TestWindowCallsDeskPhone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void noticeHandlersNeverWait_data();
    void noticeHandlersNeverWait();
    void callsEndWithoutALineLeft_data();
    void callsEndWithoutALineLeft();
    void sameNumberAgainWhileHeld_data();
    void sameNumberAgainWhileHeld();
    // (Qt's watchdog times a test function with all its rows: the rows of
    // one story are spread over functions of a few rows each.)
    void phoneRebootedMidCall_data();
    void phoneRebootedMidCall() { rebootedMidCall(); }
    void phoneRebootedMidCallNumberWritings_data();
    void phoneRebootedMidCallNumberWritings() { rebootedMidCall(); }
    void phoneRebootedMidCallPickedUpOnTheHandset_data();
    void phoneRebootedMidCallPickedUpOnTheHandset() { rebootedMidCall(); }
    void callerAgainAfterACallPickedUpOnTheHandset_data();
    void callerAgainAfterACallPickedUpOnTheHandset();
    void callEndedWhileThePhoneShowsItsLoginPage_data();
    void callEndedWhileThePhoneShowsItsLoginPage();
    void retrievedParkedCallShowsItsParty();
    void userActionAgainReachesASlowPhone_data();
    void userActionAgainReachesASlowPhone();
    void lateCallbacksAfterThePbxEndedOpenNothing_data();
    void lateCallbacksAfterThePbxEndedOpenNothing() { lateCallbacksOpenNothing(); }
    void lateCallbacksOfAMissedCallOpenNothing_data();
    void lateCallbacksOfAMissedCallOpenNothing() { lateCallbacksOpenNothing(); }
    void lateCallbacksOfACallPickedUpOnTheHandsetOpenNothing_data();
    void lateCallbacksOfACallPickedUpOnTheHandsetOpenNothing() { lateCallbacksOpenNothing(); }
    void hangingUpALineNobodyHasClosesIt_data();
    void hangingUpALineNobodyHasClosesIt();

private:
    static void rebootedMidCallColumns();
    void rebootedMidCall();
    static void lateCallbacksColumns();
    void lateCallbacksOpenNothing();
};

void TestWindowCallsDeskPhone::noticeHandlersNeverWait_data()
{
    QTest::addColumn<QStringList>("phoneFirst");
    QTest::addColumn<QStringList>("notices");

    const QString ownAnswer =
        answeredNotice(kTrunkChannel, kOwnChannel, QStringLiteral("600.1"), QStringLiteral("0*0039055123456"));
    QTest::newRow("two other extensions answer")
        << QStringList()
        << QStringList{answeredNotice(QStringLiteral("SIP/208-00000051"), QStringLiteral("SIP/212-00000052"),
                                      QStringLiteral("601.1"), QStringLiteral("208"))};
    QTest::newRow("ringing, the phone told it first")
        << QStringList{"incoming 0612345 31"}
        << QStringList{incomingNotice(QStringLiteral("0*0612345"), QStringLiteral("600.1"), kOwnChannel)};
    QTest::newRow("ringing, the phone tells it later")
        << QStringList() << QStringList{incomingNotice(QStringLiteral("0*0612345"), QStringLiteral("600.1"), kOwnChannel)};
    QTest::newRow("answered, the phone wrote the number with +")
        << QStringList{"incoming +39055123456 61", "connected +39055123456 61"} << QStringList{ownAnswer};
    QTest::newRow("answered, the phone tells it later") << QStringList() << QStringList{ownAnswer};
    QTest::newRow("a parked call taken back")
        << QStringList{"outgoing 701 70", "connected 701 70"}
        << QStringList{answeredNotice(kOwnChannel, kTrunkChannel, QStringLiteral("600.1"), QStringLiteral("0*055998877"))};
    QTest::newRow("a queue rings the phone in do-not-disturb")
        << QStringList()
        << QStringList{incomingNotice(QStringLiteral("0*0612345"), QStringLiteral("602.1"), QStringLiteral("SIP/201-00000041"),
                                      QStringLiteral("queue_3")),
                       finishedNotice(QStringLiteral("SIP/201-00000041"), QStringLiteral("602.1")),
                       incomingNotice(QStringLiteral("0*0612345"), QStringLiteral("602.1"), QStringLiteral("SIP/201-00000042"),
                                      QStringLiteral("queue_3"))};
}

// A PBX notice is handled at once, whatever the phone did or will do: the
// window never waits for the phone inside a handler, so nothing else runs
// there (a colleague's chat came 2.7 s late after every answer between two
// other extensions; on a busy minute the user's own calls two minutes late).
void TestWindowCallsDeskPhone::noticeHandlersNeverWait()
{
    QFETCH(QStringList, phoneFirst);
    QFETCH(QStringList, notices);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    for (const QString &callback : phoneFirst) {
        const QStringList part = callback.split(QLatin1Char(' '));
        QVERIFY(desk.phoneSays(part.at(0), part.at(1), QStringLiteral("Rita%20Arancio"), part.at(2)));
    }
    const qint64 logged = desk.log().size();
    for (const QString &notice : notices)
        QVERIFY(desk.pbxSays(notice));
    QCOMPARE(desk.watch->handled, notices.size());
    QCOMPARE(desk.watch->ranInside, 0);
    // A call that is not the user's, or not told by the phone yet, misses
    // no line: no error is logged for it (two for every answer between two
    // other extensions before).
    const QByteArray written = desk.log(logged);
    QVERIFY2(!written.contains("] [10] ") && !written.contains("Invalid LineID"), written.constData());
}

void TestWindowCallsDeskPhone::callsEndWithoutALineLeft_data()
{
    // Steps of one call from 0612345, in the order they come: "phone ..." a
    // callback of the phone, "pbx ..." a notice of the server; "a / b": b
    // comes while the window handles a.
    QTest::addColumn<QStringList>("steps");

    QTest::newRow("missed: phone, server, phone, server")
        << QStringList{"phone ring", "pbx ring", "phone missed", "pbx end"};
    QTest::newRow("missed: server first, its end first")
        << QStringList{"pbx ring", "phone ring", "pbx end", "phone missed"};
    QTest::newRow("missed: the phone's end first, the server's ring late")
        << QStringList{"phone ring", "phone missed", "pbx ring", "pbx end"};
    QTest::newRow("missed: the phone's end while the ring notice is handled")
        << QStringList{"phone ring", "pbx ring / phone missed", "pbx end"};
    QTest::newRow("answered: phone first each time")
        << QStringList{"phone ring", "pbx ring", "phone answer", "pbx answer", "phone end", "pbx end"};
    QTest::newRow("answered: server first each time")
        << QStringList{"pbx ring", "phone ring", "pbx answer", "phone answer", "pbx end", "phone end"};
    QTest::newRow("answered: the server tells all before the phone")
        << QStringList{"pbx ring", "pbx answer", "phone ring", "phone answer", "pbx end", "phone end"};
    QTest::newRow("answered: the phone tells all before the server")
        << QStringList{"phone ring", "phone answer", "pbx ring", "pbx answer", "phone end", "pbx end"};
    QTest::newRow("answered: the phone answers while the server's answer is handled")
        << QStringList{"phone ring", "pbx ring", "pbx answer / phone answer", "pbx end / phone end"};
}

// Every order in which the phone and the server tell one call: the call
// shows one line at a time, the answered call is tied to the server's
// record of it, and when both have told its end no line and no record is
// left (at the end of a day 15 ended calls still rang, one reopened by a
// notice handled after the call had ended).
void TestWindowCallsDeskPhone::callsEndWithoutALineLeft()
{
    QFETCH(QStringList, steps);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString uid = QStringLiteral("600.1");
    const auto run = [&desk, &uid](const QString &step) {
        if (step == QLatin1String("phone ring"))
            return desk.phoneSays(QStringLiteral("incoming"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                                  QStringLiteral("31"));
        if (step == QLatin1String("phone answer"))
            return desk.phoneSays(QStringLiteral("connected"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                                  QStringLiteral("31"));
        if (step == QLatin1String("phone missed"))
            return desk.phoneSays(QStringLiteral("missed"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                                  QStringLiteral("31"));
        if (step == QLatin1String("phone end"))
            return desk.phoneSays(QStringLiteral("disconnected"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                                  QStringLiteral("31"));
        if (step == QLatin1String("pbx ring"))
            return desk.pbxSays(incomingNotice(QStringLiteral("0*0612345"), uid, kOwnChannel));
        if (step == QLatin1String("pbx answer"))
            return desk.pbxSays(answeredNotice(kTrunkChannel, kOwnChannel, uid, QStringLiteral("0*0612345")));
        if (step == QLatin1String("pbx end"))
            return desk.pbxSays(finishedNotice(kOwnChannel, uid));
        return false;
    };

    QSet<QString> done;
    for (const QString &step : steps) {
        const QStringList both = step.split(QStringLiteral(" / "));
        bool meanwhileOk = true;
        if (both.size() == 2)
            desk.watch->meanwhile = [&run, &meanwhileOk, then = both.at(1)] { meanwhileOk = run(then); };
        QVERIFY2(run(both.at(0)), qPrintable(step));
        QVERIFY(desk.handled());
        QVERIFY2(meanwhileOk, qPrintable(step));
        for (const QString &s : both)
            done.insert(s);

        const bool phoneEnded = done.contains(QStringLiteral("phone missed")) || done.contains(QStringLiteral("phone end"));
        const bool pbxEnded = done.contains(QStringLiteral("pbx end"));
        const bool ended = phoneEnded || pbxEnded;
        const qulonglong line = desk.lines.value(QStringLiteral("31"), PhoneApi::NoLineId);
        // One line at a time, the phone's, ringing until the call is
        // answered on the phone (or the server says so).
        const int shown = desk.visibleRinging().size() + desk.access().activeLines().size();
        QVERIFY2(shown <= 1, qPrintable(step));
        const bool answered = done.contains(QStringLiteral("phone answer")) || done.contains(QStringLiteral("pbx answer"));
        if (!ended && done.contains(QStringLiteral("phone ring")) && !answered)
            QCOMPARE(desk.visibleRinging(), QList<qulonglong>{line});
        if (!ended && done.contains(QStringLiteral("phone answer")))
            QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
        if (!ended && done.contains(QStringLiteral("phone ring")) && done.contains(QStringLiteral("pbx answer"))) {
            // The server's record of the answered call is the phone's line's.
            QCOMPARE(desk.access().calls().keys(), QList<qulonglong>{line});
            QCOMPARE(desk.access().calls().value(line)->localChannel, kOwnChannel);
            if (wdgActiveLine *active = desk.access().activeLine(line))
                QCOMPARE(active->getRemoteChannel(), kTrunkChannel);
        }
        if (phoneEnded) {
            // The phone no longer has the call: nothing of it rings or
            // shows a line (one came back as ringing after it ended).
            QVERIFY2(desk.visibleRinging().isEmpty(), qPrintable(step));
            QVERIFY2(desk.access().activeLines().isEmpty(), qPrintable(step));
        }
        if (phoneEnded && pbxEnded) {
            QVERIFY2(desk.access().ringingLines().isEmpty(), qPrintable(step));
            QVERIFY2(desk.access().activeLines().isEmpty(), qPrintable(step));
            QVERIFY2(desk.access().calls().isEmpty(), qPrintable(step));
        }
    }
}

void TestWindowCallsDeskPhone::sameNumberAgainWhileHeld_data()
{
    QTest::addColumn<bool>("phoneFirst");
    QTest::addColumn<QString>("button");
    QTest::newRow("phone first, answered from the window") << true << "btnAnswerCall";
    QTest::newRow("server first, answered from the window") << false << "btnAnswerCall";
    QTest::newRow("phone first, refused from the window") << true << "btnRefuseCall";
    QTest::newRow("server first, refused from the window") << false << "btnRefuseCall";
}

// A switchboard's number calls, is answered and held, and calls again: the
// second call rings on one line of its own, whose buttons act on it alone
// (they answered and cut off the held caller), and each of the two calls
// keeps the server's record of its own.
void TestWindowCallsDeskPhone::sameNumberAgainWhileHeld()
{
    QFETCH(bool, phoneFirst);
    QFETCH(QString, button);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString number = QStringLiteral("0212345600");
    const QString firstChannel = QStringLiteral("SIP/201-000000a1");
    const QString secondChannel = QStringLiteral("SIP/201-000000a2");

    QVERIFY(desk.phoneSays(QStringLiteral("incoming"), number, QStringLiteral("Lucia%20Neri"), QStringLiteral("104")));
    QVERIFY(desk.pbxSays(incomingNotice(QStringLiteral("0*") + number, QStringLiteral("500.1"), firstChannel)));
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Lucia%20Neri"), QStringLiteral("104")));
    QVERIFY(desk.pbxSays(answeredNotice(QStringLiteral("SIP/trunk-000000b1"), firstChannel, QStringLiteral("500.1"),
                                        QStringLiteral("0*") + number)));
    QVERIFY(desk.phoneSays(QStringLiteral("hold"), number, QString(), QStringLiteral("104")));
    const qulonglong held = desk.lines.value(QStringLiteral("104"));
    QTRY_COMPARE(desk.access().heldLines(), QList<qulonglong>{held});

    const QString secondNotice = incomingNotice(QStringLiteral("0*") + number, QStringLiteral("500.7"), secondChannel);
    if (!phoneFirst)
        QVERIFY(desk.pbxSays(secondNotice));
    QVERIFY(desk.phoneSays(QStringLiteral("incoming"), number, QStringLiteral("Lucia%20Neri"), QStringLiteral("107")));
    if (phoneFirst)
        QVERIFY(desk.pbxSays(secondNotice));
    const qulonglong second = desk.lines.value(QStringLiteral("107"));
    QVERIFY(second != held);
    QCOMPARE(desk.visibleRinging(), QList<qulonglong>{second});
    QCOMPARE(desk.access().ringingLine(second)->getLocalChannel(), secondChannel);

    desk.phone.clearRequests();
    auto *click = desk.access().ringingLine(second)->findChild<QPushButton *>(button);
    QVERIFY(click && click->isEnabled());
    QTest::mouseClick(click, Qt::LeftButton);
    const QString request = button == QLatin1String("btnAnswerCall") ? QStringLiteral("AnswerCall")
                                                                   : QStringLiteral("ClearConnection");
    QTRY_COMPARE(desk.cstaRequests(request, QStringLiteral("107")), 1);
    QVERIFY(desk.handled());
    QCOMPARE(desk.cstaRequests(request, QStringLiteral("104")), 0);
    QCOMPARE(desk.access().heldLines(), QList<qulonglong>{held});

    if (request == QLatin1String("AnswerCall")) {
        QVERIFY(desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Lucia%20Neri"), QStringLiteral("107")));
        QVERIFY(desk.pbxSays(answeredNotice(QStringLiteral("SIP/trunk-000000b2"), secondChannel, QStringLiteral("500.7"),
                                            QStringLiteral("0*") + number)));
        QCOMPARE(desk.access().calls().value(second)->localChannel, secondChannel);
        QCOMPARE(desk.access().calls().value(held)->localChannel, firstChannel);
        // The first caller hangs up: its line goes, the second stays.
        QVERIFY(desk.pbxSays(finishedNotice(firstChannel, QStringLiteral("500.1"))));
        QCOMPARE(desk.access().activeLines(), QList<qulonglong>{second});
    } else {
        QVERIFY(desk.phoneSays(QStringLiteral("disconnected"), number, QString(), QStringLiteral("107")));
        QVERIFY(desk.pbxSays(finishedNotice(secondChannel, QStringLiteral("500.7"))));
        QVERIFY(desk.access().ringingLines().isEmpty());
        QCOMPARE(desk.access().activeLines(), QList<qulonglong>{held});
        QCOMPARE(desk.access().heldLines(), QList<qulonglong>{held});
    }
}

void TestWindowCallsDeskPhone::rebootedMidCallColumns()
{
    QTest::addColumn<bool>("serverAnswersFirst");
    QTest::addColumn<QString>("nextCallId");
    // How the phone writes +39055123456 into its callbacks.
    QTest::addColumn<QString>("phoneNumber");
    // Picked up on the handset: the phone tells the call established only.
    QTest::addColumn<bool>("pickedUpOnTheHandset");
}

void TestWindowCallsDeskPhone::phoneRebootedMidCall_data()
{
    rebootedMidCallColumns();
    QTest::newRow("the phone tells the answer first") << false << "62" << "+39055123456" << false;
    QTest::newRow("the server tells the answer first") << true << "62" << "+39055123456" << false;
    // Its call ids start again after the reboot: the new call has the id
    // of the one it lost.
    QTest::newRow("the phone counts its calls from the start again") << false << "61" << "+39055123456" << false;
}

void TestWindowCallsDeskPhone::phoneRebootedMidCallNumberWritings_data()
{
    rebootedMidCallColumns();
    QTest::newRow("the phone encodes the plus") << false << "62" << "%2B39055123456" << false;
    QTest::newRow("the phone encodes the blanks, the server answers first") << true << "62" << "+39%20055%20123456"
                                                                            << false;
}

void TestWindowCallsDeskPhone::phoneRebootedMidCallPickedUpOnTheHandset_data()
{
    rebootedMidCallColumns();
    QTest::newRow("the phone counts from the start again") << false << "61" << "+39055123456" << true;
    QTest::newRow("the server answers first, the phone counts from the start again")
        << true << "61" << "+39055123456" << true;
    QTest::newRow("the next call under a new id") << false << "62" << "+39055123456" << true;
}

// A call from +39055123456 (the server writes 0*0039055123456) answered on
// the handset; the phone reboots and comes back without the call; the
// server ends it: its line goes. The next call is the only line and the
// user's digits go to it (they went to the line left behind).
void TestWindowCallsDeskPhone::rebootedMidCall()
{
    QFETCH(bool, serverAnswersFirst);
    QFETCH(QString, nextCallId);
    QFETCH(QString, phoneNumber);
    QFETCH(bool, pickedUpOnTheHandset);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString uid = QStringLiteral("700.1");
    const QString answer = answeredNotice(kTrunkChannel, kOwnChannel, uid, QStringLiteral("0*0039055123456"));
    const QString name = QStringLiteral("Rita%20Neri");
    if (!pickedUpOnTheHandset)
        QVERIFY(desk.phoneSays(QStringLiteral("incoming"), phoneNumber, name, QStringLiteral("61")));
    QVERIFY(desk.pbxSays(incomingNotice(QStringLiteral("0*0039055123456"), uid, kOwnChannel)));
    if (serverAnswersFirst)
        QVERIFY(desk.pbxSays(answer));
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), phoneNumber, name, QStringLiteral("61")));
    if (!serverAnswersFirst)
        QVERIFY(desk.pbxSays(answer));
    const qulonglong line = desk.lines.value(QStringLiteral("61"));
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
    QCOMPARE(desk.access().calls().keys(), QList<qulonglong>{line});
    // The number reads as the number beside the name.
    const QString shown = desk.access().speakerOf(line);
    QVERIFY2(shown.contains(QStringLiteral("+39055123456")) && shown.contains(QStringLiteral("Rita Neri"))
                 && !shown.contains(QLatin1Char('%')),
             qPrintable(shown));

    // Rebooting: the phone refuses every connection for a while.
    desk.phone.stop();
    desk.w.gui->digitClicked(QStringLiteral("1"));
    QVERIFY(desk.handled());
    QVERIFY(desk.phone.start(kPhoneIp));
    QVERIFY(desk.pbxSays(finishedNotice(kOwnChannel, uid)));
    QVERIFY(desk.access().activeLines().isEmpty());
    QVERIFY(desk.access().calls().isEmpty());

    // The next call rings (under the lost call's id it showed nothing at
    // all when the phone had told that call established only).
    QVERIFY(desk.phoneSays(QStringLiteral("incoming"), QStringLiteral("0698765"), QString(), nextCallId));
    const qulonglong next = desk.lines.value(nextCallId);
    QVERIFY(next != 0 && next != line);
    QTRY_COMPARE(desk.visibleRinging(), QList<qulonglong>{next});
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), QStringLiteral("0698765"), QString(), nextCallId));
    QCOMPARE(desk.lines.value(nextCallId), next);
    QVERIFY(desk.visibleRinging().isEmpty());
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{next});
    desk.phone.clearRequests();
    desk.w.gui->digitClicked(QStringLiteral("5"));
    QTRY_COMPARE(desk.phone.requestsTo("/csta").size(), 1);
    QCOMPARE(desk.cstaRequests(QStringLiteral("GenerateDigits"), nextCallId), 1);
    // Its end closes its line.
    QVERIFY(desk.phoneSays(QStringLiteral("disconnected"), QStringLiteral("0698765"), QString(), nextCallId));
    QVERIFY(desk.access().activeLines().isEmpty());
}

void TestWindowCallsDeskPhone::callerAgainAfterACallPickedUpOnTheHandset_data()
{
    // The next call, from the same caller under the lost call's id: what
    // the phone tells of it ("connected" alone: picked up on the handset
    // again) and whether the PBX's ring comes before the phone's word.
    QTest::addColumn<bool>("rings");
    QTest::addColumn<bool>("pbxFirst");
    QTest::newRow("it rings, the phone tells it first") << true << false;
    QTest::newRow("it rings, the PBX tells it first") << true << true;
    QTest::newRow("picked up on the handset again, the phone tells it first") << false << false;
    QTest::newRow("picked up on the handset again, the PBX tells it first") << false << true;
}

// A call from 0612345 picked up on the handset (the phone tells it
// established only), the phone reboots, the PBX ends the call. The same
// caller calls again and the phone gives the call the lost call's id: it
// may be the lost call's late word, until the PBX rings the new call. Then
// it shows, alone, and takes the user's digits (it showed nothing, and the
// digits went to the phone as key presses).
void TestWindowCallsDeskPhone::callerAgainAfterACallPickedUpOnTheHandset()
{
    QFETCH(bool, rings);
    QFETCH(bool, pbxFirst);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString number = QStringLiteral("0612345");
    const QString pbxNumber = QStringLiteral("0*0612345");
    const QString callId = QStringLiteral("41");
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Ospite"), callId));
    QVERIFY(desk.pbxSays(incomingNotice(pbxNumber, QStringLiteral("720.1"), kOwnChannel)));
    QVERIFY(desk.pbxSays(answeredNotice(kTrunkChannel, kOwnChannel, QStringLiteral("720.1"), pbxNumber)));
    const qulonglong first = desk.lines.value(callId);
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{first});
    desk.phone.stop();
    QVERIFY(desk.phone.start(kPhoneIp));
    QVERIFY(desk.pbxSays(finishedNotice(kOwnChannel, QStringLiteral("720.1"))));
    QVERIFY(desk.access().activeLines().isEmpty());

    const QString channel = QStringLiteral("SIP/201-00000033");
    const QString ring = incomingNotice(pbxNumber, QStringLiteral("721.1"), channel);
    const QString event = rings ? QStringLiteral("incoming") : QStringLiteral("connected");
    if (pbxFirst)
        QVERIFY(desk.pbxSays(ring));
    QVERIFY(desk.phoneSays(event, number, QStringLiteral("Ospite"), callId));
    const qulonglong next = desk.lines.value(callId);
    QVERIFY(next != 0 && next != first);
    if (!pbxFirst) {
        // Nothing yet: the late word of the lost call would look the same.
        QVERIFY(desk.handled());
        QVERIFY(desk.access().ringingLines().isEmpty());
        QVERIFY(desk.access().activeLines().isEmpty());
        QVERIFY(desk.pbxSays(ring));
    }
    if (rings) {
        QTRY_COMPARE(desk.visibleRinging(), QList<qulonglong>{next});
        QVERIFY(desk.access().activeLines().isEmpty());
        QVERIFY(desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Ospite"), callId));
    }
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{next});
    QVERIFY(desk.visibleRinging().isEmpty());
    QVERIFY(desk.pbxSays(answeredNotice(kTrunkChannel, channel, QStringLiteral("721.1"), pbxNumber)));
    QCOMPARE(desk.access().calls().keys(), QList<qulonglong>{next});
    desk.phone.clearRequests();
    desk.w.gui->digitClicked(QStringLiteral("5"));
    QTRY_COMPARE(desk.cstaRequests(QStringLiteral("GenerateDigits"), callId), 1);
    QVERIFY(desk.phone.requestsTo("/command.htm").isEmpty());
    QVERIFY(desk.pbxSays(finishedNotice(channel, QStringLiteral("721.1"))));
    QVERIFY(desk.access().activeLines().isEmpty());
    QVERIFY(desk.access().calls().isEmpty());
}

void TestWindowCallsDeskPhone::callEndedWhileThePhoneShowsItsLoginPage_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("in conversation") << false;
    QTest::newRow("on hold") << true;
}

// The phone starts to answer with its login page (its web password was
// changed) during a call: its callbacks stop coming, and the PBX's end of
// the call is all the window hears. It closes the call's line (the line
// stayed, and took the digits of the next call).
void TestWindowCallsDeskPhone::callEndedWhileThePhoneShowsItsLoginPage()
{
    QFETCH(bool, held);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString number = QStringLiteral("0612345");
    const QString pbxNumber = QStringLiteral("0*0612345");
    const QString uid = QStringLiteral("730.1");
    QVERIFY(desk.phoneSays(QStringLiteral("incoming"), number, QStringLiteral("Ospite"), QStringLiteral("45")));
    QVERIFY(desk.pbxSays(incomingNotice(pbxNumber, uid, kOwnChannel)));
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Ospite"), QStringLiteral("45")));
    QVERIFY(desk.pbxSays(answeredNotice(kTrunkChannel, kOwnChannel, uid, pbxNumber)));
    const qulonglong line = desk.lines.value(QStringLiteral("45"));
    if (held) {
        QVERIFY(desk.phoneSays(QStringLiteral("hold"), number, QString(), QStringLiteral("45")));
        QTRY_COMPARE(desk.access().heldLines(), QList<qulonglong>{line});
    }
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});

    desk.phone.setLoginPage(true);
    // The interface's next look at the phone, now.
    auto *poll = desk.access().phoneApi()->findChild<QTimer *>(QStringLiteral("statusTimer"));
    QVERIFY(poll);
    poll->start(0);
    QTRY_VERIFY(!desk.access().phoneApiAvailable());

    QVERIFY(desk.pbxSays(finishedNotice(kOwnChannel, uid)));
    QVERIFY(desk.access().activeLines().isEmpty());
    QVERIFY(desk.access().heldLines().isEmpty());
    QVERIFY(desk.access().calls().isEmpty());
}

// The user takes back a call parked on slot 701: the line shows the
// parked party the phone's connected callback names, not the slot.
void TestWindowCallsDeskPhone::retrievedParkedCallShowsItsParty()
{
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    QVERIFY(desk.phoneSays(QStringLiteral("outgoing"), QStringLiteral("701"), QString(), QStringLiteral("70")));
    const qulonglong line = desk.lines.value(QStringLiteral("70"));
    QCOMPARE(desk.access().speakerOf(line), QStringLiteral("701"));
    QVERIFY(desk.phoneSays(QStringLiteral("connected"), QStringLiteral("701"), QStringLiteral("Rita%20Arancio"),
                           QStringLiteral("70")));
    QVERIFY(desk.pbxSays(answeredNotice(kOwnChannel, kTrunkChannel, QStringLiteral("800.1"), QStringLiteral("0*055998877"))));
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
    QVERIFY2(desk.access().speakerOf(line).contains(QStringLiteral("Rita Arancio")),
             qPrintable(desk.access().speakerOf(line)));
}

void TestWindowCallsDeskPhone::userActionAgainReachesASlowPhone_data()
{
    QTest::addColumn<bool>("hold");
    QTest::newRow("204 called again, the first call busy") << false;
    QTest::newRow("F5, resumed on the handset, F5") << true;
}

// The phone answers its requests late (here: not while the test runs). The
// user calls 204, the call is busy, and calls 204 again; or holds with F5,
// takes the call back on the handset and holds again. The second command
// never reached the phone: it was merged with the first, still unanswered.
void TestWindowCallsDeskPhone::userActionAgainReachesASlowPhone()
{
    QFETCH(bool, hold);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const auto sent = [&desk](const QString &request) {
        int n = 0;
        for (const ScriptedDeskPhone::Request &r : desk.phone.requestsTo("/csta"))
            n += r.body.contains(QByteArray("<") + request.toUtf8()) ? 1 : 0;
        return n;
    };
    auto *number = desk.w.gui->findChild<QLineEdit *>(QStringLiteral("edtCallerNumber"));
    QVERIFY(number);
    const auto act = [&] {
        if (hold) {
            desk.w.gui->holdActiveCall();
        } else {
            number->setText(QStringLiteral("204"));
            desk.w.gui->phoneTxtEnterKeyClicked();
        }
    };
    const QString request = hold ? QStringLiteral("HoldCall") : QStringLiteral("MakeCall");
    qulonglong line = 0;
    if (hold) {
        QVERIFY(desk.phoneSays(QStringLiteral("incoming"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                               QStringLiteral("50")));
        QVERIFY(desk.phoneSays(QStringLiteral("connected"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                               QStringLiteral("50")));
        line = desk.lines.value(QStringLiteral("50"));
        QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
    }
    desk.phone.setSilent(true);

    act();
    QTRY_COMPARE(sent(request), 1);
    if (hold) {
        QVERIFY(desk.phoneSays(QStringLiteral("hold"), QStringLiteral("0612345"), QString(), QStringLiteral("50")));
        QCOMPARE(desk.access().heldLines(), QList<qulonglong>{line});
        QVERIFY(desk.phoneSays(QStringLiteral("unhold"), QStringLiteral("0612345"), QString(), QStringLiteral("50")));
        QVERIFY(desk.access().heldLines().isEmpty());
    } else {
        QVERIFY(desk.phoneSays(QStringLiteral("outgoing"), QStringLiteral("204"), QString(), QStringLiteral("60")));
        QCOMPARE(desk.access().activeLines().size(), 1);
        QVERIFY(desk.phoneSays(QStringLiteral("disconnected"), QStringLiteral("204"), QString(), QStringLiteral("60")));
        QVERIFY(desk.access().activeLines().isEmpty());
    }
    act();
    QTRY_COMPARE(sent(request), 2);
}

void TestWindowCallsDeskPhone::lateCallbacksColumns()
{
    // One call from 0612345, in the words of callsEndWithoutALineLeft:
    // what happens before the phone is cut off the network (the PBX's end
    // last), then the phone's callbacks as they come when it is back.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("late");
    // The phone's id of the caller's next call.
    QTest::addColumn<QString>("nextId");
}

void TestWindowCallsDeskPhone::lateCallbacksAfterThePbxEndedOpenNothing_data()
{
    lateCallbacksColumns();
    const QStringList toldRinging{"phone ring", "pbx ring", "pbx answer", "pbx end"};
    const QStringList answeredUntold{"pbx ring", "pbx answer", "pbx end"};
    QTest::newRow("answered, rang before the cut; its end, then its connection")
        << toldRinging << QStringList{"phone end", "phone answer"} << "32";
    QTest::newRow("answered, rang before the cut; its connection, then its end")
        << toldRinging << QStringList{"phone answer", "phone end"} << "32";
    QTest::newRow("answered, all late: ringing, connection, end")
        << answeredUntold << QStringList{"phone ring", "phone answer", "phone end"} << "32";
    QTest::newRow("answered, all late: connection, ringing, end")
        << answeredUntold << QStringList{"phone answer", "phone ring", "phone end"} << "32";
    QTest::newRow("answered, all late: end, connection, ringing")
        << answeredUntold << QStringList{"phone end", "phone answer", "phone ring"} << "32";
    QTest::newRow("answered, all late: connection, end, ringing")
        << answeredUntold << QStringList{"phone answer", "phone end", "phone ring"} << "32";
}

void TestWindowCallsDeskPhone::lateCallbacksOfAMissedCallOpenNothing_data()
{
    lateCallbacksColumns();
    const QStringList missedUntold{"pbx ring", "pbx end"};
    QTest::newRow("missed, all late: missed, then ringing") << missedUntold << QStringList{"phone missed", "phone ring"}
                                                             << "32";
    QTest::newRow("missed, all late: ringing, then missed") << missedUntold << QStringList{"phone ring", "phone missed"}
                                                             << "32";
}

void TestWindowCallsDeskPhone::lateCallbacksOfACallPickedUpOnTheHandsetOpenNothing_data()
{
    lateCallbacksColumns();
    // The phone told it established only.
    const QStringList toldConnected{"phone answer", "pbx ring", "pbx answer", "pbx end"};
    QTest::newRow("picked up on the handset; its ringing late, then its end")
        << toldConnected << QStringList{"phone ring", "phone end"} << "32";
    QTest::newRow("picked up on the handset; its connection again, then its end")
        << toldConnected << QStringList{"phone answer", "phone end"} << "32";
    QTest::newRow("picked up on the handset; its end, then its ringing")
        << toldConnected << QStringList{"phone end", "phone ring"} << "32";
    // A phone that rebooted tells nothing late, and counts its ids anew.
    QTest::newRow("picked up on the handset; nothing late, the next call under its id")
        << toldConnected << QStringList() << "31";
}

// The phone is cut off the network for a while: the PBX ends a call, and
// the phone's callbacks of it come when it is back, in any order. None
// opens a line (an established line stayed "in corso" for good, a ringing
// one rang for twelve minutes, and took the user's digits in the next
// call). The same caller then calls again: that call rings, alone, and the
// digits go to it.
void TestWindowCallsDeskPhone::lateCallbacksOpenNothing()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, late);
    QFETCH(QString, nextId);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString number = QStringLiteral("0612345");
    const auto run = [&desk, &number](const QString &step, const QString &callId, const QString &uid,
                                      const QString &channel) {
        const QString pbxNumber = QStringLiteral("0*") + number;
        if (step == QLatin1String("phone ring"))
            return desk.phoneSays(QStringLiteral("incoming"), number, QStringLiteral("Ospite"), callId);
        if (step == QLatin1String("phone answer"))
            return desk.phoneSays(QStringLiteral("connected"), number, QStringLiteral("Ospite"), callId);
        if (step == QLatin1String("phone missed"))
            return desk.phoneSays(QStringLiteral("missed"), number, QStringLiteral("Ospite"), callId);
        if (step == QLatin1String("phone end"))
            return desk.phoneSays(QStringLiteral("disconnected"), number, QStringLiteral("Ospite"), callId);
        if (step == QLatin1String("pbx ring"))
            return desk.pbxSays(incomingNotice(pbxNumber, uid, channel));
        if (step == QLatin1String("pbx answer"))
            return desk.pbxSays(answeredNotice(kTrunkChannel, channel, uid, pbxNumber));
        if (step == QLatin1String("pbx end"))
            return desk.pbxSays(finishedNotice(channel, uid));
        return false;
    };

    for (const QString &step : before)
        QVERIFY2(run(step, QStringLiteral("31"), QStringLiteral("600.1"), kOwnChannel), qPrintable(step));
    QVERIFY(desk.access().ringingLines().isEmpty());
    QVERIFY(desk.access().activeLines().isEmpty());
    for (const QString &step : late) {
        QVERIFY2(run(step, QStringLiteral("31"), QStringLiteral("600.1"), kOwnChannel), qPrintable(step));
        QVERIFY(desk.handled());
        QVERIFY2(desk.access().ringingLines().isEmpty(), qPrintable(step));
        QVERIFY2(desk.access().activeLines().isEmpty(), qPrintable(step));
    }
    QVERIFY(desk.access().calls().isEmpty());

    // The same caller again, the phone telling it first.
    const qulonglong old = desk.lines.value(QStringLiteral("31"));
    const QString channel = QStringLiteral("SIP/201-00000033");
    QVERIFY(run(QStringLiteral("phone ring"), nextId, QStringLiteral("601.1"), channel));
    QVERIFY(run(QStringLiteral("pbx ring"), nextId, QStringLiteral("601.1"), channel));
    const qulonglong next = desk.lines.value(nextId);
    QVERIFY(next != 0 && next != old);
    // (A line shown by the server's notice takes its place in the column
    // when the window next lays its lines out.)
    QTRY_COMPARE(desk.visibleRinging(), QList<qulonglong>{next});
    QVERIFY(run(QStringLiteral("phone answer"), nextId, QStringLiteral("601.1"), channel));
    QVERIFY(run(QStringLiteral("pbx answer"), nextId, QStringLiteral("601.1"), channel));
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{next});
    desk.phone.clearRequests();
    desk.w.gui->digitClicked(QStringLiteral("5"));
    QTRY_COMPARE(desk.cstaRequests(QStringLiteral("GenerateDigits"), nextId), 1);
    if (nextId != QLatin1String("31"))
        QCOMPARE(desk.cstaRequests(QStringLiteral("GenerateDigits"), QStringLiteral("31")), 0);
}

void TestWindowCallsDeskPhone::hangingUpALineNobodyHasClosesIt_data()
{
    QTest::addColumn<bool>("pbxHasIt");
    QTest::newRow("dialled, the phone lost it, the PBX never told it") << false;
    QTest::newRow("answered, the phone lost it, the PBX still has it") << true;
}

// A line whose call the phone no longer has (it lost it without a word):
// hanging it up sent ClearConnection, the phone refused it, and the line
// stayed for good. The phone's refusal closes it when the PBX has no call
// on it either; a call the PBX still has closes with the PBX's end.
void TestWindowCallsDeskPhone::hangingUpALineNobodyHasClosesIt()
{
    QFETCH(bool, pbxHasIt);
    DeskPhoneDesk desk;
    QVERIFY(desk.start());
    const QString uid = QStringLiteral("610.1");
    if (pbxHasIt) {
        QVERIFY(desk.phoneSays(QStringLiteral("incoming"), QStringLiteral("0612345"), QString(), QStringLiteral("80")));
        QVERIFY(desk.pbxSays(incomingNotice(QStringLiteral("0*0612345"), uid, kOwnChannel)));
        QVERIFY(desk.phoneSays(QStringLiteral("connected"), QStringLiteral("0612345"), QString(), QStringLiteral("80")));
        QVERIFY(desk.pbxSays(answeredNotice(kTrunkChannel, kOwnChannel, uid, QStringLiteral("0*0612345"))));
    } else {
        QVERIFY(desk.phoneSays(QStringLiteral("outgoing"), QStringLiteral("204"), QString(), QStringLiteral("80")));
    }
    const qulonglong line = desk.lines.value(QStringLiteral("80"));
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
    desk.phone.forgetCall(QStringLiteral("80"));

    const qint64 logged = desk.log().size();
    desk.w.gui->hangupCall(line);
    QTRY_COMPARE(desk.cstaRequests(QStringLiteral("ClearConnection"), QStringLiteral("80")), 1);
    if (!pbxHasIt) {
        QTRY_VERIFY(desk.access().activeLines().isEmpty());
        return;
    }
    QTRY_VERIFY(desk.log(logged).contains("The phone has no call to hang up on line"));
    QCOMPARE(desk.access().activeLines(), QList<qulonglong>{line});
    QVERIFY(desk.pbxSays(finishedNotice(kOwnChannel, uid)));
    QVERIFY(desk.access().activeLines().isEmpty());
    QVERIFY(desk.access().calls().isEmpty());
}

DESKPHONE_TEST_MAIN(TestWindowCallsDeskPhone, QApplication)
#include "tst_windowcalls_deskphone.moc"
