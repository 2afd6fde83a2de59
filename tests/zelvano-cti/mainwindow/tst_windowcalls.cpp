// The main window's call lines: ringing widgets and balloons, active and held
// lines, hang-up, in CTI-only mode against the scripted CTI server and in
// desk-phone mode with a recording desk-phone interface.

#include "guitestenv.h"
#include "recordingphoneapi.h"

#include "calls/wdgactiveline.h"
#include "calls/wdgballoonmessage.h"
#include "calls/wdgincomingcallline.h"
#include "calls/wdgonholdline.h"
#include "mainwindow/cticallinfo.h"
#include "mainwindow/customlinearea.h"
#include "mainwindow/zpgui.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>

class ZPGuiLinesTestAccess
{
public:
    explicit ZPGuiLinesTestAccess(ZPGui *gui) : g(gui) {}

    void setMode(int mode) { g->m_clientMode = mode; }
    void setPhoneApi(PhoneApi *api)
    {
        g->m_phoneApi = api;
        g->m_phoneApiAvailable = api != nullptr;
    }
    void addExtension(qulonglong exten, const QString &name)
    {
        ZctiExtenDetails d;
        d.name = name;
        g->m_extensionsMap.insert(exten, d);
    }
    void setExtensionState(qulonglong exten, int state) { g->m_extensionsMap[exten].state = state; }
    bool transferPending() const { return g->m_transferPending; }
    void addCtiCall(qulonglong line, const QString &localChannel, const QString &remoteChannel = QString())
    {
        auto *call = new CtiCallInfo;
        call->localChannel = localChannel;
        call->remoteChannel = remoteChannel;
        call->lineId = line;
        g->m_zctiCallsMap.insert(line, call);
    }
    QMap<qulonglong, wdgIncomingCallLine *> ringing() const { return g->m_incomingLinesMap; }
    QMap<qulonglong, wdgActiveLine *> active() const { return g->m_activeLinesMap; }
    QMap<qulonglong, wdgOnHoldLine *> held() const { return g->m_heldLinesMap; }
    QMap<qulonglong, wdgBalloonMessage *> balloons() const { return g->m_balloonMap; }
    QList<qulonglong> holdOrder() const { return g->m_OnHoldLinesMap; }
    qulonglong activeLineId() const { return g->m_activeLineId; }
    bool callsActive() const { return g->m_callsActive; }
    bool blinking() const { return g->m_missedCallBlinkTimer->isActive(); }
    void stopBlink() { g->m_missedCallBlinkTimer->stop(); }
    // Whether a widget sits in the window's column of lines.
    bool inLayout(QWidget *w) const { return g->vLineLayout->indexOf(w) >= 0; }
    // The scrolling column that holds the lines.
    QWidget *lineArea() const { return g->m_lineArea; }

private:
    ZPGui *g;
};

namespace {

// Answers the next modal input dialog with a text, or cancels it when the
// text is null.
void answerNextInputDialog(const QString &text)
{
    QTimer::singleShot(0, [text]() {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (text.isNull()) {
            dialog->reject();
        } else {
            dialog->setTextValue(text);
            dialog->accept();
        }
    });
}

} // namespace

class TestWindowCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { GuiTestEnv::trustTestServer(); }
    void init();
    void cleanup();

    void callerDisplayText_data();
    void callerDisplayText();
    void deskPhoneLinesEndWithThePhoneConnection_data();
    void deskPhoneLinesEndWithThePhoneConnection();
    void unansweringDeskPhoneShownInTheStatus();

    void ctiRingingThenAnsweredHereThenHangup();
    void ctiHangupGivesTheLineItsRoomBack();
    void ctiLinesTakeTheHeightTheyNeed_data();
    void ctiLinesTakeTheHeightTheyNeed();
    void ctiRingingRefused_data();
    void ctiRingingRefused();
    void newBalloonCoversNoOther();
    void balloonsGoWithTheWindow();
    void ctiRingingMissed();
    void ringingCallerTexts_data();
    void ringingCallerTexts();

    void deskPhoneCallHoldResumeHangup();
    void deskPhoneSecondCallAsksBeforeHold();
    void deskPhoneMissedAndForwarded();
    void deskPhoneOutgoingCallNamed();

    void ctiOnlyTransfersSendNothing();
    void ctiServerTransfers();
    void deskPhoneTransfers();
    void blindTransferToBusyExtensionAsks();
    void closingLineLogsItsNumberOnOneLine_data();
    void closingLineLogsItsNumberOnOneLine();

    void screenshot();

