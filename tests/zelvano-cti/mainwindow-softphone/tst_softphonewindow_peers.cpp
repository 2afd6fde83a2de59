// The window in softphone mode against a SIP peer that breaks the rules or
// means harm: SIPp calls the engine directly and ends its calls in every
// order, sends requests the window does not carry out, and floods it with
// OPTIONS; after each, baresip's calls through kamailio must ring in the
// window and be answered.
#include "softphonewindow.h"

#include <QSignalSpy>

using namespace SoftphoneTestBed;

class TestSoftphoneWindowPeers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void callEndingInAnyOrderLeavesTheWindow_data();
    void callEndingInAnyOrderLeavesTheWindow();
    void hangUpBeforeTheAnswerIsAcknowledgedEndsTheCall();
    void callThatNeverStartsLeavesItsLineToTheNextCall_data();
    void callThatNeverStartsLeavesItsLineToTheNextCall();
    void lineStillShownDoesNotHideTheNextCall();
    void errorOfAnEndedCallLeavesTheNextCallOnItsLineRinging();
    void requestsTheWindowDoesNotCarryOutAreRefused_data();
    void requestsTheWindowDoesNotCarryOutAreRefused();
    void optionsFloodLeavesCallsRinging();

private:
    std::unique_ptr<SipPeers::Sipp> sipp(const QString &scenario, const QList<QPair<QString, QString>> &values = {},
                                         const QStringList &arguments = {}, int port = 5090);
    // baresip calls, the window rings, answers and hangs up: false with the
    // reason when any step fails.
    bool callIsShownAndAnswered();

    SoftphoneWindow m_window;
    QString m_reason;
};

void TestSoftphoneWindowPeers::initTestCase()
{
    QVERIFY2(m_window.startPeers() && m_window.login("PopupCall=1\n") && m_window.waitRegistered(),
             qPrintable(m_window.reason()));
}

void TestSoftphoneWindowPeers::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowPeers::cleanup()
{
    QVERIFY2(m_window.readyForNextTest(), qPrintable(m_window.reason()));
}

std::unique_ptr<SipPeers::Sipp> TestSoftphoneWindowPeers::sipp(const QString &scenario,
                                                               const QList<QPair<QString, QString>> &values,
                                                               const QStringList &arguments, int port)
{
    auto peer = std::make_unique<SipPeers::Sipp>(m_window.bed->dir(), scenario, QLatin1String(kSippIp), port);
    for (const auto &value : values)
        peer->setValue(value.first, value.second);
    peer->setArguments(arguments
                       + QStringList{QStringLiteral("-s"), QStringLiteral("201"),
                                     QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    return peer;
}

bool TestSoftphoneWindowPeers::callIsShownAndAnswered()
{
    const qlonglong line = m_window.callFromBaresip();
    if (line < 0 || !m_window.answer(qulonglong(line))) {
        m_reason = m_window.reason();
        return false;
    }
    const int closed = m_window.bed->control()->eventCount(QStringLiteral("CALL_CLOSED"));
    m_window.gui->hangupCall(qulonglong(line));
    if (m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, closed + 1).isEmpty()) {
        m_reason = QStringLiteral("the window's hang-up did not end the call\n") + m_window.bed->diagnostics();
        return false;
    }
    if (!m_window.settle()) {
        m_reason = m_window.reason();
        return false;
    }
    return true;
}

// The caller ends the call before the answer is acknowledged (its BYE
// overtakes the ACK, or the ACK never comes and the engine ends the call
// after 32 s), or while it rings, by BYE or CANCEL. The window's line goes
// each time, and the next three calls ring and are answered in the window
// (they take the same line of the engine).
void TestSoftphoneWindowPeers::callEndingInAnyOrderLeavesTheWindow_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("timeoutMs");
    // SIPp's own time limit too: the suite's bound, and the engine's 32 s
    // wait for an ACK on top of it.
    QTest::newRow("BYE before the ACK") << "uac_bye_before_ack.xml" << true << TestWaits::kEventMs;
    QTest::newRow("no ACK at all") << "uac_no_ack.xml" << true << 32000 + TestWaits::kEventMs;
    QTest::newRow("BYE while ringing") << "uac_bye_while_ringing.xml" << false << TestWaits::kEventMs;
    QTest::newRow("CANCEL while ringing") << "uac_invite_cancel.xml" << false << TestWaits::kEventMs;
}

