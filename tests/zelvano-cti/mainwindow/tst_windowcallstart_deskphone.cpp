// Calls started from the main window in desk-phone mode reach the scripted
// Snom phone as CSTA MakeCall requests; the phone's Action URL callbacks
// then open, connect and close the line. Runs in a network namespace of its
// own: the phone needs port 80 and the window's listener port 5038.

#include "../deskphone/deskphonenetwork.h"
#include "callstarttestaccess.h"
#include "callstestfixture.h"
#include "scripteddeskphone.h"

#include "calls/wdgincomingcallline.h"
#include "devices/snomphoneapi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace DeskPhoneNetwork;

class TestWindowCallStartDeskPhone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }
    void init();
    void cleanup();

    void numberFieldCallThroughThePhone();
    void contactsAreDialledWithTheOutsidePrefix();
    void phoneLinesReachTheProgramLog();
    void callAfterALoginPageRings();
    void lineColumnGoesWithTheLastCall_data();
    void lineColumnGoesWithTheLastCall();
    void transferQuestionGoesWithItsCall_data();
    void transferQuestionGoesWithItsCall();
    void callEndedUnderTheNewCallQuestion();
    void callEndedUnderTheBusyTargetQuestionIsNotTransferred();

private:
    ZPGuiCallStartTestAccess access() const { return ZPGuiCallStartTestAccess(m_w->gui.get()); }
    // The called numbers of the MakeCall requests the phone has received.
    QStringList calledNumbers() const;
    // The program's log, where the phone's interface writes what it did.
    QString logPath() const { return m_w->env->home.folder() + QStringLiteral("/zphoneLog.txt"); }
    // The phone reports a call to 204 placed and answered (its call 9); the
    // window's line of it in conversation, null when none came.
    QPointer<wdgActiveLine> callTo204();
    // While the window's next question is open, the phone reports the end
    // of that call and the question waits until its line has gone (gone
    // tells whether it did).
    void endCallTo204WhileAsked(const QPointer<wdgActiveLine> &line, bool &gone);

    std::unique_ptr<LoggedInWindow> m_w;
    std::unique_ptr<ScriptedDeskPhone> m_phone;
    std::unique_ptr<SnomPhoneApi> m_api;
};

void TestWindowCallStartDeskPhone::init()
{
    m_w = std::make_unique<LoggedInWindow>();
    QVERIFY(m_w->start(ZPGui::CtiOnly));
    m_phone = std::make_unique<ScriptedDeskPhone>();
    QVERIFY(m_phone->start(kPhoneIp));
    m_api = std::make_unique<SnomPhoneApi>(QStringLiteral("201"), kClientIp, QStringLiteral("127.0.0.1"), QString(),
                                           QString(), kPhoneIp, QStringLiteral("8.7.4"));
    // The Action URL settings and the first poll.
    QVERIFY(m_phone->waitForRequests(2));
    QVERIFY(QTest::qWaitFor([this] { return m_api->isAuthorized(); }, TestWaits::kEventMs));
    m_phone->clearRequests();

    // What the settings dialog does for the phone it detected.
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(m_api.get());
    ZPGui *gui = m_w->gui.get();
    connect(m_api.get(), &PhoneApi::sigOutgoingCall, gui, &ZPGui::onPApiOutgoingCall);
    connect(m_api.get(), &PhoneApi::sigConnectedCall, gui,
            [gui](const QString &remote, qulonglong line) { gui->openActiveLine(remote, line); });
    connect(m_api.get(), &PhoneApi::sigDisconnectedCall, gui, &ZPGui::onDisconnectedCall);
    access().addExtension(204, QStringLiteral("Franco Rossi"));
}

void TestWindowCallStartDeskPhone::cleanup()
{
    if (m_w)
        access().setPhoneApi(nullptr);
    m_api.reset();
    m_phone.reset();
    m_w.reset();
}

QStringList TestWindowCallStartDeskPhone::calledNumbers() const
{
    QStringList numbers;
    for (const ScriptedDeskPhone::Request &r : m_phone->requestsTo("/csta")) {
        const QString body = QString::fromUtf8(r.body);
        const int from = body.indexOf(QLatin1String("<calledDirectoryNumber>"));
        const int to = body.indexOf(QLatin1String("</calledDirectoryNumber>"));
        if (body.contains(QLatin1String("<MakeCall")) && from >= 0 && to > from)
            numbers << body.mid(from + 23, to - from - 23);
    }
    return numbers;
}