private:
    ZPGuiLinesTestAccess access() const { return ZPGuiLinesTestAccess(m_gui.get()); }
    QStringList commandsSince(int from) const { return m_server->commands().mid(from); }
    // Waits until the server has received count commands in all.
    bool waitCommands(int count) { return m_server->waitForCommands(count); }

    std::unique_ptr<GuiTestEnv> m_env;
    std::unique_ptr<ScriptedCtiServer> m_server;
    std::unique_ptr<ZPGui> m_gui;
};

void TestWindowCalls::init()
{
    m_env = std::make_unique<GuiTestEnv>();
    m_server = std::make_unique<ScriptedCtiServer>();
    QVERIFY(m_env->home.isValid());
    QVERIFY(m_server->start());
    QVERIFY(m_server->issueAddressCertificate());
    m_env->writeSettings(0);
    m_server->expect(
        GuiTestEnv::loginCommand(),
        {ScriptedCtiServer::Action::sendMessage(QStringLiteral(
            "<Authenticated><API>3.0</API><UserId>u17</UserId><Exten>201</Exten>"
            "<SipSecret>s</SipSecret><CcRole></CcRole><clientIpAddr>10.1.2.3</clientIpAddr></Authenticated>"))});
    m_gui = std::make_unique<ZPGui>(QStringLiteral("bob"), QStringLiteral("secret"), m_server->address());
    // The login and the requests that follow its answer.
    QVERIFY(m_server->waitForCommands(9));
    QTest::qWait(20);
    access().stopBlink();
}

void TestWindowCalls::cleanup()
{
    m_gui.reset();
    m_server.reset();
    QTest::qWait(0);
    m_env.reset();
}

void TestWindowCalls::callerDisplayText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::newRow("bare") << "0612345" << "0612345";
    QTest::newRow("prefixed") << "0*0612345" << "0612345";
    QTest::newRow("named") << "\"Anna Rossi\"\n0*0612345" << "0612345";
    QTest::newRow("returned") << "R:Ufficio Vendite:201" << "201";
    QTest::newRow("dash") << "Centralino - 305" << "305";
    QTest::newRow("blank") << "\"Anna\" 0*4471" << "4471";
    QTest::newRow("empty") << "" << "";
}

void TestWindowCalls::callerDisplayText()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QCOMPARE(ZPGui::callerDisplayText(text), number);
}

// The CTI server announces a call, the user answers it on the phone, the
// answer opens the active line and the user hangs up from the window.
void TestWindowCalls::ctiRingingThenAnsweredHereThenHangup()
{
    const qulonglong line = 0x2a;
    const QString channel = QStringLiteral("SIP/201-0000002a");
    m_gui->openBaloonMsg(tr("Chiamata in arrivo dal numero\n"), QStringLiteral("0*0612345"), 0, line);
    m_gui->openIcomingCallLineWdg(line, QStringLiteral("0*0612345"), QString(), channel, QString(),
                                  QStringLiteral("zctilib"));
    QCOMPARE(access().balloons().keys(), QList<qulonglong>{line});
    QCOMPARE(access().ringing().keys(), QList<qulonglong>{line});
    wdgIncomingCallLine *ringing = access().ringing().value(line);
    QVERIFY(access().inLayout(ringing));
    QCOMPARE(ringing->getLocalChannel(), channel);

    // A second notice of the same line adds nothing.
    m_gui->openBaloonMsg(tr("Chiamata in arrivo dal numero\n"), QStringLiteral("0*0612345"), 0, line);
    m_gui->openIcomingCallLineWdg(line, QStringLiteral("0*0612345"), QString(), channel, QString(),
                                  QStringLiteral("zctilib"));
    QCOMPARE(access().balloons().size(), 1);
    QCOMPARE(access().ringing().value(line), ringing);

    // Answered here: in CTI-only mode every opened line is in progress.
    wdgActiveLine *active = m_gui->openActiveLine(QStringLiteral("0*0612345"), line, QString(), 0);
    QVERIFY(active);
    QVERIFY(access().ringing().isEmpty());
    QVERIFY(!access().inLayout(ringing));
    QVERIFY(access().inLayout(active));
    QCOMPARE(active->getCallStatus(), 1);
    QCOMPARE(access().activeLineId(), line);
    QVERIFY(access().callsActive());
    // Opening it again reuses the widget.
    QCOMPARE(m_gui->openActiveLine(QStringLiteral("0612345"), line), active);

    // No hold in CTI-only mode: nothing goes to the server, nothing changes.
    const int before = m_server->commands().size();
    m_gui->holdActiveCall();
    m_gui->retrieveHoldCall();
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before);
    QVERIFY(access().held().isEmpty());

    // The hang-up sends the own channel of the answered call and closes it.
    access().addCtiCall(line, channel);
    m_gui->hangupActiveCall();
    QVERIFY(waitCommands(before + 1));
    QCOMPARE(commandsSince(before),
             QStringList{QStringLiteral("<Hangup><Exten>bob</Exten><Channel>SIP/201-0000002a</Channel></Hangup>")});
    QVERIFY(access().active().isEmpty());
    QVERIFY(!access().inLayout(active));
    QCOMPARE(access().activeLineId(), ZPGui::NoLineId);
    QVERIFY(!access().callsActive());
}