void TestSoftphoneWindowPeers::callEndingInAnyOrderLeavesTheWindow()
{
    QFETCH(QString, scenario);
    QFETCH(bool, answered);
    QFETCH(int, timeoutMs);
    ZPEngine *engine = m_window.access().engine();
    // The window takes the engine's reports after SIPp is done with the
    // call on a busy machine: the call is judged gone once the window has
    // seen it come.
    QSignalSpy shown(engine, &ZPEngine::sigIncomingAudioCall);
    auto caller = sipp(scenario, {}, {QStringLiteral("-timeout"), QString::number(timeoutMs / 1000)});
    QVERIFY(caller->start());
    if (answered) {
        QTRY_VERIFY(!m_window.access().ringing().isEmpty());
        const qulonglong line = m_window.access().ringing().firstKey();
        m_window.access().ringing().value(line)->answerCall();
        QVERIFY(m_window.access().activeLines().contains(line));
    }
    QVERIFY2(caller->waitPassed(timeoutMs), qPrintable(caller->output().left(3000)));
    QTRY_VERIFY(!shown.isEmpty());
    QTRY_VERIFY(m_window.access().activeLines().isEmpty() && m_window.access().ringing().isEmpty());
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
    QCOMPARE(m_window.access().activeLineId(), ZPGui::NoLineId);
    for (int call = 1; call <= 3; ++call)
        QVERIFY2(callIsShownAndAnswered(), qPrintable(QStringLiteral("call %1: ").arg(call) + m_reason));
}

// The user answers and hangs up at once, before the engine has handled the
// caller's ACK (a fifth of a second on its way here; on a busy machine, any
// hang-up soon after the answer): the caller gets its BYE once it has
// acknowledged the answer, the window's line and the engine's line go, and
// the next calls ring and are answered. (The hang-up went as a CANCEL, which
// the stack refused; the ACK that came next left the call up at the
// caller's end, and the engine's line went back to the pool under it.)
void TestSoftphoneWindowPeers::hangUpBeforeTheAnswerIsAcknowledgedEndsTheCall()
{
    auto caller = sipp(QStringLiteral("uac_late_ack_wait_bye.xml"), {{QStringLiteral("ack_delay"), QStringLiteral("200")}});
    QVERIFY(caller->start());
    QTRY_VERIFY(!m_window.access().ringing().isEmpty());
    const qulonglong line = m_window.access().ringing().firstKey();
    m_window.access().ringing().value(line)->answerCall();
    QVERIFY(m_window.access().activeLines().contains(line));
    m_window.gui->hangupCall(line);
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY2(caller->waitPassed(), qPrintable(caller->output().left(3000)));
    QTRY_COMPARE(m_window.access().engine()->getNumberOfFreeLines(), 10);
    QVERIFY(m_window.access().activeLines().isEmpty());
    for (int call = 1; call <= 2; ++call)
        QVERIFY2(callIsShownAndAnswered(), qPrintable(QStringLiteral("call %1: ").arg(call) + m_reason));
}

void TestSoftphoneWindowPeers::callThatNeverStartsLeavesItsLineToTheNextCall_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("besideACall");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("timeoutMs");
    // The engine repeats its 200 to a caller that never acknowledges it for
    // 32 s: that SIPp has a port no other SIPp of this program uses.
    const int noAck = 32000 + TestWaits::kEventMs;
    QTest::newRow("answered, never acknowledged, ended with End")
        << "uac_no_ack.xml" << true << false << 5096 << noAck;
    QTest::newRow("answered beside a call (held by the question), never acknowledged, ended with End")
        << "uac_no_ack.xml" << true << true << 5097 << noAck;
    QTest::newRow("refused") << "uac_invite_refused.xml" << false << false << 5090 << TestWaits::kEventMs;
    QTest::newRow("refused beside a call") << "uac_invite_refused.xml" << false << true << 5090 << TestWaits::kEventMs;
}