QPointer<wdgActiveLine> TestWindowCallStartDeskPhone::callTo204()
{
    m_phone->callBack(QStringLiteral("outgoing"), QStringLiteral("204"), QString(), QStringLiteral("9"));
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("204"), QString(), QStringLiteral("9"));
    if (!QTest::qWaitFor([this] { return access().active().size() == 1; }, TestWaits::kEventMs))
        return nullptr;
    QPointer<wdgActiveLine> line = access().active().first();
    if (!QTest::qWaitFor([&line] { return line && line->getCallStatus() == 1; }, TestWaits::kEventMs))
        return nullptr;
    return line;
}

void TestWindowCallStartDeskPhone::endCallTo204WhileAsked(const QPointer<wdgActiveLine> &line, bool &gone)
{
    m_w->env->boxes.whileAsked([this, line, &gone] {
        m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("204"), QString(), QStringLiteral("9"));
        gone = QTest::qWaitFor([&line] { return line.isNull(); }, TestWaits::kEventMs);
    });
}

void TestWindowCallStartDeskPhone::numberFieldCallThroughThePhone()
{
    const int before = m_w->server->commands().size();
    access().widget<QLineEdit>("edtCallerNumber")->setText(QStringLiteral("204"));
    m_w->gui->phoneTxtEnterKeyClicked();
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QCOMPARE(calledNumbers(), QStringList{"204"});
    // No line yet: the phone reports it.
    QVERIFY(access().active().isEmpty());

    m_phone->callBack(QStringLiteral("outgoing"), QStringLiteral("204"), QString(), QStringLiteral("7"));
    QTRY_COMPARE(access().active().size(), 1);
    wdgActiveLine *line = access().active().first();
    QCOMPARE(line->getCallStatus(), 0);
    QCOMPARE(line->getSpeakerName(), QStringLiteral("\"Franco Rossi\"\n204"));

    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("204"), QString(), QStringLiteral("7"));
    QTRY_COMPARE(line->getCallStatus(), 1);

    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("204"), QString(), QStringLiteral("7"));
    QTRY_VERIFY(access().active().isEmpty());
    // The PBX was never asked to place the call.
    QTest::qWait(50);
    QCOMPARE(m_w->commandsSince(before), QStringList());
}

void TestWindowCallStartDeskPhone::contactsAreDialledWithTheOutsidePrefix()
{
    QObject *contacts = access().widget<QObject>("tvContacts");
    QVERIFY(QMetaObject::invokeMethod(contacts, "sigCallRequested", Q_ARG(QString, QStringLiteral("0612345"))));
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QCOMPARE(calledNumbers(), QStringList{"0*0612345"});
}

void TestWindowCallStartDeskPhone::phoneLinesReachTheProgramLog()
{
    const auto logged = [this](const QString &text) {
        return QString::fromUtf8(SettingsTestHome::read(logPath())).contains(text);
    };
    m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0612345"), QString(), QStringLiteral("31"));
    QTRY_VERIFY(logged(QStringLiteral("New incoming call - cstaId: 31")));
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0612345"), QString(), QStringLiteral("31"));
    QTRY_VERIFY(logged(QStringLiteral("New established call - cstaId: 31")));
    m_phone->callBack(QStringLiteral("missed"), QStringLiteral("0698765"), QString(), QStringLiteral("32"));
    QTRY_VERIFY(logged(QStringLiteral("New missed call - cstaId: 32")));
    // A line the phone never reported.
    m_api->hangupCall(999);
    QTRY_VERIFY(logged(QStringLiteral("ERROR: callId not found")));
}