// Two calls up in CTI-only mode, the first hung up with its own button:
// the column gives its room back at once, not when the server's end notice
// comes (none comes here); the other call takes the first one's place and
// the column and the window are as high as with one call.
void TestWindowCalls::ctiHangupGivesTheLineItsRoomBack()
{
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    QWidget *column = access().lineArea();
    wdgActiveLine *hungUp = m_gui->openActiveLine(QStringLiteral("0612345"), 4, QString(), 1);
    QTRY_VERIFY(column->isVisible() && column->height() >= hungUp->sizeHint().height());
    QCoreApplication::sendPostedEvents();
    const int oneLine = column->height();
    const int windowWithOneLine = m_gui->height();
    const QRect firstPlace = hungUp->geometry();

    wdgActiveLine *kept = m_gui->openActiveLine(QStringLiteral("0698765"), 5, QString(), 1);
    access().addCtiCall(4, QStringLiteral("SIP/201-00000004"));
    access().addCtiCall(5, QStringLiteral("SIP/201-00000005"));
    QTRY_VERIFY(column->height() > oneLine);

    const int before = m_server->commands().size();
    hungUp->findChild<QPushButton *>(QStringLiteral("btnHangup"))->click();
    QVERIFY(waitCommands(before + 1));
    QCOMPARE(commandsSince(before),
             QStringList{QStringLiteral("<Hangup><Exten>bob</Exten><Channel>SIP/201-00000004</Channel></Hangup>")});
    QCOMPARE(access().active().keys(), QList<qulonglong>{5});
    QTRY_COMPARE(column->height(), oneLine);
    QCOMPARE(m_gui->height(), windowWithOneLine);
    QVERIFY(kept->isVisible());
    QTRY_COMPARE(kept->geometry(), firstPlace);
}

void TestWindowCalls::ctiLinesTakeTheHeightTheyNeed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("one call ringing") << "ringing";
    QTest::newRow("two ringing, the first refused") << "refused";
    QTest::newRow("two up, the first hung up") << "hung up";
    QTest::newRow("two ringing, the first given up") << "given up";
    QTest::newRow("a second call, the first held meanwhile") << "held";
}

// The column of lines is as high as its lines, wherever the window has
// room to spare: the directory tabs take the rest. (One line was drawn in
// the middle of a column twice its height, a gap above and below it, and
// so was the line left when another was refused or hung up.)
void TestWindowCalls::ctiLinesTakeTheHeightTheyNeed()
{
    QFETCH(QString, how);
    m_gui->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_gui.get()));
    if (how == QLatin1String("held")) {
        m_gui->openActiveLine(QStringLiteral("0698765"), 4, QString(), 1);
    } else if (how == QLatin1String("hung up")) {
        m_gui->openActiveLine(QStringLiteral("0612345"), 4, QString(), 1);
        m_gui->openActiveLine(QStringLiteral("0698765"), 5, QString(), 1);
        access().addCtiCall(4, QStringLiteral("SIP/201-00000004"));
        access().addCtiCall(5, QStringLiteral("SIP/201-00000005"));
    } else {
        m_gui->openIcomingCallLineWdg(7, QStringLiteral("0*0612345"), QString(), QStringLiteral("SIP/201-00000007"),
                                      QString(), QStringLiteral("zctilib"));
        if (how == QLatin1String("refused") || how == QLatin1String("given up"))
            m_gui->openIcomingCallLineWdg(8, QStringLiteral("0*0698765"), QString(),
                                          QStringLiteral("SIP/201-00000008"), QString(), QStringLiteral("zctilib"));
    }
    auto *column = qobject_cast<CustomLineArea *>(access().lineArea());
    QTRY_VERIFY(column->isVisible() && column->height() > 0);
    QCoreApplication::sendPostedEvents();
    if (how == QLatin1String("held")) {
        // The user places a second call and the first is held: the phone
        // confirms the hold before the window's next turn, while the new
        // line still waits to be laid out. Both lines are in sight.
        const int oneLine = column->height();
        m_gui->openActiveLine(QStringLiteral("0612345"), 5, QString(), 0);
        m_gui->setLineOnHold(4, false);
        QVERIFY(access().held().contains(4));
        QTRY_VERIFY(access().held().value(4)->isVisible());
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents();
        QVERIFY(access().active().value(5)->isVisible());
        QTRY_COMPARE(column->height(), column->linesHeight());
        QVERIFY(column->height() > oneLine);
        return;
    }

    QWidget *first = how == QLatin1String("hung up") ? static_cast<QWidget *>(access().active().value(4))
                                                      : access().ringing().value(7);
    if (how == QLatin1String("given up")) {
        // Nobody can pick a call up in this mode: the line gives up after
        // its time as a missed call, while the call may still ring.
        access().ringing().value(7)->onCloseRequest();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(access().ringing().size(), 2);
        QTRY_COMPARE(column->height(), column->linesHeight());
        return;
    }
    if (how != QLatin1String("ringing")) {
        const int before = m_server->commands().size();
        first->findChild<QPushButton *>(how == QLatin1String("refused") ? QStringLiteral("btnRefuseCall")
                                                                        : QStringLiteral("btnHangup"))
            ->click();
        QVERIFY(waitCommands(before + 1));
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(access().ringing().size() + access().active().size(), 1);
    QTRY_COMPARE(column->height(), column->linesHeight());
}