// A call that never starts: answered and ended with End before its caller
// acknowledged the answer (which never comes: the engine ends the call after
// 32 s), or refused; alone, or while another call is up (answering holds
// that one). The next call takes the same line of the engine; it must be
// shown in conversation and stay up. (The first call's "hang up as it
// starts" stayed on its line and ended the next call there as it started:
// ACK and BYE in the same millisecond, with the line left at "Avvio
// chiamata...".)
void TestSoftphoneWindowPeers::callThatNeverStartsLeavesItsLineToTheNextCall()
{
    QFETCH(QString, scenario);
    QFETCH(bool, answered);
    QFETCH(bool, besideACall);
    QFETCH(int, port);
    QFETCH(int, timeoutMs);
    ZPEngine *engine = m_window.access().engine();
    qlonglong first = -1;
    if (besideACall) {
        first = m_window.callFromBaresip();
        QVERIFY2(first >= 0 && m_window.answer(qulonglong(first)), qPrintable(m_window.reason()));
    }
    const QMap<qulonglong, wdgActiveLine *> before = m_window.access().activeLines();
    auto caller = sipp(scenario, {{QStringLiteral("status"), QStringLiteral("486")}},
                       {QStringLiteral("-timeout"), QString::number(timeoutMs / 1000)}, port);
    QVERIFY(caller->start());
    QTRY_VERIFY_WITH_TIMEOUT(!m_window.access().ringing().isEmpty(), TestWaits::kEventMs);
    const qulonglong line = m_window.access().ringing().firstKey();
    if (answered) {
        // "Nuova chiamata": the call in conversation is held.
        if (besideACall)
            m_window.env->boxes.answer(QMessageBox::Yes);
        m_window.access().ringing().value(line)->answerCall();
        QVERIFY(m_window.access().activeLines().contains(line));
        QCOMPARE(m_window.access().activeLineId(), line);
        m_window.gui->hangupActiveCall();
        QVERIFY(!m_window.access().activeLines().contains(line));
    } else {
        m_window.access().ringing().value(line)->refuseCall();
    }
    QVERIFY2(caller->waitPassed(timeoutMs), qPrintable(caller->output().left(3000)));
    QTRY_COMPARE_WITH_TIMEOUT(engine->getNumberOfFreeLines(), besideACall ? 9 : 10, TestWaits::kEventMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.access().ringing().isEmpty(), TestWaits::kEventMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_window.access().activeLines().keys(), before.keys(), TestWaits::kEventMs);

    // The next call comes on the same line; answered, it is up and stays.
    auto next = sipp(QStringLiteral("uac_invite_wait_bye.xml"), {}, {}, 5091);
    QVERIFY(next->start());
    QTRY_VERIFY_WITH_TIMEOUT(m_window.access().ringing().contains(line), TestWaits::kEventMs);
    if (besideACall)
        m_window.env->boxes.answer(QMessageBox::Yes);
    m_window.access().ringing().value(line)->answerCall();
    const wdgActiveLine *shown = m_window.access().activeLines().value(line);
    QVERIFY(shown);
    QTRY_COMPARE_WITH_TIMEOUT(shown->getCallStatus(), 1, TestWaits::kEventMs);
    QTRY_VERIFY_WITH_TIMEOUT(engine->isLineActive(int(line)), TestWaits::kEventMs);
    QTRY_COMPARE_WITH_TIMEOUT(engine->micLine(), int(line), TestWaits::kEventMs);
    // Nothing ends it on its own: SIPp is still in the call.
    QTest::qWait(1000);
    QVERIFY2(next->isRunning(), qPrintable(next->output().left(3000)));
    QVERIFY(engine->isLineActive(int(line)));
    QCOMPARE(m_window.access().activeLines().value(line), shown);
    m_window.gui->hangupCall(line);
    QVERIFY2(next->waitPassed(), qPrintable(next->output().left(3000)));
    if (besideACall) {
        m_window.gui->hangupCall(qulonglong(first));
        QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
                 qPrintable(m_window.bed->diagnostics()));
    }
}

