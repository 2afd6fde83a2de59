// Calls of the window in softphone mode against the real engine: baresip
// calls the window's extension through kamailio, the window rings, answers,
// holds, resumes, transfers and hangs up through the engine, and the CTI
// server's call notices add the PBX's data to the lines the softphone opened.
#include "softphonewindow.h"

#include "../mainwindow/callstarttestaccess.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QInputDialog>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QThread>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>

using namespace CtiNotices;
using namespace SoftphoneTestBed;


class TestSoftphoneWindowCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void ringsIsAnsweredHeldResumedAndHungUp();
    void holdConfirmedTwiceShowsOneHeldLine();
    void blindTransferThroughThePbx();
    void blindTransferByDialling();
    void blindTransferFromThePhonebookIsToldThere();
    void newCallAsksWhileAHandedOverLineWaits();
    void attendedTransferBridgedByThePbx();
    void answeredCallKeepsTheCallersName_data();
    void answeredCallKeepsTheCallersName();
    void secondCallRingsOnItsOwnLine();
    void noToTheHoldQuestionKeepsTheCallAnswerable_data();
    void noToTheHoldQuestionKeepsTheCallAnswerable();
    void callGoneWhileTheHoldQuestionIsOpenHoldsNothing();
    void heldCallGoneWhileTheResumeQuestionIsOpenHoldsNothing();
    void callReplacedOnItsLineUnderTheHoldQuestionIsNotAnswered();
    void heldCallGoneUnderTheBusyTargetQuestionSendsNothing_data();
    void heldCallGoneUnderTheBusyTargetQuestionSendsNothing();
    void endAfterTheActiveCallEndedLeavesTheOthers();
    void lateHoldAnswerLeavesTheAnsweredCallActive_data();
    void lateHoldAnswerLeavesTheAnsweredCallActive();
    void transferCancelledAfterItsConsultationEnded();
    void transferNotCompletedWithoutTheServersCallsSaysWhy_data();
    void transferNotCompletedWithoutTheServersCallsSaysWhy();
    void forwardedWhileRinging();
    void callReplacedOnItsLineUnderTheForwardQuestionIsNotForwarded();
    void refusedWhileRinging();
    void callerGivesUpWhileRinging();
    void refusalReportedLateLeavesTheNextCallAlone();
    void ordinaryEndsLogNoError_data();
    void ordinaryEndsLogNoError();
    void statusOfACallTheWindowNeverHadIsAnError();
    // These end the session; they come last.
    void lostCtiConnectionKeepsTheEngineAndItsCall();
    void lostCtiConnectionEndsDoNotDisturbInThePhoneToo();
    void userLogOffDropsTheSoftphone();
    void quitEndsTheCallsAndTheEngine();

private:
    qulonglong establishedCall();
    bool secondCallTakenFirstHeld(qulonglong &held, qulonglong &active);
    QString waitDigits(const QString &expected);

    SoftphoneWindow m_window;
};

void TestSoftphoneWindowCalls::initTestCase()
{
    QVERIFY2(m_window.startForCalls(), qPrintable(m_window.reason()));
    QTRY_COMPARE(ZPGuiCallsTestAccess(m_window.gui.get()).getQueueLabel(QStringLiteral("queue_3")),
                 QStringLiteral("Coda: Vendite"));
}

void TestSoftphoneWindowCalls::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowCalls::cleanup()
{
    QVERIFY2(m_window.readyForNextTest(), qPrintable(m_window.reason()));
}

qulonglong TestSoftphoneWindowCalls::establishedCall()
{
    const qlonglong line = m_window.callFromBaresip();
    if (line < 0 || !m_window.answer(qulonglong(line)))
        return ZPGui::NoLineId;
    return qulonglong(line);
}

// A call in conversation, then a second from baresip answered here with Yes
// to the hold question: the first is held, the second in conversation.
bool TestSoftphoneWindowCalls::secondCallTakenFirstHeld(qulonglong &held, qulonglong &active)
{
    held = establishedCall();
    if (held == ZPGui::NoLineId)
        return false;
    if (!m_window.bed->control()->command(QStringLiteral("dial"),
                                          QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp)))
        || !QTest::qWaitFor([&] { return !m_window.access().ringing().isEmpty(); }, TestWaits::kEventMs))
        return false;
    active = m_window.access().ringing().firstKey();
    m_window.env->boxes.answer(QMessageBox::Yes);
    return m_window.answer(active)
        && QTest::qWaitFor([&] { return m_window.access().held().contains(held); }, TestWaits::kEventMs);
}

// Waits for the digits to reach baresip; a digit that baresip reports twice
// (its events reach it late on a loaded machine) counts once. Gives what
// was heard.
QString TestSoftphoneWindowCalls::waitDigits(const QString &expected)
{
    const auto collapsed = [](const QString &digits) {
        QString once;
        for (const QChar digit : digits) {
            if (once.isEmpty() || once.back() != digit)
                once += digit;
        }
        return once;
    };
    QString heard;
    for (int i = 1; collapsed(heard) != collapsed(expected) && i <= 2 * expected.size(); ++i) {
        const QJsonObject digit =
            m_window.bed->control()->waitEvent(QStringLiteral("CALL_DTMF_START"), TestWaits::kEventMs, i);
        if (digit.isEmpty())
            break;
        heard += digit.value(QStringLiteral("param")).toString();
    }
    return collapsed(heard);
}