void TestWindowCalls::ctiRingingRefused_data()
{
    QTest::addColumn<bool>("fromTheBalloon");
    QTest::newRow("the line's refuse") << false;
    // The balloon's refuse gave the caller's number, and the server was
    // asked to hang up the channel "305": the call rang on.
    QTest::newRow("the balloon's refuse") << true;
}

void TestWindowCalls::ctiRingingRefused()
{
    QFETCH(bool, fromTheBalloon);
    const qulonglong line = 7;
    m_gui->openBaloonMsg(QString(), QStringLiteral("305"), 0, line);
    m_gui->openIcomingCallLineWdg(line, QStringLiteral("305"), QString(), QStringLiteral("SIP/201-00000007"),
                                  QString(), QStringLiteral("zctilib"));
    wdgBalloonMessage *balloon = access().balloons().value(line);
    QVERIFY(balloon);
    QTRY_VERIFY(balloon->isVisible());
    const int before = m_server->commands().size();
    if (fromTheBalloon)
        balloon->findChild<QPushButton *>(QStringLiteral("lblHangup"))->click();
    else
        access().ringing().value(line)->refuseCall();
    QVERIFY(waitCommands(before + 1));
    QCOMPARE(commandsSince(before),
             QStringList{QStringLiteral("<Hangup><Exten>bob</Exten><Channel>SIP/201-00000007</Channel></Hangup>")});
    QVERIFY(access().ringing().isEmpty());
    // The balloon slides away and then leaves the map.
    QTRY_VERIFY(access().balloons().isEmpty());
}

// Two calls ring, the first is refused, a third rings: each balloon on
// the screen has a place of its own. (The third took the place of the
// second, one over the other, as balloons were stacked by how many were
// shown, gaps or not.)
void TestWindowCalls::newBalloonCoversNoOther()
{
    for (qulonglong line : {7, 8}) {
        m_gui->openBaloonMsg(QString(), QStringLiteral("30") + QString::number(line), 0, line);
        m_gui->openIcomingCallLineWdg(line, QStringLiteral("30") + QString::number(line), QString(),
                                      QStringLiteral("SIP/201-0000000") + QString::number(line), QString(),
                                      QStringLiteral("zctilib"));
    }
    wdgBalloonMessage *second = access().balloons().value(8);
    QVERIFY(second);
    QTRY_VERIFY(second->isVisible());
    const int before = m_server->commands().size();
    access().ringing().value(7)->refuseCall();
    QVERIFY(waitCommands(before + 1));
    QTRY_VERIFY(!access().balloons().contains(7));

    m_gui->openBaloonMsg(QString(), QStringLiteral("309"), 0, 9);
    wdgBalloonMessage *third = access().balloons().value(9);
    QVERIFY(third);
    // Both at rest, slid in.
    QTest::qWait(1000);
    QVERIFY(second->isVisible() && third->isVisible());
    QVERIFY2(!third->geometry().intersects(second->geometry()),
             qPrintable(QStringLiteral("second at %1,%2, third at %3,%4")
                            .arg(second->x()).arg(second->y()).arg(third->x()).arg(third->y())));
}