// The phone answers once with its login page (rebooting, its web password
// changed and back), then correctly again: its next incoming call rings in
// the window. Its callbacks were refused for the rest of the session.
void TestWindowCallStartDeskPhone::callAfterALoginPageRings()
{
    ZPGui *gui = m_w->gui.get();
    // What the settings dialog relays.
    connect(m_api.get(), &PhoneApi::sigIncomingCall, gui, &ZPGui::onPApiIcomingCall);
    connect(m_api.get(), &PhoneApi::sigPhonApiAuthError, gui, &ZPGui::onPhoneApiAuthFailed);
    connect(m_api.get(), &PhoneApi::sigPhoneApiAuthorized, gui,
            [gui] { gui->setPhoneApiAvailable(true, QStringLiteral("snom D785"), 1); });

    m_phone->setLoginPage(true);
    QVERIFY(QMetaObject::invokeMethod(m_api.get(), "requestPhoneStatus"));
    QTRY_VERIFY(!m_api->isAuthorized());
    m_phone->setLoginPage(false);
    QVERIFY(QMetaObject::invokeMethod(m_api.get(), "requestPhoneStatus"));
    QTRY_VERIFY(m_api->isAuthorized());
    // The Action URLs it is told again, if any.
    m_phone->waitForRequests(1, "/csta");

    const ScriptedDeskPhone::Exchange call =
        m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                          QStringLiteral("41"));
    QVERIFY2(call.connected, "the listener refused the phone's callback");
    const auto ringing = [gui] {
        for (const wdgIncomingCallLine *line : gui->findChildren<wdgIncomingCallLine *>()) {
            if (line->isVisibleTo(gui))
                return true;
        }
        return false;
    };
    QTRY_VERIFY(ringing());
}

void TestWindowCallStartDeskPhone::lineColumnGoesWithTheLastCall_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered call ends") << true;
    QTest::newRow("ringing call ends") << false;
}

// The phone reports the end of its last call: the column of lines goes and
// the directory takes its room back, as it does when the PBX reports a
// call's end. A blank band stood between the buttons and the directory
// until the next call came.
void TestWindowCallStartDeskPhone::lineColumnGoesWithTheLastCall()
{
    QFETCH(bool, answered);
    ZPGui *gui = m_w->gui.get();
    connect(m_api.get(), &PhoneApi::sigIncomingCall, gui, &ZPGui::onPApiIcomingCall);
    gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui));
    auto *area = gui->findChild<QScrollArea *>(QStringLiteral("lineArea"));
    auto *tabs = access().widget<QTabWidget>("tabContactsWidget");
    QVERIFY(area && tabs);
    QTRY_VERIFY(area->isHidden());
    const int tabsTop = tabs->geometry().top();

    m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                      QStringLiteral("51"));
    QTRY_VERIFY(area->isVisible());
    QTRY_VERIFY(tabs->geometry().top() > tabsTop);
    if (answered) {
        m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0612345"), QString(), QStringLiteral("51"));
        QTRY_COMPARE(access().active().size(), 1);
    }
    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("0612345"), QString(), QStringLiteral("51"));
    QTRY_VERIFY(access().active().isEmpty());
    QTRY_VERIFY(area->isHidden());
    QTRY_COMPARE(tabs->geometry().top(), tabsTop);
}

void TestWindowCallStartDeskPhone::transferQuestionGoesWithItsCall_data()
{
    QTest::addColumn<bool>("blind");
    QTest::addColumn<bool>("itsCallEnds");
    QTest::newRow("blind transfer, its call ends") << true << true;
    QTest::newRow("transfer with consultation, its call ends") << false << true;
    QTest::newRow("blind transfer, another call ends") << true << false;
    QTest::newRow("transfer with consultation, another call ends") << false << false;
}

// The user asks to transfer a call and, while the question for the number
// is open, the phone reports the call's end: the question goes with the
// call. It stayed open, and the number typed into it afterwards went
// nowhere, without a word to the user (the phone's interface only logged
// "callId not found"). Another call that ends meanwhile leaves the
// question open, and the number typed then is transferred to.
void TestWindowCallStartDeskPhone::transferQuestionGoesWithItsCall()
{
    QFETCH(bool, blind);
    QFETCH(bool, itsCallEnds);
    ZPGui *gui = m_w->gui.get();
    gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(gui));
    m_phone->callBack(QStringLiteral("outgoing"), QStringLiteral("204"), QString(), QStringLiteral("9"));
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("204"), QString(), QStringLiteral("9"));
    QTRY_COMPARE(access().active().size(), 1);
    const qulonglong lineId = access().active().first()->getLineId();
    if (!itsCallEnds) {
        // A second call up beside it.
        m_phone->callBack(QStringLiteral("outgoing"), QStringLiteral("0612345"), QString(), QStringLiteral("10"));
        m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0612345"), QString(), QStringLiteral("10"));
        QTRY_COMPARE(access().active().size(), 2);
    }
    m_phone->clearRequests();

    // While the question is open: a call ends; a question still open two
    // seconds later is answered with a number, as the user would.
    bool asked = false;
    bool stillOpen = false;
    QElapsedTimer sinceEnd;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *open = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (open && !asked) {
            asked = true;
            if (itsCallEnds) {
                m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("204"), QString(),
                                  QStringLiteral("9"));
            } else {
                m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("0612345"), QString(),
                                  QStringLiteral("10"));
            }
            sinceEnd.start();
        } else if (open && sinceEnd.isValid() && sinceEnd.elapsed() > 2000) {
            stillOpen = true;
            open->setTextValue(QStringLiteral("202"));
            open->accept();
        }
    });
    watch.start(20);
    if (blind)
        gui->requestUnTransferEstablishedCall(lineId);
    else
        gui->requestTransferEstablishedCall(lineId);
    watch.stop();
    QVERIFY(asked);
    QTest::qWait(50);
    if (itsCallEnds) {
        QVERIFY2(!stillOpen, "the question stayed open after its call ended");
        QVERIFY(access().active().isEmpty());
        // Nothing was asked of the phone for the call that is gone.
        QCOMPARE(m_phone->requestsTo("/csta").size(), 0);
    } else {
        QVERIFY2(stillOpen, "the question closed at the end of another call");
        QTRY_VERIFY(!m_phone->requestsTo("/csta").isEmpty());
        QCOMPARE(access().active().size(), 1);
    }
}