void TestSoftphoneWindowCalls::ringsIsAnsweredHeldResumedAndHungUp()
{
    UrlCatcher catcher(QStringLiteral("zcrm"));
    const qlonglong ringingLine = m_window.callFromBaresip(QStringLiteral("Mario Rossi"));
    QVERIFY2(ringingLine >= 0, qPrintable(m_window.reason()));
    const qulonglong line = qulonglong(ringingLine);
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    QVERIFY(m_window.access().balloons().contains(line));

    // The CTI server announces the same call: the ringing widget and the
    // balloon take its channel and queue, nothing else is added.
    // The ringing notice carries the id of the caller's leg; the window
    // takes the one of the call, the number before.
    m_window.send(incoming(QStringLiteral("200 Mario Rossi"), QStringLiteral("81.2"), OwnChannel,
                           QStringLiteral("queue_3")));
    QTRY_COMPARE(m_window.access().ringing().value(line)->getQueueInfo(), QStringLiteral("Coda: Vendite"));
    QCOMPARE(m_window.access().ringing().keys(), QList<qulonglong>{line});
    QCOMPARE(m_window.access().ringing().value(line)->getLocalChannel(), OwnChannel);
    QCOMPARE(m_window.access().balloonQueueText(line), QStringLiteral("Coda: Vendite"));
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls), QStringList{QStringLiteral("zcrm://ringing/200?uid=81.1&q=Coda%3A%20Vendite")});

    QVERIFY2(m_window.answer(line), qPrintable(m_window.reason()));
    QVERIFY(m_window.access().ringing().isEmpty());
    QVERIFY(!m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QCOMPARE(active->getQueueInfo(), QStringLiteral("Coda: Vendite"));
    QCOMPARE(engine->micLine(), int(line));
    QCOMPARE(engine->speakerLine(), int(line));

    // The answered notice names the call's channels and unique id.
    const int before = m_window.server->commands().size();
    m_window.send(answeredHere(QStringLiteral("81.1")));
    QTRY_VERIFY(!m_window.server->commands().mid(before).filter(CallerChannel).isEmpty());
    QCOMPARE(m_window.access().records(),
             QStringList{QStringLiteral("%1 dir 0 num 200 local %2 remote %3 uid 81.1 queue Coda: Vendite")
                             .arg(line)
                             .arg(OwnChannel, CallerChannel)});
    QCOMPARE(active->getRemoteChannel(), CallerChannel);
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls).last(), QStringLiteral("zcrm://answered/200?uid=81.1&q=Vendite"));

    // Hold through the line's button: the engine confirms and the line
    // shows as held.
    active->holdCall();
    QTRY_VERIFY(m_window.access().held().contains(line));
    QCOMPARE(m_window.access().heldOrder(), QList<qulonglong>{line});
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
    QVERIFY(!active->isVisible());
    QCOMPARE(engine->engine()->isIncomingAudioLinePaused(int(line)), 1);

    // A click on the held line resumes it.
    m_window.access().held().value(line)->holdCall();
    QTRY_VERIFY(!m_window.access().held().contains(line));
    QVERIFY(m_window.access().heldOrder().isEmpty());
    QCOMPARE(m_window.access().activeLineId(), line);
    QCOMPARE(engine->engine()->isIncomingAudioLinePaused(int(line)), 0);
    QCOMPARE(active->getCallStatus(), 1);

    // The line's hang-up ends the call on both sides and closes its record.
    QVERIFY(QMetaObject::invokeMethod(active, "hangupCall"));
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().records().isEmpty());
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls).last(), QStringLiteral("zcrm://finished/200?uid=81.1&q=Vendite"));
    QCOMPARE(catcher.urls.size(), 3);
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);

    // The server's finished notice comes after the softphone closed the
    // line; in softphone mode it changes nothing.
    m_window.send(finished(OwnChannel, QStringLiteral("81.1")));
    QTest::qWait(100);
    m_window.access().waitForActions();
    QCOMPARE(catcher.urls.size(), 3);
}