// The window goes while calls ring, one balloon on the screen and one
// waiting for a place: neither stays behind. (The shown one stayed on the
// screen, its buttons connected to nothing, and the next window's balloons
// were stacked over it.)
void TestWindowCalls::balloonsGoWithTheWindow()
{
    const auto balloonWindows = [] {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            count += qobject_cast<wdgBalloonMessage *>(top) ? 1 : 0;
        return count;
    };
    const int before = balloonWindows();
    const int places = QGuiApplication::primaryScreen()->availableGeometry().height() / wdgBalloonMessage::Height;
    for (int line = 1; line <= places + 1; ++line)
        m_gui->openBaloonMsg(QString(), QStringLiteral("30") + QString::number(line), 0, qulonglong(line));
    wdgBalloonMessage *shown = access().balloons().value(1);
    QVERIFY(shown);
    QTRY_VERIFY(shown->isVisible());
    QCOMPARE(balloonWindows(), before + places + 1);

    m_gui.reset();
    QCOMPARE(balloonWindows(), before);
}

// In CTI-only mode a ringing widget closes itself after its timer: the
// missed-call notice starts blinking.
void TestWindowCalls::ctiRingingMissed()
{
    m_gui->openIcomingCallLineWdg(9, QStringLiteral("305"), QString(), QStringLiteral("SIP/201-00000009"), QString(),
                                  QStringLiteral("zctilib"));
    QVERIFY(!access().blinking());
    access().ringing().value(9)->onCloseRequest();
    QVERIFY(access().blinking());
    // A later answer elsewhere takes the hidden widget away.
    m_gui->onDisconnectedCall(9);
    QVERIFY(access().ringing().isEmpty());
}

void TestWindowCalls::ringingCallerTexts_data()
{
    QTest::addColumn<QString>("callerText");
    QTest::addColumn<QString>("queueText");
    QTest::addColumn<int>("notificationType");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("balloonQueueText");
    QTest::newRow("extension named") << "201" << "" << -1 << "\"Bob Bianchi\"\n201" << "";
    QTest::newRow("unknown number") << "0*0612345" << "" << -1 << "0612345" << "";
    QTest::newRow("transfer back") << "R:*0:0*0612345" << "Ritorno Trasf." << 3 << "0612345" << "";
    QTest::newRow("transfer back from a known caller")
        << "R:*0:201" << "Ritorno Trasf." << 3 << "\"Bob Bianchi\"\n201" << "";
    QTest::newRow("returned by") << "R:Ufficio Vendite:201" << "Ritorno da Ufficio Vendite" << 3
                                 << "\"Bob Bianchi\"\n201" << "Ritorno da Ufficio Vendite";
    QTest::newRow("dash") << "Centralino - 305" << "" << -1 << "Centralino - 305" << "";
}

void TestWindowCalls::ringingCallerTexts()
{
    QFETCH(QString, callerText);
    QFETCH(QString, queueText);
    QFETCH(int, notificationType);
    QFETCH(QString, shown);
    QFETCH(QString, balloonQueueText);
    access().addExtension(201, QStringLiteral("Bob Bianchi"));
    m_gui->openBaloonMsg(QString(), callerText, 0, 3);
    m_gui->openIcomingCallLineWdg(3, callerText, QString(), QString(), QString(), QString());
    wdgIncomingCallLine *ringing = access().ringing().value(3);
    QVERIFY(ringing);
    QCOMPARE(ringing->getQueueInfo(), queueText);
    QCOMPARE(ringing->getCallNotificationType(), notificationType);
    auto *callee = ringing->findChild<QLabel *>(QStringLiteral("lblCallee"));
    QVERIFY(callee);
    QCOMPARE(callee->text(), shown);
    auto *balloonQueue = access().balloons().value(3)->findChild<QLabel *>(QStringLiteral("lblQueueInfo"));
    QVERIFY(balloonQueue);
    QCOMPARE(balloonQueue->text(), balloonQueueText);
}