// A line still shown for a call that has ended (its end never reached the
// window): the engine gives the next call that line, which is shown and
// answered, not left ringing unseen.
void TestSoftphoneWindowPeers::lineStillShownDoesNotHideTheNextCall()
{
    ZPEngine *engine = m_window.access().engine();
    const qulonglong line = qulonglong(10 - engine->getNumberOfFreeLines());
    QCOMPARE(line, qulonglong(0));
    QVERIFY(m_window.gui->openActiveLine(QStringLiteral("300"), line, QString(), 1));
    const qlonglong ringing = m_window.callFromBaresip();
    QVERIFY2(ringing == qlonglong(line), qPrintable(m_window.reason()));
    QVERIFY(!m_window.access().activeLines().contains(line));
    QVERIFY2(m_window.answer(line), qPrintable(m_window.reason()));
    m_window.gui->hangupCall(line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The final status of a call reaches the window after its line is free
// again, and may come while the next call rings on that line: it ends
// nothing of that call.
void TestSoftphoneWindowPeers::errorOfAnEndedCallLeavesTheNextCallOnItsLineRinging()
{
    const qlonglong line = m_window.callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(m_window.reason()));
    ZPEngine *engine = m_window.access().engine();
    emit engine->sigSipErrorReceived(int(line), 486, QByteArray("Busy Here"));
    QTest::qWait(500);
    QVERIFY(m_window.access().ringing().contains(qulonglong(line)));
    QCOMPARE(m_window.bed->control()->eventCount(QStringLiteral("CALL_CLOSED")), 0);
    QVERIFY2(m_window.answer(qulonglong(line)), qPrintable(m_window.reason()));
    m_window.gui->hangupCall(qulonglong(line));
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
}

// The window shows no SIP MESSAGE and places no call for a REFER it is
// sent: both are refused, not accepted (a MESSAGE answered 200 and never
// shown; a transfer reported done by a NOTIFY "200 OK" though no call was
// placed). Nothing shows in the window and the next call rings.
void TestSoftphoneWindowPeers::requestsTheWindowDoesNotCarryOutAreRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("status");
    QTest::newRow("MESSAGE") << "MESSAGE" << "405";
    QTest::newRow("REFER outside a dialog") << "REFER" << "405";
    // What the window does answer: its capabilities.
    QTest::newRow("OPTIONS") << "OPTIONS" << "200";
}

void TestSoftphoneWindowPeers::requestsTheWindowDoesNotCarryOutAreRefused()
{
    QFETCH(QString, method);
    QFETCH(QString, status);
    auto peer = sipp(QStringLiteral("uac_outside_dialog.xml"),
                     {{QStringLiteral("method"), method}, {QStringLiteral("status"), status}});
    QVERIFY(peer->start());
    QVERIFY2(peer->waitPassed(), qPrintable(peer->output().left(3000)));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().ringing().isEmpty());
    QCOMPARE(m_window.access().engine()->getNumberOfFreeLines(), 10);
    QVERIFY2(callIsShownAndAnswered(), qPrintable(m_reason));
}

// 1,000 OPTIONS a second for 3 s: every one is answered, a call rings in
// the window during the flood, and one after it is answered.
void TestSoftphoneWindowPeers::optionsFloodLeavesCallsRinging()
{
    const int requests = 3000;
    auto flood = sipp(QStringLiteral("uac_options_flood.xml"), {},
                      {QStringLiteral("-r"), QStringLiteral("1000"), QStringLiteral("-m"), QString::number(requests),
                       QStringLiteral("-l"), QString::number(requests)});
    QVERIFY(flood->start());
    const qlonglong line = m_window.callFromBaresip();
    QVERIFY2(line >= 0, qPrintable(m_window.reason()));
    m_window.access().ringing().value(qulonglong(line))->refuseCall();
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY2(flood->waitPassed(60000), qPrintable(flood->output().left(3000)));
    QVERIFY2(m_window.settle(), qPrintable(m_window.reason()));
    QVERIFY2(callIsShownAndAnswered(), qPrintable(m_reason));
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowPeers)

#include "tst_softphonewindow_peers.moc"