// The engine confirms a hold request for a line that is held already (a
// second request before or after the first answer): the window keeps one
// held widget for it, which resuming takes away.
void TestSoftphoneWindowCalls::holdConfirmedTwiceShowsOneHeldLine()
{
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QSignalSpy confirmed(engine, &ZPEngine::sigOnHoldOk);
    QVERIFY(engine->holdCall(int(line), false) >= 0);
    QTRY_COMPARE(confirmed.count(), 1);
    QVERIFY(engine->holdCall(int(line), false) >= 0);
    QTRY_COMPARE(confirmed.count(), 2);
    QCOMPARE(confirmed.at(1), (QVariantList{line, false}));
    QCOMPARE(m_window.gui->findChildren<wdgOnHoldLine *>().size(), 1);
    QCOMPARE(m_window.access().heldOrder(), QList<qulonglong>{line});

    m_window.access().held().value(line)->holdCall();
    QTRY_VERIFY(m_window.access().held().isEmpty());
    QTRY_VERIFY(m_window.gui->findChildren<wdgOnHoldLine *>().isEmpty());
    QVERIFY(m_window.access().heldOrder().isEmpty());
    m_window.gui->hangupCall(line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// "Inoltra a: 202" from the directory menus hands the active call to the
// PBX with its transfer digits; the line shows the transfer until the PBX
// ends the call.
void TestSoftphoneWindowCalls::blindTransferThroughThePbx()
{
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    QAction action(QStringLiteral("Inoltra a: 202"));
    QObject::connect(&action, SIGNAL(triggered()), m_window.gui.get(), SLOT(uTransferToExt()));
    action.trigger();
    QCOMPARE(waitDigits(QStringLiteral("#4202#")), QStringLiteral("#4202#"));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QCOMPARE(active->getCallStatus(), 2);
    QVERIFY(active->isHidden());

    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
}

// A call handed to the PBX by a blind transfer stays, hidden, until the PBX
// ends it. It is no current call: with a later call in conversation, a new
// call asks first to hold that one, whatever the order of the line ids.
void TestSoftphoneWindowCalls::newCallAsksWhileAHandedOverLineWaits()
{
    const qulonglong handedOver = establishedCall();
    QVERIFY2(handedOver != ZPGui::NoLineId, qPrintable(m_window.reason()));
    QAction action(QStringLiteral("Inoltra a: 202"));
    QObject::connect(&action, SIGNAL(triggered()), m_window.gui.get(), SLOT(uTransferToExt()));
    action.trigger();
    QCOMPARE(waitDigits(QStringLiteral("#4202#")), QStringLiteral("#4202#"));
    QVERIFY(m_window.access().activeLines().value(handedOver)->isHidden());

    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong talking = m_window.access().ringing().firstKey();
    QVERIFY(handedOver < talking);
    QVERIFY2(m_window.answer(talking), qPrintable(m_window.reason()));
    QCOMPARE(m_window.env->boxes.asked().size(), 0);

    // The user keeps the call in conversation: nothing is dialled.
    m_window.env->boxes.answer(QMessageBox::No);
    auto *field = m_window.access().widget<QLineEdit>("edtCallerNumber");
    QTest::keyClicks(field, QStringLiteral("300"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    QCOMPARE(m_window.env->boxes.asked().size(), 1);
    QCOMPARE(m_window.env->boxes.asked().at(0).title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QCOMPARE(m_window.access().activeLines().keys(), (QList<qulonglong>{handedOver, talking}));
    QCOMPARE(m_window.access().engine()->getNumberOfFreeLines(), 8);
    QVERIFY(m_window.access().engine()->isLineActive(int(talking)));

    m_window.gui->hangupCall(talking);
    m_window.gui->hangupCall(handedOver);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The line's blind-transfer button holds the call and waits for a number;
// the number dialled hands the call to it (user 300, SIPp behind kamailio)
// and the window's line closes.
void TestSoftphoneWindowCalls::blindTransferByDialling()
{
    SipPeers::Sipp target(m_window.bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTest::mouseClick(active->findChild<QPushButton *>(QStringLiteral("btnUnattendTransfer")), Qt::LeftButton);
    QTRY_COMPARE(engine->engine()->isIncomingAudioLinePaused(int(line)), 1);
    QCOMPARE(active->getCallStatus(), 2);
    QVERIFY(m_window.access().transferPending());
    auto *field = m_window.access().widget<QLineEdit>("edtCallerNumber");
    QCOMPARE(field->placeholderText(), QStringLiteral("Digita il numero a cui trasferire"));
    // The held transfer line keeps its widget.
    QVERIFY(m_window.access().held().isEmpty());

    QTest::keyClicks(field, QStringLiteral("300"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    // baresip follows the transfer to 300, and the window's leg ends.
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(!m_window.access().transferPending());
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
    // With the transfer done the fields no longer ask for its target.
    QCOMPARE(field->placeholderText(), QString());
    QCOMPARE(m_window.access().widget<QLineEdit>("txtExtSearch")->placeholderText(), QStringLiteral("cerca interno"));
    QCOMPARE(m_window.access().widget<QLineEdit>("txtContactsSearch")->placeholderText(),
             QStringLiteral("cerca contatto in rubrica"));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
}

// Ctrl+F6 pressed in the phonebook asks for the number and hands the call
// to it, and the keyboard stays in the phonebook: a screen reader heard
// nothing of the transfer there. The list says the call's state before its
// own name until the PBX ends the call.
void TestSoftphoneWindowCalls::blindTransferFromThePhonebookIsToldThere()
{
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    m_window.gui->show();
    m_window.gui->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.gui.get(), TestWaits::kEventMs));
    const auto hide = qScopeGuard([this] { m_window.gui->hide(); });
    auto *tabs = m_window.access().widget<QTabWidget>("tabContactsWidget");
    tabs->setCurrentWidget(m_window.access().widget<QWidget>("contactsTabWidget"));
    m_window.access().widget<QStackedWidget>("stackedContacts")->setCurrentIndex(0);
    auto *phonebook = m_window.access().widget<QWidget>("tvContacts");
    phonebook->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), phonebook);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(phonebook);
    const QString own = accessible->text(QAccessible::Name);
    QCOMPARE(own, QStringLiteral("Rubrica"));

    QTimer::singleShot(0, [] {
        if (auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            question->setTextValue(QStringLiteral("209"));
            question->accept();
        }
    });
    QTest::keyClick(phonebook, Qt::Key_F6, Qt::ControlModifier);
    QCOMPARE(waitDigits(QStringLiteral("#4209#")), QStringLiteral("#4209#"));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QVERIFY(active);
    QVERIFY2(active->lineName().startsWith(QStringLiteral("Trasferimento a 209 in corso con ")),
             qPrintable(active->lineName()));
    // The keyboard comes back from the question (the offscreen platform
    // leaves that to the program).
    m_window.gui->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), phonebook);
    QTRY_COMPARE(accessible->text(QAccessible::Name), active->lineName() + QStringLiteral(", ") + own);

    // The PBX takes the call away.
    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QTRY_COMPARE(accessible->text(QAccessible::Name), own);
}

// The line's transfer button holds the call; the consultation call to
// user 300 (SIPp behind kamailio) opens as a second line, and its own
// transfer button asks the CTI server to bridge the two far ends.
void TestSoftphoneWindowCalls::attendedTransferBridgedByThePbx()
{
    SipPeers::Sipp target(m_window.bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    const qulonglong held = establishedCall();
    QVERIFY2(held != ZPGui::NoLineId, qPrintable(m_window.reason()));
    int before = m_window.server->commands().size();
    m_window.send(answeredHere(QStringLiteral("88.1")));
    QVERIFY(m_window.server->waitForCommands(before + 1));
    ZPEngine *engine = m_window.access().engine();
    wdgActiveLine *first = m_window.access().activeLines().value(held);
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("btnTransfer")), Qt::LeftButton);
    QTRY_COMPARE(engine->engine()->isIncomingAudioLinePaused(int(held)), 1);
    QCOMPARE(first->getCallStatus(), 2);
    QVERIFY(m_window.access().transferPending());

    auto *field = m_window.access().widget<QLineEdit>("edtCallerNumber");
    QTest::keyClicks(field, QStringLiteral("300"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    QCOMPARE(m_window.access().activeLines().size(), 2);
    QList<qulonglong> lines = m_window.access().activeLines().keys();
    lines.removeOne(held);
    const qulonglong consultation = lines.first();
    wdgActiveLine *second = m_window.access().activeLines().value(consultation);
    QTRY_COMPARE(second->getCallStatus(), 1);
    QCOMPARE(m_window.access().activeLineId(), consultation);
    // The server names the consultation call.
    m_window.send(answered(QStringLiteral("SIP/201-00000040"), QStringLiteral("SIP/300-00000041"),
                           QStringLiteral("88.5"), QStringLiteral("300")));
    QTRY_COMPARE(m_window.access().records().size(), 2);

    before = m_window.server->commands().size();
    QTest::mouseClick(second->findChild<QPushButton *>(QStringLiteral("btnTransfer")), Qt::LeftButton);
    const auto bridge = [&] { return m_window.server->commands().mid(before).join(QLatin1Char('\n')); };
    QTRY_VERIFY2(bridge().contains(QLatin1String("SIP/300-00000041")) && bridge().contains(CallerChannel),
                 qPrintable(bridge()));

    // The PBX has joined the far ends; the window lets both legs go.
    m_window.gui->hangupCall(held);
    m_window.gui->hangupCall(consultation);
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().records().isEmpty());
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The caller's name shown while the call rings stays on the line once it is
// answered, from the ringing line or from its balloon. (Answered from the
// balloon, the line showed the number alone.)
void TestSoftphoneWindowCalls::answeredCallKeepsTheCallersName_data()
{
    QTest::addColumn<bool>("fromBalloon");
    QTest::newRow("ringing line") << false;
    QTest::newRow("balloon") << true;
}

void TestSoftphoneWindowCalls::answeredCallKeepsTheCallersName()
{
    QFETCH(bool, fromBalloon);
    const qlonglong ringingLine = m_window.callFromBaresip(QStringLiteral("Mario Rossi"));
    QVERIFY2(ringingLine >= 0, qPrintable(m_window.reason()));
    const qulonglong line = qulonglong(ringingLine);
    wdgBalloonMessage *balloon = m_window.access().balloons().value(line);
    QVERIFY(balloon);
    auto *answer = fromBalloon
        ? balloon->findChild<QPushButton *>(QStringLiteral("lblStartAudioCall"))
        : m_window.access().ringing().value(line)->findChild<QPushButton *>(QStringLiteral("btnAnswerCall"));
    QVERIFY(answer);
    answer->click();
    QTRY_VERIFY(m_window.access().activeLines().contains(line) && m_window.access().ringing().isEmpty());
    const QString shown = m_window.access().activeLines().value(line)->getSpeakerName();
    QVERIFY2(shown.contains(QLatin1String("\"Mario Rossi\"")) && shown.endsWith(QLatin1String("\n200")),
             qPrintable(shown));
    QVERIFY(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), TestWaits::kEventMs).isEmpty());
    m_window.gui->hangupCall(line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// A second call rings while the first is in conversation: it plays the call
// notice, the CTI notice reaches its own line, and answering it holds the
// first call once the user agrees.
void TestSoftphoneWindowCalls::secondCallRingsOnItsOwnLine()
{
    const qulonglong first = establishedCall();
    QVERIFY2(first != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong second = m_window.access().ringing().firstKey();
    QVERIFY(second != first);
    QVERIFY(m_window.tonePlays(QStringLiteral("callNotice.wav"), engine->speakerDeviceId()));

    m_window.send(incoming(QStringLiteral("200"), QStringLiteral("82.1"), QStringLiteral("SIP/201-00000035"),
                           QStringLiteral("queue_7")));
    QTRY_COMPARE(m_window.access().ringing().value(second)->getQueueInfo(), QStringLiteral("Coda: Assistenza"));
    QCOMPARE(m_window.access().ringing().keys(), QList<qulonglong>{second});
    QCOMPARE(m_window.access().activeLines().value(first)->getQueueInfo(), QString());

    m_window.env->boxes.answer(QMessageBox::Yes);
    m_window.access().ringing().value(second)->answerCall();
    QCOMPARE(m_window.env->boxes.asked().size(), 1);
    QCOMPARE(m_window.env->boxes.asked().at(0).title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QTRY_VERIFY(m_window.access().held().contains(first));
    QTRY_COMPARE(m_window.access().activeLineId(), second);
    QCOMPARE(m_window.access().activeLines().value(second)->getQueueInfo(), QStringLiteral("Coda: Assistenza"));
    QCOMPARE(engine->engine()->isIncomingAudioLinePaused(int(first)), 1);
    const QString pictures = qEnvironmentVariable("ZELVANO_SCREENSHOTS");
    if (!pictures.isEmpty()) {
        m_window.gui->show();
        QTest::qWait(200);
        QVERIFY(m_window.gui->grab().save(pictures + QStringLiteral("/softphone-window-two-calls.png")));
    }

    m_window.gui->hangupCall(first);
    QVERIFY(!m_window.access().held().contains(first));
    m_window.gui->hangupCall(second);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().held().isEmpty());
    QVERIFY(m_window.access().heldOrder().isEmpty());
}

// The hold question answered No, from the ringing line or from its balloon:
// the second call keeps ringing with both answers usable (they stayed
// disabled, and the balloon went), and once the first call has ended it is
// answered without a question.
void TestSoftphoneWindowCalls::noToTheHoldQuestionKeepsTheCallAnswerable_data()
{
    QTest::addColumn<bool>("fromBalloon");
    QTest::newRow("ringing line") << false;
    QTest::newRow("balloon") << true;
}

void TestSoftphoneWindowCalls::noToTheHoldQuestionKeepsTheCallAnswerable()
{
    QFETCH(bool, fromBalloon);
    const qulonglong first = establishedCall();
    QVERIFY2(first != ZPGui::NoLineId, qPrintable(m_window.reason()));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong second = m_window.access().ringing().firstKey();
    auto *lineAnswer = m_window.access().ringing().value(second)->findChild<QPushButton *>(QStringLiteral("btnAnswerCall"));
    wdgBalloonMessage *balloon = m_window.access().balloons().value(second);
    QVERIFY(lineAnswer && balloon);
    auto *balloonAnswer = balloon->findChild<QPushButton *>(QStringLiteral("lblStartAudioCall"));

    for (int time = 0; time < 2; ++time) {
        m_window.env->boxes.answer(QMessageBox::No);
        (fromBalloon ? balloonAnswer : lineAnswer)->click();
        QCOMPARE(m_window.env->boxes.asked().size(), time + 1);
        QCOMPARE(m_window.access().ringing().keys(), QList<qulonglong>{second});
        QVERIFY(lineAnswer->isEnabled());
        QVERIFY(m_window.access().balloons().value(second) == balloon);
        QVERIFY(balloon->isVisible());
        QVERIFY(balloonAnswer->isEnabled());
        QCOMPARE(m_window.access().activeLineId(), first);
        QVERIFY(!m_window.access().held().contains(first));
    }

    m_window.gui->hangupCall(first);
    QVERIFY2(m_window.answer(second), qPrintable(m_window.reason()));
    QCOMPARE(m_window.env->boxes.asked().size(), 2);
    m_window.gui->hangupCall(second);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The second call's caller gives up while the hold question is open, and
// the user then answers Yes: the call in conversation is not held for a call
// that is gone (the first caller found himself on hold).
void TestSoftphoneWindowCalls::callGoneWhileTheHoldQuestionIsOpenHoldsNothing()
{
    const qulonglong first = establishedCall();
    QVERIFY2(first != ZPGui::NoLineId, qPrintable(m_window.reason()));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong second = m_window.access().ringing().firstKey();
    bool gone = false;
    m_window.env->boxes.whileAsked([&] {
        // baresip hangs up its newest call, the one still ringing here.
        m_window.bed->control()->command(QStringLiteral("hangup"));
        gone = QTest::qWaitFor([&] { return m_window.access().ringing().isEmpty(); }, TestWaits::kEventMs);
    });
    m_window.env->boxes.answer(QMessageBox::Yes);
    m_window.access().ringing().value(second)->answerCall();
    QVERIFY(gone);
    QCOMPARE(m_window.env->boxes.asked().size(), 1);
    QTest::qWait(300);
    QVERIFY(m_window.access().held().isEmpty());
    QVERIFY(m_window.access().engine()->isLineActive(int(first)));
    QCOMPARE(m_window.access().activeLineId(), first);

    m_window.gui->hangupCall(first);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The same when the held call to be resumed ends while the question is open:
// the call in conversation stays in conversation.
void TestSoftphoneWindowCalls::heldCallGoneWhileTheResumeQuestionIsOpenHoldsNothing()
{
    qulonglong held = ZPGui::NoLineId;
    qulonglong talking = ZPGui::NoLineId;
    QVERIFY2(secondCallTakenFirstHeld(held, talking), qPrintable(m_window.reason()));

    bool gone = false;
    m_window.env->boxes.whileAsked([&] {
        m_window.gui->hangupCall(held);
        gone = !m_window.access().activeLines().contains(held);
    });
    m_window.env->boxes.answer(QMessageBox::Yes);
    m_window.access().held().value(held)->holdCall();
    QVERIFY(gone);
    QCOMPARE(m_window.env->boxes.asked().size(), 2);
    QTest::qWait(300);
    QVERIFY(m_window.access().held().isEmpty());
    QVERIFY(m_window.access().engine()->isLineActive(int(talking)));
    QCOMPARE(m_window.access().activeLineId(), talking);

    m_window.gui->hangupCall(talking);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// A second call rings while the first is in conversation, and its answer
// asks "Nuova chiamata". Its caller gives up while the question is open, and
// a third call rings on the line the second had (the engine gives the lowest
// free line, once the reports of the second call have reached the window).
// The user's Yes was for the call that rang then: nothing is answered and
// nothing held, and the third call rings on. (It was answered, and the
// first call held for it.)
void TestSoftphoneWindowCalls::callReplacedOnItsLineUnderTheHoldQuestionIsNotAnswered()
{
    const qulonglong first = establishedCall();
    QVERIFY2(first != ZPGui::NoLineId, qPrintable(m_window.reason()));
    const QString target = QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"), target));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong second = m_window.access().ringing().firstKey();
    qulonglong third = ZPGui::NoLineId;
    m_window.env->boxes.whileAsked([&] {
        // baresip hangs up its newest call, the one ringing here, and calls
        // again.
        if (!m_window.bed->control()->command(QStringLiteral("hangup"))
            || !QTest::qWaitFor([&] { return m_window.access().ringing().isEmpty(); }, TestWaits::kEventMs)
            || !m_window.linesFreedAndReported(9)
            || !m_window.bed->control()->command(QStringLiteral("dial"), target)
            || !QTest::qWaitFor([&] { return !m_window.access().ringing().isEmpty(); }, TestWaits::kEventMs))
            return;
        third = m_window.access().ringing().firstKey();
    });
    m_window.env->boxes.answer(QMessageBox::Yes);
    m_window.access().ringing().value(second)->answerCall();
    QCOMPARE(m_window.env->boxes.asked().size(), 1);
    QVERIFY2(third != ZPGui::NoLineId, qPrintable(m_window.reason() + QLatin1Char('\n') + m_window.bed->diagnostics()));
    QCOMPARE(third, second);

    QVERIFY(m_window.access().ringing().contains(third));
    QVERIFY(m_window.access().ringing().value(third)->findChild<QPushButton *>(QStringLiteral("btnAnswerCall"))->isEnabled());
    QCOMPARE(m_window.access().activeLines().keys(), QList<qulonglong>{first});
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(engine->isLineActive(int(first)));
    QVERIFY(!engine->isLineActive(int(third)));
    QCOMPARE(m_window.access().activeLineId(), first);

    m_window.gui->refuseIncomingCall(third, QString());
    m_window.gui->hangupCall(first);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 3).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(m_window.access().held().isEmpty());
}

void TestSoftphoneWindowCalls::heldCallGoneUnderTheBusyTargetQuestionSendsNothing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// A call waits on hold for its blind-transfer target (the line's button),
// and the number typed is a busy extension: "Interno occupato" asks whether
// to go on. The caller hangs up while the question is open. Whatever the
// answer, nothing is sent for the call that is gone and nothing goes wrong
// in the program's log, and the next call starts as usual. (Yes asked the
// engine to transfer a line that no longer existed: an error in the log.)
void TestSoftphoneWindowCalls::heldCallGoneUnderTheBusyTargetQuestionSendsNothing()
{
    QFETCH(bool, yes);
    ZPGuiCallStartTestAccess(m_window.gui.get()).addExtension(202, QStringLiteral("Giulia Bianchi"), 2);
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QPointer<wdgActiveLine> held = m_window.access().activeLines().value(line);
    // The far end takes the call on hold before it hangs up (a hold still
    // unanswered when the call ends fails, and says so).
    QSignalSpy holdAnswered(engine, &ZPEngine::sigOnHoldOk);
    QTest::mouseClick(held->findChild<QPushButton *>(QStringLiteral("btnUnattendTransfer")), Qt::LeftButton);
    QTRY_VERIFY(!holdAnswered.isEmpty());
    QCOMPARE(held->getCallStatus(), 2);
    const qint64 mark = m_window.logMark();

    bool gone = false;
    m_window.env->boxes.whileAsked([&] {
        m_window.bed->control()->command(QStringLiteral("hangup"));
        gone = QTest::qWaitFor([&] { return held.isNull(); }, TestWaits::kEventMs);
    });
    m_window.env->boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    auto *field = m_window.access().widget<QLineEdit>("edtCallerNumber");
    QTest::keyClicks(field, QStringLiteral("202"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    QVERIFY(gone);
    QStringList asked;
    for (const ZMessageBoxes::Request &box : m_window.env->boxes.asked())
        asked << box.title + QStringLiteral(": ") + box.text;
    QVERIFY2(asked.size() == 1 && asked.at(0).startsWith(QLatin1String("Interno occupato: ")),
             qPrintable(asked.join(QLatin1Char('\n'))));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(!m_window.access().transferPending());
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
    const QStringList errors = m_window.loggedErrors(mark);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));

    // The next call: from a new baresip, answered and hung up.
    const qulonglong next = establishedCall();
    QVERIFY2(next != ZPGui::NoLineId, qPrintable(m_window.reason()));
    m_window.gui->hangupCall(next);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// Two calls up, one held: the active one is hung up. End then has no call
// to act on: the held call stays, and a new call ringing on the line the
// ended call had (the engine gives the lowest free line, once the reports
// of the ended call have reached the window) keeps ringing.
// End hung up the ended line's id: the engine refused that new call with
// 480 while its ringing line and balloon stayed.
void TestSoftphoneWindowCalls::endAfterTheActiveCallEndedLeavesTheOthers()
{
    qulonglong held = ZPGui::NoLineId;
    qulonglong active = ZPGui::NoLineId;
    QVERIFY2(secondCallTakenFirstHeld(held, active), qPrintable(m_window.reason()));

    QTest::mouseClick(m_window.access().activeLines().value(active)->findChild<QPushButton *>(QStringLiteral("btnHangup")),
                      Qt::LeftButton);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
    m_window.gui->hangupActiveCall();
    QVERIFY(m_window.access().held().contains(held));
    QVERIFY(m_window.access().engine()->engine()->getLineOnHoldStatus(int(held)) >= 0);

    QVERIFY2(m_window.linesFreedAndReported(9), qPrintable(m_window.reason()));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong ringing = m_window.access().ringing().firstKey();
    QCOMPARE(ringing, active);
    m_window.gui->hangupActiveCall();
    QVERIFY(m_window.access().ringing().contains(ringing));
    QVERIFY(m_window.access().balloons().contains(ringing));
    // Still ringing there too: refusing it now is what ends it.
    m_window.gui->refuseIncomingCall(ringing, QString());
    const QJsonObject closed = m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2);
    QVERIFY2(!closed.isEmpty(), qPrintable(m_window.bed->diagnostics()));
    QVERIFY2(closed.value(QStringLiteral("param")).toString().contains(QLatin1String("486")),
             qPrintable(closed.value(QStringLiteral("param")).toString()));

    m_window.gui->hangupCall(held);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 3).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// A call whose far end answers the hold slowly (a phone takes a fifth of a
// second; SIPp here a second and a half), then a second call answered with
// Yes to the hold question: the second is in conversation before the first
// call's hold is answered. That answer, whether it holds the call or refuses
// the hold, concerns the first line only: End (and F5, F6) still act on the
// call in conversation.
void TestSoftphoneWindowCalls::lateHoldAnswerLeavesTheAnsweredCallActive_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("hold confirmed") << QStringLiteral("200");
    QTest::newRow("hold refused") << QStringLiteral("488");
}

void TestSoftphoneWindowCalls::lateHoldAnswerLeavesTheAnsweredCallActive()
{
    QFETCH(QString, status);
    SipPeers::Sipp caller(m_window.bed->dir(), QStringLiteral("uac_invite_slow_hold.xml"), QLatin1String(kSippIp),
                          5090);
    caller.setValue(QStringLiteral("delay"), QStringLiteral("1500"));
    caller.setValue(QStringLiteral("status"), status);
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("201"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window.access().ringing().isEmpty(), 30000);
    const qulonglong first = m_window.access().ringing().firstKey();
    ZPEngine *engine = m_window.access().engine();
    m_window.access().ringing().value(first)->answerCall();
    QTRY_VERIFY_WITH_TIMEOUT(engine->isLineActive(int(first)) && engine->micLine() == int(first), 30000);
    QCOMPARE(m_window.access().activeLineId(), first);

    QVERIFY2(m_window.bed->startBaresip(false, QStringLiteral("manual")), qPrintable(m_window.bed->reason()));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window.access().ringing().isEmpty(), 30000);
    const qulonglong second = m_window.access().ringing().firstKey();
    m_window.env->boxes.answer(QMessageBox::Yes);
    QSignalSpy holdOk(engine, &ZPEngine::sigOnHoldOk);
    QSignalSpy holdFailed(engine, &ZPEngine::sigOnHoldFailed);
    m_window.access().ringing().value(second)->answerCall();
    // The second call is in conversation on both sides while the first
    // call's hold is still unanswered.
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED"), 30000).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QTRY_VERIFY_WITH_TIMEOUT(engine->micLine() == int(second), 30000);
    QCOMPARE(holdOk.count() + holdFailed.count(), 0);
    QCOMPARE(m_window.access().activeLineId(), second);

    QTRY_COMPARE_WITH_TIMEOUT(holdOk.count() + holdFailed.count(), 1, 30000);
    if (status == QLatin1String("200"))
        QTRY_VERIFY_WITH_TIMEOUT(m_window.access().held().contains(first), 30000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(m_window.env->boxes.asked().last().title.endsWith(QLatin1String(" - Errore")), 30000);
    QCOMPARE(m_window.access().activeLineId(), second);

    // End, as the key's shortcut does.
    m_window.gui->hangupActiveCall();
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), 30000).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    m_window.gui->hangupCall(first);
    QVERIFY2(caller.waitPassed(30000), qPrintable(caller.output()));
}

// An attended transfer whose consultation call the target ends before it is
// completed, then cancelled with Delete: the held call comes back, and no
// hang-up goes to the engine for the consultation that is gone.
void TestSoftphoneWindowCalls::transferCancelledAfterItsConsultationEnded()
{
    SipPeers::Sipp target(m_window.bed->dir(), QStringLiteral("uas_answer_bye.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    const qulonglong held = establishedCall();
    QVERIFY2(held != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    wdgActiveLine *first = m_window.access().activeLines().value(held);
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("btnTransfer")), Qt::LeftButton);
    QTRY_COMPARE(engine->engine()->isIncomingAudioLinePaused(int(held)), 1);
    QTest::keyClicks(m_window.access().widget<QLineEdit>("edtCallerNumber"), QStringLiteral("300"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    QCOMPARE(m_window.access().activeLines().size(), 2);
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
    QTRY_COMPARE(m_window.access().activeLines().keys(), QList<qulonglong>{held});
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);

    const QByteArray logBefore = SettingsTestHome::read(m_window.env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    m_window.gui->requestCancelTransfer();
    QTRY_VERIFY(engine->isLineActive(int(held)));
    QCOMPARE(first->getCallStatus(), 1);
    QVERIFY(!m_window.access().transferPending());
    const QByteArray logAfter = SettingsTestHome::read(m_window.env->home.folder() + QStringLiteral("/zphoneLog.txt"));
    QVERIFY2(!logAfter.mid(logBefore.size()).contains("Error occurred"), logAfter.mid(logBefore.size()).constData());

    m_window.gui->hangupCall(held);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The consultation call is answered and the user completes the transfer,
// but the server has not announced both calls: there are no channels to
// join. The user is told why (nothing was sent and nothing told before),
// and the transfer can still be cancelled.
void TestSoftphoneWindowCalls::transferNotCompletedWithoutTheServersCallsSaysWhy_data()
{
    QTest::addColumn<bool>("firstAnnounced");
    QTest::newRow("neither call announced") << false;
    QTest::newRow("consultation not announced") << true;
}

void TestSoftphoneWindowCalls::transferNotCompletedWithoutTheServersCallsSaysWhy()
{
    QFETCH(bool, firstAnnounced);
    SipPeers::Sipp target(m_window.bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(target.start());
    QVERIFY(target.waitListening());
    const qulonglong held = establishedCall();
    QVERIFY2(held != ZPGui::NoLineId, qPrintable(m_window.reason()));
    if (firstAnnounced) {
        const int before = m_window.server->commands().size();
        m_window.send(answeredHere(QStringLiteral("89.1")));
        QVERIFY(m_window.server->waitForCommands(before + 1));
    }
    ZPEngine *engine = m_window.access().engine();
    QTest::mouseClick(m_window.access().activeLines().value(held)->findChild<QPushButton *>(QStringLiteral("btnTransfer")),
                      Qt::LeftButton);
    QTRY_COMPARE(engine->engine()->isIncomingAudioLinePaused(int(held)), 1);
    QTest::keyClicks(m_window.access().widget<QLineEdit>("edtCallerNumber"), QStringLiteral("300"));
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
    QList<qulonglong> lines = m_window.access().activeLines().keys();
    lines.removeOne(held);
    QCOMPARE(lines.size(), 1);
    wdgActiveLine *consultation = m_window.access().activeLines().value(lines.first());
    QTRY_COMPARE(consultation->getCallStatus(), 1);

    const int before = m_window.server->commands().size();
    QTest::mouseClick(consultation->findChild<QPushButton *>(QStringLiteral("btnTransfer")), Qt::LeftButton);
    QTRY_COMPARE(m_window.env->boxes.asked().size(), 1);
    const ZMessageBoxes::Request told = m_window.env->boxes.asked().first();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QCOMPARE(told.title, QStringLiteral("ZelvanoCTI - Errore"));
    QCOMPARE(told.text, QStringLiteral("Il trasferimento non può essere completato: ZelvanoPBX non ha segnalato "
                                       "entrambe le chiamate. Riprovare tra poco, oppure annullare il trasferimento."));
    // No bridge asked for. (The window's questions about the calls'
    // channels, which the answered notice started and a busy machine sends
    // late, may come meanwhile.)
    QTest::qWait(50);
    QVERIFY2(m_window.server->commands().mid(before).filter(QStringLiteral("<BridgeChannels>")).isEmpty(),
             qPrintable(m_window.server->commands().mid(before).join(QLatin1Char('\n'))));
    QVERIFY(m_window.access().transferPending());
    QCOMPARE(m_window.access().activeLines().size(), 2);

    m_window.gui->requestCancelTransfer();
    QTRY_VERIFY(engine->isLineActive(int(held)));
    QVERIFY2(target.waitPassed(), qPrintable(target.output()));
    m_window.gui->hangupCall(held);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// SIPp calls the engine directly and expects the redirection that the
// window's forward sends.
void TestSoftphoneWindowCalls::forwardedWhileRinging()
{
    SipPeers::Sipp caller(m_window.bed->dir(), QStringLiteral("uac_invite_refused.xml"), QLatin1String(kSippIp), 5090);
    caller.setValue(QStringLiteral("status"), QStringLiteral("302"));
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("201"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QVERIFY(caller.start());
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong line = m_window.access().ringing().firstKey();
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    m_window.gui->transferIncomingCall(line, QString(), QStringLiteral("300"));
    QVERIFY(m_window.access().ringing().isEmpty());
    QVERIFY(!m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
}

// The ringing call's forward asks for the number; its caller gives up while
// the question is open and a new call rings on the same line of the engine.
// The number the user then gives was for the call that is gone: the new
// call is not forwarded and rings on. (It was sent away with a 302.) The
// new call is placed once the engine has freed the line and its reports of
// the call that went have reached the window: the engine gives the line to
// no call before.
void TestSoftphoneWindowCalls::callReplacedOnItsLineUnderTheForwardQuestionIsNotForwarded()
{
    const qlonglong first = m_window.callFromBaresip();
    QVERIFY2(first >= 0, qPrintable(m_window.reason()));
    const qulonglong line = qulonglong(first);
    const QString target = QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp));
    bool replaced = false;
    bool answered = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto *question = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!question || answered)
            return;
        answered = true;
        replaced = m_window.bed->control()->command(QStringLiteral("hangup"))
            && QTest::qWaitFor([&] { return m_window.access().ringing().isEmpty(); }, TestWaits::kEventMs)
            && m_window.linesFreedAndReported(10)
            && m_window.bed->control()->command(QStringLiteral("dial"), target)
            && QTest::qWaitFor([&] { return m_window.access().ringing().contains(line); }, TestWaits::kEventMs);
        question->setTextValue(QStringLiteral("300"));
        question->accept();
    });
    watch.start(20);
    m_window.access().ringing().value(line)->findChild<QPushButton *>(QStringLiteral("btnTransferCall"))->click();
    watch.stop();
    QVERIFY(answered);
    QVERIFY2(replaced, qPrintable(m_window.reason() + QLatin1Char('\n') + m_window.bed->diagnostics()));

    QVERIFY(m_window.access().ringing().contains(line));
    QVERIFY(m_window.access().balloons().contains(line));
    QCOMPARE(m_window.bed->control()->eventCount(QStringLiteral("CALL_CLOSED")), 1);
    QVERIFY2(m_window.answer(line), qPrintable(m_window.reason()));
    m_window.gui->hangupCall(line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

void TestSoftphoneWindowCalls::refusedWhileRinging()
{
    const qlonglong line = m_window.callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    m_window.access().ringing().value(qulonglong(line))->refuseCall();
    QVERIFY(m_window.access().ringing().isEmpty());
    QVERIFY(!m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(!m_window.access().missedCallBlinking());
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
}

void TestSoftphoneWindowCalls::callerGivesUpWhileRinging()
{
    const qlonglong line = m_window.callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(!m_window.access().missedCallBlinking());
    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().ringing().isEmpty());
    QVERIFY(m_window.access().missedCallBlinking());
    QVERIFY(!m_window.tonePlays(QStringLiteral("ringing.wav"), engine->ringDeviceId()));
    QVERIFY(m_window.access().activeLines().isEmpty());
}

// The window refuses a ringing call and starts another before it handles
// anything more (its thread held, as answering or ending a call holds it):
// the engine has freed the refused call's line by then, but the refusal's
// reports are still on their way to the window. The new call gets another
// line, so the refusal's "486" neither shows on it nor ends it.
void TestSoftphoneWindowCalls::refusalReportedLateLeavesTheNextCallAlone()
{
    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_ring_cancel.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(callee.start());
    QVERIFY(callee.waitListening());
    const qlonglong refused = m_window.callFromBaresip();
    QVERIFY2(refused >= 0, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    QSignalSpy errors(engine, &ZPEngine::sigSipErrorReceived);
    m_window.access().ringing().value(qulonglong(refused))->refuseCall();
    QDeadlineTimer deadline(TestWaits::kEventMs);
    while (engine->getNumberOfFreeLines() < 10 && !deadline.hasExpired())
        QThread::msleep(5);
    QCOMPARE(engine->getNumberOfFreeLines(), 10);
    QVERIFY(QMetaObject::invokeMethod(m_window.gui.get(), "startAudioCall", Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("300"))));
    QCOMPARE(m_window.access().activeLines().size(), 1);
    const qulonglong next = m_window.access().activeLines().firstKey();
    QVERIFY2(next != qulonglong(refused), "the new call took the line whose refusal is still on its way");

    QTRY_VERIFY(!errors.isEmpty());
    QCOMPARE(errors.at(0).at(0).toInt(), int(refused));
    QCOMPARE(errors.at(0).at(1).toInt(), 486);
    wdgActiveLine *line = m_window.access().activeLines().value(next);
    QVERIFY(line);
    QVERIFY(line->getCallStatus() != -1);
    QVERIFY(line->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text() != QStringLiteral("Occupato (486)"));
    QCOMPARE(engine->getNumberOfFreeLines(), 9);

    QVERIFY(QMetaObject::invokeMethod(m_window.gui.get(), "hangupCall", Q_ARG(qulonglong, next)));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
}

// The engine reports the SIP status that ended a call also when the window
// has closed its line already (refused or forwarded here, cancelled by the
// caller) or never showed it (turned away under do-not-disturb): an
// ordinary end, no error for the program's log.
void TestSoftphoneWindowCalls::ordinaryEndsLogNoError_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("status");
    QTest::newRow("refused here") << QStringLiteral("refuse") << 486;
    QTest::newRow("cancelled by the caller") << QStringLiteral("caller hangs up") << 487;
    QTest::newRow("do not disturb") << QStringLiteral("dnd") << 486;
    QTest::newRow("forwarded here") << QStringLiteral("forward") << 302;
}

void TestSoftphoneWindowCalls::ordinaryEndsLogNoError()
{
    QFETCH(QString, how);
    QFETCH(int, status);
    ZPEngine *engine = m_window.access().engine();
    const qint64 mark = m_window.logMark();
    QSignalSpy statuses(engine, &ZPEngine::sigSipErrorReceived);
    if (how == QLatin1String("forward")) {
        SipPeers::Sipp caller(m_window.bed->dir(), QStringLiteral("uac_invite_refused.xml"), QLatin1String(kSippIp), 5090);
        caller.setValue(QStringLiteral("status"), QStringLiteral("302"));
        caller.setArguments(
            {QStringLiteral("-s"), QStringLiteral("201"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
        QVERIFY(caller.start());
        QTRY_VERIFY(!m_window.access().ringing().isEmpty());
        m_window.gui->transferIncomingCall(m_window.access().ringing().firstKey(), QString(), QStringLiteral("300"));
        QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    } else if (how == QLatin1String("dnd")) {
        m_window.gui->dndTrigger();
        QVERIFY(m_window.bed->startBaresip(false, QStringLiteral("manual")));
        QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                                 QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
        QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
                 qPrintable(m_window.bed->diagnostics()));
    } else {
        const qlonglong line = m_window.callFromBaresip();
        QVERIFY2(line >= 0, qPrintable(m_window.reason()));
        if (how == QLatin1String("refuse"))
            m_window.access().ringing().value(qulonglong(line))->refuseCall();
        else
            QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    }
    QTRY_COMPARE(statuses.size(), 1);
    if (how == QLatin1String("dnd"))
        m_window.gui->dndTrigger();
    QCOMPARE(statuses.at(0).at(1).toInt(), status);
    QVERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(m_window.loggedErrors(mark), QStringList());
}

// A SIP status for a line on which the window never had a call is a fault
// of its own bookkeeping, and stays an error in its log.
void TestSoftphoneWindowCalls::statusOfACallTheWindowNeverHadIsAnError()
{
    const qint64 mark = m_window.logMark();
    emit m_window.access().engine()->sigSipErrorReceived(7, 486, QByteArrayLiteral("Busy Here"));
    const QStringList errors = m_window.loggedErrors(mark);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.at(0).contains(QLatin1String("ActiveLine widget n. 7 not available")), qPrintable(errors.at(0)));
}

// The CTI server's connection goes while a call is in conversation: the
// softphone and its call go on, and the next login registers the same
// engine again.
void TestSoftphoneWindowCalls::lostCtiConnectionKeepsTheEngineAndItsCall()
{
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    m_window.server->closeConnection();
    QTRY_VERIFY(!m_window.access().ctiConnected());
    QVERIFY(m_window.access().reconnectTimer()->isActive());
    QCOMPARE(m_window.access().engine(), engine);
    QVERIFY(engine->isStarted());
    QCOMPARE(m_window.access().activeLines().keys(), QList<qulonglong>{line});
    QVERIFY(engine->isLineActive(int(line)));
    QCOMPARE(m_window.bed->control()->eventCount(QStringLiteral("CALL_CLOSED")), 0);

    m_window.expectLogin();
    emit m_window.access().reconnectTimer()->timeout({});
    QTRY_VERIFY(m_window.access().ctiConnected());
    QCOMPARE(m_window.access().engine(), engine);
    QTRY_VERIFY(m_window.access().registered());
    QVERIFY(!m_window.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());
    QVERIFY(engine->isLineActive(int(line)));
    m_window.gui->hangupCall(line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The lost session shows do-not-disturb off, and the phone rings again: it
// went on refusing every call under a button that showed it off.
void TestSoftphoneWindowCalls::lostCtiConnectionEndsDoNotDisturbInThePhoneToo()
{
    const QString title = m_window.gui->windowTitle();
    m_window.gui->dndTrigger();
    QVERIFY(ZPGuiCallsTestAccess(m_window.gui.get()).dndActive());
    QVERIFY(m_window.gui->windowTitle().contains(QStringLiteral("DND attivo")));

    m_window.server->closeConnection();
    QTRY_VERIFY(!m_window.access().ctiConnected());
    QVERIFY(!ZPGuiCallsTestAccess(m_window.gui.get()).dndActive());
    m_window.expectLogin();
    emit m_window.access().reconnectTimer()->timeout({});
    QTRY_VERIFY(m_window.access().ctiConnected());
    QTRY_VERIFY(m_window.access().registered());
    QVERIFY(!ZPGuiCallsTestAccess(m_window.gui.get()).dndActive());
    QCOMPARE(m_window.gui->windowTitle(), title);

    const qlonglong line = m_window.callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(m_window.reason()));
    m_window.access().ringing().value(qulonglong(line))->refuseCall();
}

// The user logs off with a call in conversation and another ringing: the
// first is hung up, the second refused, its balloon hidden, and the engine
// unregisters and goes.
void TestSoftphoneWindowCalls::userLogOffDropsTheSoftphone()
{
    const qulonglong talking = establishedCall();
    QVERIFY2(talking != ZPGui::NoLineId, qPrintable(m_window.reason()));
    QVERIFY(m_window.bed->control()->command(QStringLiteral("dial"),
                                             QStringLiteral("sip:201@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong ringing = m_window.access().ringing().firstKey();
    QTRY_VERIFY(m_window.access().balloons().value(ringing) && m_window.access().balloons().value(ringing)->isVisible());
    QPointer<ZPEngine> engine = m_window.access().engine();

    m_window.server->expect(QStringLiteral("<Logoff/>"),
                            {ScriptedCtiServer::Action::sendMessage(
                                QStringLiteral("<LoggedOff><Reason>UserRequest</Reason></LoggedOff>"))});
    m_window.access().logOff();
    QTRY_VERIFY(!m_window.access().ctiConnected());
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().ringing().isEmpty());
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QTRY_VERIFY(m_window.access().balloons().isEmpty());
    QVERIFY(!m_window.access().engine());
    QTRY_VERIFY(engine.isNull());
    QVERIFY(!m_window.access().registered());
    QVERIFY(!m_window.access().reconnectTimer()->isActive());
    QTRY_VERIFY(m_window.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());

    // A new login starts and registers a new engine.
    m_window.expectLogin();
    m_window.access().logIn();
    QTRY_VERIFY(m_window.access().engine());
    QVERIFY2(m_window.waitRegistered(), qPrintable(m_window.reason()));
}

// The quit with a call in conversation: the call is hung up, the volumes
// saved, the engine shut down and the extension unregistered.
void TestSoftphoneWindowCalls::quitEndsTheCallsAndTheEngine()
{
    const qulonglong line = establishedCall();
    QVERIFY2(line != ZPGui::NoLineId, qPrintable(m_window.reason()));
    m_window.access().widget<QSlider>("hsldInputAudio")->setValue(40);
    m_window.access().widget<QSlider>("hsldOutputAudio")->setValue(70);
    ZPEngine *engine = m_window.access().engine();

    m_window.access().quit();
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(m_window.access().engine(), engine);
    QVERIFY(!engine->isStarted());
    QTRY_VERIFY(m_window.bed->kamailio()->contacts(QStringLiteral("201@127.0.0.1")).isEmpty());
    QSettings zcti(m_window.env->home.zctiIni(), QSettings::IniFormat);
    QCOMPARE(zcti.value(QStringLiteral("CTI/micVol")).toInt(), 40);
    QCOMPARE(zcti.value(QStringLiteral("CTI/spkVol")).toInt(), 70);
    QTRY_VERIFY(m_window.server->commands().contains(QStringLiteral("<Logoff/>")));
    m_window.gui.reset();
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowCalls)
#include "tst_softphonewindow_calls.moc"