// Desk phone: the phone reports a call, the user answers in the window, the
// phone reports it connected, held, resumed and finished.
void TestWindowCalls::deskPhoneCallHoldResumeHangup()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    access().addExtension(305, QStringLiteral("Carla Neri"));

    m_gui->onPApiIcomingCall(QStringLiteral(" 305 "), QString(), 4);
    wdgIncomingCallLine *ringing = access().ringing().value(4);
    QVERIFY(ringing);
    // No balloon for a call the phone announced.
    QVERIFY(access().balloons().isEmpty());

    ringing->answerCall();
    QCOMPARE(api.calls, QStringList{QStringLiteral("answer 4")});
    // The phone's connected event opens the line.
    QVERIFY(access().active().isEmpty());
    wdgActiveLine *active = m_gui->openActiveLine(QStringLiteral("305"), 4);
    QVERIFY(access().ringing().isEmpty());
    QCOMPARE(active->getCallStatus(), 1);
    QCOMPARE(active->getSpeakerName(), QStringLiteral("\"Carla Neri\"\n305"));

    api.calls.clear();
    m_gui->holdActiveCall();
    QCOMPARE(api.calls, QStringList{QStringLiteral("hold 4")});
    // The widgets change when the phone confirms.
    QVERIFY(access().held().isEmpty());
    m_gui->setLineOnHold(4, false);
    wdgOnHoldLine *held = access().held().value(4);
    QVERIFY(held);
    QVERIFY(access().inLayout(held));
    QVERIFY(!access().inLayout(active));
    QVERIFY(active->isHidden());
    QCOMPARE(access().holdOrder(), QList<qulonglong>{4});
    QCOMPARE(access().activeLineId(), ZPGui::NoLineId);
    // Nothing is active: End does nothing.
    m_gui->hangupActiveCall();
    QCOMPARE(api.calls.size(), 1);

    m_gui->retrieveHoldCall();
    QCOMPARE(api.calls.last(), QStringLiteral("retrieve 4"));
    QVERIFY(access().holdOrder().isEmpty());
    m_gui->setLineOnHold(4, true);
    QVERIFY(access().held().isEmpty());
    QVERIFY(access().inLayout(active));
    QCOMPARE(access().activeLineId(), qulonglong(4));

    m_gui->hangupActiveCall();
    QCOMPARE(api.calls.last(), QStringLiteral("hangup 4"));
    // The phone's disconnect closes the line.
    QCOMPARE(access().active().size(), 1);
    m_gui->onDisconnectedCall(4);
    QVERIFY(access().active().isEmpty());
    QVERIFY(!access().callsActive());
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::deskPhoneSecondCallAsksBeforeHold()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    m_gui->openActiveLine(QStringLiteral("305"), 1);
    m_gui->onPApiIcomingCall(QStringLiteral("306"), QStringLiteral("Dario"), 2);

    m_env->boxes.answer(QMessageBox::No);
    m_gui->answerIncomingCall(2, QStringLiteral("306"));
    QCOMPARE(m_env->boxes.asked().size(), 1);
    QCOMPARE(m_env->boxes.asked().first().title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QVERIFY(api.calls.isEmpty());
    QVERIFY(access().ringing().contains(2));

    m_env->boxes.answer(QMessageBox::Yes);
    m_gui->answerIncomingCall(2, QStringLiteral("306"));
    QCOMPARE(api.calls, (QStringList{QStringLiteral("hold 1"), QStringLiteral("answer 2")}));
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::deskPhoneMissedAndForwarded()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);

    m_gui->onPApiIcomingCall(QStringLiteral("0612345"), QString(), 5);
    m_gui->onMissedIncomingCall(QStringLiteral("0612345"), 5);
    QVERIFY(access().ringing().isEmpty());
    QVERIFY(access().blinking());

    // Forward with the dialog cancelled: the call keeps ringing.
    m_gui->onPApiIcomingCall(QStringLiteral("0612345"), QString(), 6);
    answerNextInputDialog(QString());
    m_gui->transferIncomingCall(6, QString());
    QVERIFY(api.calls.isEmpty());
    QVERIFY(access().ringing().contains(6));
    // Forward with a number entered.
    answerNextInputDialog(QStringLiteral("308"));
    access().ringing().value(6)->transferCall();
    QCOMPARE(api.calls, QStringList{QStringLiteral("redirect 308 6")});
    QVERIFY(access().ringing().isEmpty());
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::deskPhoneOutgoingCallNamed()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    access().addExtension(207, QStringLiteral("Elena Verdi"));
    m_gui->onPApiOutgoingCall(QStringLiteral("207"), QString(), 11);
    wdgActiveLine *active = access().active().value(11);
    QVERIFY(active);
    // Dialling until the phone reports the call connected.
    QCOMPARE(active->getCallStatus(), 0);
    QCOMPARE(active->getSpeakerName(), QStringLiteral("\"Elena Verdi\"\n207"));
    m_gui->openActiveLine(QStringLiteral("207"), 11);
    QCOMPARE(active->getCallStatus(), 1);
    access().setPhoneApi(nullptr);
}

// In CTI-only mode the PBX offers no transfer: the dialogs still ask, but
// nothing is sent.
void TestWindowCalls::ctiOnlyTransfersSendNothing()
{
    m_gui->openActiveLine(QStringLiteral("305"), 4);
    access().addCtiCall(4, QStringLiteral("SIP/201-00000004"), QStringLiteral("SIP/305-00000005"));
    const int before = m_server->commands().size();
    m_gui->onUTransferCallRequested(QStringLiteral("204"));
    answerNextInputDialog(QStringLiteral("204"));
    m_gui->triggeraTransfer();
    answerNextInputDialog(QStringLiteral("204"));
    m_gui->triggeruTransfer();
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before);
    QCOMPARE(access().active().value(4)->getCallStatus(), 1);
}