// A call to 204 is up on the phone when 0612345 is dialled in the window:
// "Nuova chiamata" asks whether to hold it, and the phone reports its end
// while the question is open. Yes then has the phone call 0612345, with
// nothing to hold. (Yes held the closed line: a use of its deleted widget,
// a hold request for a call the phone no longer had.)
void TestWindowCallStartDeskPhone::callEndedUnderTheNewCallQuestion()
{
    const QPointer<wdgActiveLine> asked = callTo204();
    QVERIFY(asked);
    m_phone->clearRequests();
    const qint64 logMark = SettingsTestHome::read(logPath()).size();

    bool gone = false;
    endCallTo204WhileAsked(asked, gone);
    m_w->env->boxes.answer(QMessageBox::Yes);
    access().widget<QLineEdit>("edtCallerNumber")->setText(QStringLiteral("0612345"));
    m_w->gui->phoneTxtEnterKeyClicked();
    QVERIFY(gone);
    QCOMPARE(m_w->env->boxes.asked().size(), 1);
    QCOMPARE(m_w->env->boxes.asked().at(0).title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QCOMPARE(calledNumbers(), QStringList{"0612345"});
    // A hold of the call that is gone would have been refused here, at
    // once, with the phone asked nothing.
    const QByteArray logged = SettingsTestHome::read(logPath()).mid(logMark);
    QVERIFY2(!logged.contains("callId not found"), logged.constData());
}

// A blind transfer of the call to 204: the number given is 205, a busy
// extension, and "Interno occupato" asks whether to go on. The phone reports
// the call's end while that question is open; the user's Yes then asks the
// phone for nothing. (The phone was asked to transfer a call it no longer
// had: "callId not found".)
void TestWindowCallStartDeskPhone::callEndedUnderTheBusyTargetQuestionIsNotTransferred()
{
    access().addExtension(205, QStringLiteral("Anna Verdi"), 2);
    const QPointer<wdgActiveLine> subject = callTo204();
    QVERIFY(subject);
    const qulonglong lineId = subject->getLineId();
    m_phone->clearRequests();
    const qint64 logMark = SettingsTestHome::read(logPath()).size();

    bool gone = false;
    endCallTo204WhileAsked(subject, gone);
    m_w->env->boxes.answer(QMessageBox::Yes);
    // The number is typed into the transfer's own question.
    bool numberGiven = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *open = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!open || numberGiven)
            return;
        numberGiven = true;
        open->setTextValue(QStringLiteral("205"));
        open->accept();
    });
    watch.start(20);
    m_w->gui->requestUnTransferEstablishedCall(lineId);
    watch.stop();
    QVERIFY(numberGiven);
    QVERIFY(gone);
    QCOMPARE(m_w->env->boxes.asked().size(), 1);
    QCOMPARE(m_w->env->boxes.asked().at(0).title, QStringLiteral("Interno occupato"));
    // A transfer of the call that is gone would have been refused here, at
    // once, with the phone asked nothing.
    const QByteArray logged = SettingsTestHome::read(logPath()).mid(logMark);
    QVERIFY2(!logged.contains("callId not found"), logged.constData());
}

DESKPHONE_TEST_MAIN(TestWindowCallStartDeskPhone, QApplication)
#include "tst_windowcallstart_deskphone.moc"