// A desk phone without its interface: the CTI server transfers, whether
// the target comes from a menu, from F7 or from the line's button.
void TestWindowCalls::ctiServerTransfers()
{
    access().setMode(ZPGui::DeskPhone);
    m_gui->openActiveLine(QStringLiteral("305"), 4);
    access().addCtiCall(4, QStringLiteral("SIP/201-00000004"), QStringLiteral("SIP/305-00000005"));
    const int before = m_server->commands().size();

    // A blind-transfer menu entry names its target after ": ".
    QAction entry(QStringLiteral("Inoltra a: 204"));
    connect(&entry, &QAction::triggered, m_gui.get(), &ZPGui::uTransferToExt);
    entry.trigger();
    QVERIFY(waitCommands(before + 1));
    QCOMPARE(commandsSince(before),
             QStringList{QStringLiteral(
                 "<TransferCall><Exten>201</Exten><Channel>SIP/305-00000005</Channel><ToExten>204</ToExten></TransferCall>")});

    // F7 asks for the attended transfer's target.
    answerNextInputDialog(QStringLiteral("207"));
    m_gui->triggeraTransfer();
    QVERIFY(waitCommands(before + 2));
    QCOMPARE(commandsSince(before + 1),
             QStringList{QStringLiteral(
                 "<AtXferCall><Exten>201</Exten><Channel>SIP/201-00000004</Channel><ToExten>207</ToExten></AtXferCall>")});

    // So does the line's own attended-transfer button, and what the user
    // enters there reaches the server.
    auto *button = access().active().value(4)->findChild<QPushButton *>(QStringLiteral("btnTransfer"));
    QVERIFY(button && !button->isHidden() && button->isEnabled());
    button->click();
    answerNextInputDialog(QStringLiteral("208"));
    QVERIFY(waitCommands(before + 3));
    QCOMPARE(commandsSince(before + 2),
             QStringList{QStringLiteral(
                 "<AtXferCall><Exten>201</Exten><Channel>SIP/201-00000004</Channel><ToExten>208</ToExten></AtXferCall>")});

    // A text without ": " names no target; a cancelled dialog sends nothing.
    QAction bare(QStringLiteral("Inoltra"));
    connect(&bare, &QAction::triggered, m_gui.get(), &ZPGui::uTransferToExt);
    bare.trigger();
    answerNextInputDialog(QString());
    m_gui->triggeraTransfer();
    QTest::qWait(50);
    QCOMPARE(m_server->commands().size(), before + 3);
}

void TestWindowCalls::deskPhoneTransfers()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    wdgActiveLine *line = m_gui->openActiveLine(QStringLiteral("305"), 4);

    // Delete without a transfer sends no tones into the call.
    m_gui->requestCancelTransfer();
    QCOMPARE(api.calls, QStringList{});

    m_gui->onUTransferCallRequested(QStringLiteral("204"));
    QCOMPARE(api.calls, QStringList{QStringLiteral("redirect 204 4")});

    api.calls.clear();
    m_gui->onTransferCallRequested(QStringLiteral("207"));
    QCOMPARE(api.calls, QStringList{QStringLiteral("attended 207 4")});
    QVERIFY(access().transferPending());
    QCOMPARE(line->getCallStatus(), 2);

    // Delete cancels through the phone.
    m_gui->requestCancelTransfer();
    QCOMPARE(api.calls.last(), QStringLiteral("dtmf *0 4"));
    QVERIFY(!access().transferPending());

    // The line's park button parks through the phone.
    api.calls.clear();
    QVERIFY(QMetaObject::invokeMethod(line, "askForParkCall"));
    QTRY_COMPARE(api.calls, QStringList{QStringLiteral("park 4")});
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::blindTransferToBusyExtensionAsks()
{
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    access().addExtension(204, QStringLiteral("Franco"));
    access().setExtensionState(204, 2);
    m_gui->openActiveLine(QStringLiteral("305"), 4);

    m_env->boxes.answer(QMessageBox::No);
    m_gui->askForUnTransferEstablishedCall(4, QStringLiteral("204"));
    QCOMPARE(m_env->boxes.asked().size(), 1);
    QCOMPARE(m_env->boxes.asked().first().title, QStringLiteral("Interno occupato"));
    QCOMPARE(m_env->boxes.asked().first().buttonTexts.value(0).second, QStringLiteral("Sì"));
    QVERIFY(api.calls.isEmpty());

    m_env->boxes.answer(QMessageBox::Yes);
    m_gui->askForUnTransferEstablishedCall(4, QStringLiteral("204"));
    QCOMPARE(api.calls, QStringList{QStringLiteral("redirect 204 4")});
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::closingLineLogsItsNumberOnOneLine_data()
{
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("logged");
    QTest::newRow("named extension") << "\"Bob Bianchi\"\n201" << "201";
    QTest::newRow("named outside number") << "\"Anna Rossi\"\n0612345678" << "0612345XXX";
    QTest::newRow("bare outside number") << "0612345678" << "0612345XXX";
}

// A line closed without the server's call record names the number of its
// widget: on the same log line, masked unless it is an extension.
void TestWindowCalls::closingLineLogsItsNumberOnOneLine()
{
    QFETCH(QString, speaker);
    QFETCH(QString, logged);
    access().addExtension(201, QStringLiteral("Bob Bianchi"));
    m_gui->openActiveLine(speaker, 7, QString(), 1);
    m_gui->finalizeCall(7, QString());
    QFile log(m_env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QVERIFY2(text.contains(QStringLiteral("Closing call in line 7 with ") + logged + QLatin1Char(' '))
                 || text.contains(QStringLiteral("Closing call in line 7 with ") + logged + QLatin1Char('\n')),
             qPrintable(text.right(600)));
    QVERIFY(!text.contains(QStringLiteral("Closing call in line 7 with \n")));
}

// Pictures of the window with a held, an active and a ringing line.
void TestWindowCalls::screenshot()
{
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (dir.isEmpty())
        QSKIP("set ZELVANO_SCREENSHOTS to a folder to write the pictures");
    RecordingPhoneApi api;
    access().setMode(ZPGui::DeskPhone);
    access().setPhoneApi(&api);
    access().addExtension(305, QStringLiteral("Carla Neri"));
    m_gui->show();
    m_gui->openActiveLine(QStringLiteral("305"), 1);
    m_gui->setLineOnHold(1, false);
    m_gui->openActiveLine(QStringLiteral("0*0612345"), 2);
    m_gui->onPApiIcomingCall(QStringLiteral("R:Ufficio Vendite:201"), QString(), 3);
    QTest::qWait(300);
    QVERIFY(m_gui->grab().save(dir + QStringLiteral("/mainwindow-lines.png")));
    access().setPhoneApi(nullptr);
}

void TestWindowCalls::deskPhoneLinesEndWithThePhoneConnection_data()
{
    QTest::addColumn<bool>("logOff");
    QTest::newRow("connection lost") << false;
    QTest::newRow("user's log-off") << true;
}

// The desk phone's interface goes with the CTI session, and its line ids with
// it: its lines close too (they stayed, could not be hung up, and the next
// interface's first call took the old line id with the old caller's name).
void TestWindowCalls::deskPhoneLinesEndWithThePhoneConnection()
{
    QFETCH(bool, logOff);
    RecordingPhoneApi api;
    access().setMode(1);
    access().setPhoneApi(&api);
    m_gui->onPApiIcomingCall(QStringLiteral("305"), QStringLiteral("Ugo"), 2);
    m_gui->openActiveLine(QStringLiteral("306"), 3);
    m_gui->openActiveLine(QStringLiteral("307"), 4);
    m_gui->setLineOnHold(4, false);
    QCOMPARE(access().ringing().size(), 1);
    QCOMPARE(access().active().size(), 2);
    QCOMPARE(access().held().size(), 1);

    if (logOff) {
        m_server->expect(QStringLiteral("<Logoff/>"),
                         {ScriptedCtiServer::Action::sendMessage(
                             QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
        m_gui->disconnectFromZ();
    } else {
        m_server->closeConnection();
    }
    QTRY_VERIFY(access().ringing().isEmpty());
    QVERIFY(access().active().isEmpty());
    QVERIFY(access().held().isEmpty());
    QVERIFY(access().balloons().isEmpty() || !access().balloons().first()->isVisible());
    // Nothing was asked of the phone that is let go.
    QCOMPARE(api.calls, QStringList());
}

// The phone line of the window says when the desk phone does not answer,
// and no more once it answers again.
void TestWindowCalls::unansweringDeskPhoneShownInTheStatus()
{
    access().setMode(1);
    m_gui->setPhoneApiAvailable(true, QStringLiteral("snom320"), 1);
    auto *label = m_gui->findChild<QLabel *>(QStringLiteral("lblAssociatedPhone"));
    QCOMPARE(label->text(), QStringLiteral("Tel. associato: snom320"));
    m_gui->onPhoneReachable(false);
    QCOMPARE(label->text(), QStringLiteral("Tel. associato: snom320 (non risponde)"));
    m_gui->onPhoneReachable(true);
    QCOMPARE(label->text(), QStringLiteral("Tel. associato: snom320"));
}

QTEST_MAIN(TestWindowCalls)
#include "tst_windowcalls.moc"
