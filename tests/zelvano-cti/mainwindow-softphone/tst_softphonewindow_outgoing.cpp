// Calls placed from the window's number field in softphone mode against the
// real engine: baresip answers one through kamailio and the CTI server's
// notices name it; SIPp (user 300 behind kamailio) refuses others with SIP
// errors, which the line shows with their tones, or answers a call and then
// accepts or refuses a blind transfer of it.
#include "softphonewindow.h"

#include <QPointer>
#include <QSignalSpy>

using namespace CtiNotices;
using namespace SoftphoneTestBed;

class TestSoftphoneWindowOutgoing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void callFromTheNumberField();
    void sipErrors_data();
    void sipErrors();
    void answerWithMediaNeverOfferedIsTold();
    void refusedBlindTransferIsTold_data();
    void refusedBlindTransferIsTold();
    void sessionRefreshShowsNothing();
    void refusedHoldLeavesTheConversation_data();
    void refusedHoldLeavesTheConversation();
    void holdAnsweredAsNoHoldIsEndedWithEnd();
    void callEndedUnderTheNewCallQuestion_data();
    void callEndedUnderTheNewCallQuestion();
    void lineShowingARefusalAsksNothing();

private:
    void dial(const QString &number);
    // Starts SIPp (user 300 behind kamailio) and dials 300 once it listens;
    // true once the window shows the call's one line, whose key is given.
    bool callSipp(SipPeers::Sipp &callee, qulonglong &line);

    SoftphoneWindow m_window;
};

void TestSoftphoneWindowOutgoing::initTestCase()
{
    // A congestion tone long enough to be seen playing.
    QVERIFY(writeTones(5.0));
    QVERIFY2(m_window.startPeers(), qPrintable(m_window.reason()));
    const QByteArray actions = actionsGroup({
        {QStringLiteral("zcrm://answered/<callernum>?uid=<uid>"), 0, 1},
        {QStringLiteral("zcrm://finished/<callernum>?uid=<uid>"), 0, 2},
    });
    QVERIFY2(m_window.login("outboundActions=1\n", actions), qPrintable(m_window.reason()));
    QVERIFY2(m_window.waitRegistered(), qPrintable(m_window.reason()));
}

void TestSoftphoneWindowOutgoing::cleanupTestCase()
{
    m_window.gui.reset();
}

void TestSoftphoneWindowOutgoing::cleanup()
{
    QVERIFY2(m_window.settle(), qPrintable(m_window.reason()));
    // The congestion tone plays its file to the end after its line closed.
    m_window.access().engine()->stopCongestionTone();
}

// The number typed into the field and the call button pressed.
void TestSoftphoneWindowOutgoing::dial(const QString &number)
{
    auto *field = m_window.access().widget<QLineEdit>("edtCallerNumber");
    field->clear();
    QTest::keyClicks(field, number);
    QTest::mouseClick(m_window.access().widget<QPushButton>("btnStartAudioCall"), Qt::LeftButton);
}

bool TestSoftphoneWindowOutgoing::callSipp(SipPeers::Sipp &callee, qulonglong &line)
{
    if (!callee.start() || !callee.waitListening())
        return false;
    dial(QStringLiteral("300"));
    if (m_window.access().activeLines().size() != 1)
        return false;
    line = m_window.access().activeLines().firstKey();
    return true;
}

void TestSoftphoneWindowOutgoing::callFromTheNumberField()
{
    QVERIFY2(m_window.bed->startBaresip(true, QStringLiteral("auto")), qPrintable(m_window.bed->reason()));
    UrlCatcher catcher(QStringLiteral("zcrm"));
    dial(QStringLiteral("200"));
    QCOMPARE(m_window.access().activeLines().size(), 1);
    const qulonglong line = m_window.access().activeLines().firstKey();
    QCOMPARE(m_window.access().activeLineId(), line);
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_ESTABLISHED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QTRY_COMPARE(m_window.access().activeLines().value(line)->getCallStatus(), 1);
    QVERIFY(m_window.access().widget<QLineEdit>("edtCallerNumber")->text().isEmpty());
    QCOMPARE(m_window.access().activeLines().value(line)->getSpeakerName(), QStringLiteral("200"));

    // The server names the call the own extension placed.
    m_window.send(answered(QStringLiteral("SIP/201-00000040"), QStringLiteral("SIP/200-00000041"),
                           QStringLiteral("90.1"), QStringLiteral("200")));
    QTRY_COMPARE(m_window.access().records(),
                 QStringList{QStringLiteral("%1 dir 1 num 200 local SIP/201-00000040 remote SIP/200-00000041 uid 90.1 "
                                            "queue ")
                                 .arg(line)});
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls), QStringList{QStringLiteral("zcrm://answered/200?uid=90.1")});

    QVERIFY(m_window.bed->control()->command(QStringLiteral("hangup")));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(m_window.access().records().isEmpty());
    m_window.access().waitForActions();
    QCOMPARE(urlTexts(catcher.urls),
             (QStringList{QStringLiteral("zcrm://answered/200?uid=90.1"), QStringLiteral("zcrm://finished/200?uid=90.1")}));
}

void TestSoftphoneWindowOutgoing::sipErrors_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tone");
    QTest::newRow("busy") << "486" << "Occupato (486)" << "busyTone.wav";
    QTest::newRow("not found") << "404" << "Numero non trovato (404)" << "congestionTone.wav";
    QTest::newRow("temporarily unavailable") << "480" << "Temp. non disponibile (480)" << "congestionTone.wav";
    QTest::newRow("any other") << "603" << "Codice errore (603)" << "";
}

// The window calls 300; SIPp rings and refuses with the row's status. The
// line shows the error with its tone until the display time is over.
void TestSoftphoneWindowOutgoing::sipErrors()
{
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(QString, tone);

    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_ring_refuse.xml"), QLatin1String(kSippIp), 5090);
    callee.setValue(QStringLiteral("status"), status);
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTRY_COMPARE(active->getCallStatus(), -1);
    QCOMPARE(active->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(), text);
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(!engine->isRemoteRingingPlaying());
    QCOMPARE(engine->isBusyTonePlaying(), tone == QLatin1String("busyTone.wav"));
    QCOMPARE(engine->isCongestionTonePlaying(), tone == QLatin1String("congestionTone.wav"));
    if (!tone.isEmpty())
        QVERIFY(m_window.tonePlays(tone, engine->speakerDeviceId()));
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));

    // The display time over, the line closes and its tone ends.
    QVERIFY(QMetaObject::invokeMethod(active, "onErrorDisplayTimerTimeout"));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QVERIFY(!engine->isBusyTonePlaying());
}

// The window calls 300; SIPp answers with G.729 alone, which the engine
// never offered. The engine ends the call (SIPp wants its ACK and a BYE) and
// the line tells why until the display time is over; nothing of the call is
// left.
void TestSoftphoneWindowOutgoing::answerWithMediaNeverOfferedIsTold()
{
    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_answer_media.xml"), QLatin1String(kSippIp), 5090);
    callee.setValue(QStringLiteral("media"), QStringLiteral("m=audio [media_port] RTP/AVP 18\na=rtpmap:18 G729/8000"));
    ZPEngine *engine = m_window.access().engine();
    QSignalSpy ended(engine, &ZPEngine::sigCallTerminated);
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    QPointer<wdgActiveLine> active = m_window.access().activeLines().value(line);
    QVERIFY2(callee.waitPassed(30000), qPrintable(callee.output()));
    // The call's end, reported after the reason, leaves the reason shown.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
    QVERIFY2(active, "the line closed without telling why");
    QCOMPARE(m_window.access().activeLines().value(line), active.data());
    QCOMPARE(active->getCallStatus(), -1);
    QCOMPARE(active->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(),
             QStringLiteral("Audio incompatibile (488)"));
    QTRY_COMPARE_WITH_TIMEOUT(engine->getNumberOfFreeLines(), 10, 30000);

    QVERIFY(QMetaObject::invokeMethod(active, "onErrorDisplayTimerTimeout"));
    QVERIFY(m_window.access().activeLines().isEmpty());
}

void TestSoftphoneWindowOutgoing::refusedBlindTransferIsTold_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("told");
    QTest::newRow("accepted") << "202 Accepted" << "";
    QTest::newRow("declined") << "603 Declined"
                              << "Il trasferimento a 202 non è riuscito: Codice errore (603).\n"
                                 "Il chiamante è rimasto in attesa.";
    QTest::newRow("target busy") << "486 Busy Here"
                                 << "Il trasferimento a 202 non è riuscito: Occupato (486).\n"
                                    "Il chiamante è rimasto in attesa.";
}

// A call to 300 (SIPp) is handed over by the line's blind-transfer button and
// the number 202: the line waits, held, for the far end's answer to the
// transfer. An accepted transfer ends the call and says nothing. A refused
// one leaves the caller on hold, with the held line to take the call back,
// and the user is told so; taken back, the call goes on.
void TestSoftphoneWindowOutgoing::refusedBlindTransferIsTold()
{
    QFETCH(QString, answer);
    QFETCH(QString, told);

    SipPeers::Sipp callee(m_window.bed->dir(),
                          told.isEmpty() ? QStringLiteral("uas_hold_refer.xml") : QStringLiteral("uas_hold_refer_resume.xml"),
                          QLatin1String(kSippIp), 5090);
    callee.setValue(QStringLiteral("answer"), answer);
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTRY_COMPARE(active->getCallStatus(), 1);

    ZPEngine *engine = m_window.access().engine();
    QSignalSpy held(engine, &ZPEngine::sigOnHoldOk);
    QTest::mouseClick(active->findChild<QPushButton *>(QStringLiteral("btnUnattendTransfer")), Qt::LeftButton);
    QVERIFY2(held.wait(TestWaits::kEventMs), qPrintable(callee.output()));
    m_window.env->boxes.clear();
    dial(QStringLiteral("202"));
    // The transfer is on its way: the line says so and waits for the answer.
    QCOMPARE(m_window.access().activeLines().value(line), active);
    QCOMPARE(active->getCallStatus(), 2);
    QCOMPARE(active->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(),
             QStringLiteral("Trasferimento a 202 in corso"));

    const QList<ZMessageBoxes::Request> &asked = m_window.env->boxes.asked();
    if (told.isEmpty()) {
        QTRY_VERIFY(m_window.access().activeLines().isEmpty());
        QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
        QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
        QCoreApplication::sendPostedEvents();
        QVERIFY(asked.isEmpty());
        return;
    }

    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).icon, QMessageBox::Warning);
    QCOMPARE(asked.at(0).text, told);
    // The caller waits on hold, on a held line with its resume control.
    QCOMPARE(engine->getNumberOfFreeLines(), 9);
    QVERIFY(!engine->isLineActive(int(line)));
    QCOMPARE(m_window.access().activeLines().value(line), active);
    QVERIFY(m_window.access().held().contains(line));
    QVERIFY(!active->isVisible());

    held.clear();
    m_window.access().held().value(line)->holdCall();
    QTRY_VERIFY(!m_window.access().held().contains(line));
    QCOMPARE(active->getCallStatus(), 1);
    QCOMPARE(m_window.access().activeLineId(), line);
    QVERIFY(engine->isLineActive(int(line)));
    QTest::mouseClick(active->findChild<QPushButton *>(QStringLiteral("btnHangup")), Qt::LeftButton);
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(asked.size(), 1);
}

// The PBX asks for session timers in its 200 ("Session-Expires: 90;
// refresher=uac"), as most do: about 45 s on the engine refreshes the
// session and the PBX sends its own refresh (SIPp checks both), then hangs
// up. The user sees nothing of the refreshes: no box about a hold, the call
// in conversation until the PBX ends it.
void TestSoftphoneWindowOutgoing::sessionRefreshShowsNothing()
{
    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_session_timer.xml"), QLatin1String(kSippIp), 5090);
    callee.setValue(QStringLiteral("held"), QString());
    callee.setValue(QStringLiteral("ending"),
                    QStringLiteral("  <send retrans=\"500\"><![CDATA[\nBYE [next_url] SIP/2.0\n"
                                   "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]\n[routes]\n"
                                   "From: [$engineto];tag=[pid]SIPpTag01[call_number]\nTo: [$enginefrom]\n"
                                   "Call-ID: [call_id]\nCSeq: 2 BYE\nMax-Forwards: 70\nContent-Length: 0\n\n]]></send>\n"
                                   "  <recv response=\"200\"/>\n"));
    callee.setValue(QStringLiteral("refresh_direction"), QStringLiteral("sendrecv"));
    callee.setValue(QStringLiteral("media_port"), QStringLiteral("6000"));
    callee.setArguments({QStringLiteral("-timeout"), QStringLiteral("600")});
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    QTRY_COMPARE(m_window.access().activeLines().value(line)->getCallStatus(), 1);

    // The line stays in conversation, never held, until the PBX ends the
    // call after the refreshes.
    bool heldMeanwhile = false;
    const bool ended = QTest::qWaitFor(
        [&] {
            heldMeanwhile = heldMeanwhile || !m_window.access().held().isEmpty();
            return m_window.access().activeLines().isEmpty();
        },
        45000 + TestWaits::kEventMs);
    QVERIFY2(ended && callee.waitPassed(), qPrintable(callee.output()));
    for (const ZMessageBoxes::Request &box : m_window.env->boxes.asked())
        QVERIFY2(!box.text.contains(QLatin1String("onhold")), qPrintable(box.title + QLatin1Char('\n') + box.text));
    QVERIFY(!heldMeanwhile);
    QVERIFY(!callee.receivedAnswer(QStringLiteral("200"), QStringLiteral("1 UPDATE")).isEmpty());
}

void TestSoftphoneWindowOutgoing::refusedHoldLeavesTheConversation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("callKept");
    QTest::newRow("request pending") << "491 Request Pending" << true;
    QTest::newRow("not acceptable") << "488 Not Acceptable Here" << true;
    QTest::newRow("forbidden") << "403 Forbidden" << true;
    QTest::newRow("declined") << "603 Declined" << true;
    // Answers after which the stack ends the call itself.
    QTest::newRow("server error") << "500 Server Internal Error" << false;
    QTest::newRow("no such call") << "481 Call/Transaction Does Not Exist" << false;
    QTest::newRow("not found") << "404 Not Found" << false;
}

// The far end (SIPp) refuses the hold of a call in conversation. Where the
// call goes on, it goes on as it was: the user is told the hold failed, the
// line stays in conversation on the screen and in the engine, and the sound
// flows both ways again (the hold button had paused it); the call then ends
// with End. Where the refusal ends the call, the line simply goes, with no
// box about a hold.
void TestSoftphoneWindowOutgoing::refusedHoldLeavesTheConversation()
{
    QFETCH(QString, answer);
    QFETCH(bool, callKept);

    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_hold_refused.xml"), QLatin1String(kSippIp), 5090);
    callee.setValue(QStringLiteral("answer"), answer);
    m_window.env->boxes.clear();
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTRY_COMPARE(active->getCallStatus(), 1);
    ZPEngine *engine = m_window.access().engine();
    QTRY_VERIFY(engine->isLineActive(int(line)));
    QSignalSpy failures(engine, &ZPEngine::sigOnHoldFailed);

    QTest::mouseClick(active->findChild<QPushButton *>(QStringLiteral("btnHold")), Qt::LeftButton);
    const QList<ZMessageBoxes::Request> &asked = m_window.env->boxes.asked();
    if (!callKept) {
        // The stack ends the call: with a BYE, or without one where the
        // answer says the dialog is gone.
        QTRY_VERIFY(m_window.access().activeLines().isEmpty());
        QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(failures.count(), 0);
        QVERIFY(asked.isEmpty());
        return;
    }
    QVERIFY2(QTest::qWaitFor([&] { return !asked.isEmpty(); }, TestWaits::kEventMs), qPrintable(callee.output()));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).text.contains(QLatin1String("onhold")), qPrintable(asked.at(0).text));
    QVERIFY(m_window.access().held().isEmpty());
    QCOMPARE(m_window.access().activeLines().value(line), active);
    QCOMPARE(m_window.access().activeLineId(), line);
    QCOMPARE(active->getCallStatus(), 1);
    QCOMPARE(engine->engine()->getLineOnHoldStatus(int(line)), int(FULL_DUPLEX));
    QCOMPARE(engine->engine()->isIncomingAudioLinePaused(int(line)), 0);
    QCOMPARE(engine->engine()->isOutgoingAudioLinePaused(int(line)), 0);

    QTest::mouseClick(active->findChild<QPushButton *>(QStringLiteral("btnHangup")), Qt::LeftButton);
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QTRY_VERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(asked.size(), 1);
}

// In a call to 300 (SIPp) the user dials a number nobody has: "Nuova
// chiamata" holds the call, and SIPp answers the hold with sendrecv, as if
// no hold had been asked for (the "onhold" box). The new call is refused
// (404) and its line closes. The call to 300 is the one shown in
// conversation, and End (no line chosen) ends it. (End did nothing: the
// line read "Ch. in corso", and End's line had gone with the refused call.)
void TestSoftphoneWindowOutgoing::holdAnsweredAsNoHoldIsEndedWithEnd()
{
    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_hold_answered_sendrecv.xml"),
                          QLatin1String(kSippIp), 5090);
    m_window.env->boxes.clear();
    qulonglong line = 0;
    QVERIFY2(callSipp(callee, line), qPrintable(callee.output()));
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTRY_COMPARE_WITH_TIMEOUT(active->getCallStatus(), 1, TestWaits::kEventMs);
    ZPEngine *engine = m_window.access().engine();
    QTRY_VERIFY_WITH_TIMEOUT(engine->isLineActive(int(line)), TestWaits::kEventMs);
    QSignalSpy failed(engine, &ZPEngine::sigOnHoldFailed);

    m_window.env->boxes.answer(QMessageBox::Yes);
    dial(QStringLiteral("999"));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, TestWaits::kEventMs);
    QCOMPARE(m_window.access().activeLines().size(), 2);
    wdgActiveLine *refused = nullptr;
    for (wdgActiveLine *shown : m_window.access().activeLines()) {
        if (shown != active)
            refused = shown;
    }
    QVERIFY(refused);
    QTRY_COMPARE_WITH_TIMEOUT(refused->getCallStatus(), -1, TestWaits::kEventMs);
    QVERIFY(QMetaObject::invokeMethod(refused, "onErrorDisplayTimerTimeout"));
    QCOMPARE(m_window.access().activeLines().keys(), QList<qulonglong>{line});
    QVERIFY(m_window.access().held().isEmpty());
    QCOMPARE(active->getCallStatus(), 1);
    QCOMPARE(active->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(), QStringLiteral("Ch. in corso"));

    m_window.gui->hangupActiveCall();
    QVERIFY(!m_window.access().activeLines().contains(line) || active->getCallStatus() != 1);
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.access().activeLines().isEmpty(), TestWaits::kEventMs);
    QTRY_COMPARE_WITH_TIMEOUT(engine->getNumberOfFreeLines(), 10, TestWaits::kEventMs);
}

void TestSoftphoneWindowOutgoing::callEndedUnderTheNewCallQuestion_data()
{
    QTest::addColumn<bool>("fromTheHeadset");
    QTest::addColumn<bool>("yes");
    QTest::newRow("far end hangs up, Yes") << false << true;
    QTest::newRow("far end hangs up, No") << false << false;
    QTest::newRow("hung up from the headset, Yes") << true << true;
}

// In a call to 200 (baresip), 300 is dialled: "Nuova chiamata" asks whether
// to hold the call. The call ends while the question is open, its line
// closes and its widget is deleted; then the user answers. Yes places the
// new call with nothing left to hold; No places nothing. (Yes held the
// deleted line: SIGSEGV.)
void TestSoftphoneWindowOutgoing::callEndedUnderTheNewCallQuestion()
{
    QFETCH(bool, fromTheHeadset);
    QFETCH(bool, yes);
    QVERIFY2(m_window.bed->startBaresip(true, QStringLiteral("auto")), qPrintable(m_window.bed->reason()));
    dial(QStringLiteral("200"));
    QCOMPARE(m_window.access().activeLines().size(), 1);
    const qulonglong first = m_window.access().activeLines().firstKey();
    QTRY_COMPARE(m_window.access().activeLines().value(first)->getCallStatus(), 1);
    ZPEngine *engine = m_window.access().engine();
    QTRY_VERIFY(engine->isLineActive(int(first)));

    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    if (yes) {
        QVERIFY(callee.start());
        QVERIFY(callee.waitListening());
    }
    m_window.env->boxes.clear();
    QPointer<wdgActiveLine> asked = m_window.access().activeLines().value(first);
    bool gone = false;
    m_window.env->boxes.whileAsked([&] {
        if (fromTheHeadset)
            emit engine->sigPlantronicsHangupRequest(first);
        else
            m_window.bed->control()->command(QStringLiteral("hangup"));
        gone = QTest::qWaitFor([&] { return asked.isNull(); }, TestWaits::kEventMs);
    });
    m_window.env->boxes.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    dial(QStringLiteral("300"));
    QVERIFY(gone);
    QCOMPARE(m_window.env->boxes.asked().size(), 1);
    QCOMPARE(m_window.env->boxes.asked().at(0).title, QStringLiteral("ZelvanoCTI - Nuova chiamata"));
    QVERIFY2(!m_window.bed->control()->waitEvent(QStringLiteral("CALL_CLOSED")).isEmpty(),
             qPrintable(m_window.bed->diagnostics()));
    QVERIFY(m_window.access().held().isEmpty());
    QVERIFY(m_window.access().heldOrder().isEmpty());
    if (!yes) {
        QVERIFY(m_window.access().activeLines().isEmpty());
        QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);
        return;
    }

    // The new call goes ahead on a line of its own.
    QCOMPARE(m_window.access().activeLines().size(), 1);
    const qulonglong second = m_window.access().activeLines().firstKey();
    wdgActiveLine *active = m_window.access().activeLines().value(second);
    QCOMPARE(active->getSpeakerName(), QStringLiteral("300"));
    QTRY_COMPARE(active->getCallStatus(), 1);
    QCOMPARE(m_window.access().activeLineId(), second);
    QTRY_VERIFY(engine->isLineActive(int(second)));
    m_window.gui->hangupCall(second);
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QVERIFY(m_window.access().activeLines().isEmpty());
}

// 300 (SIPp) answers busy: the line shows "Occupato (486)" with the busy
// tone until it closes. Nobody is on a call: 300, dialled again meanwhile,
// is called at once, with no question about holding the refused line. The
// engine gives the new call the refused call's line, whose refusal gives
// way to it with its busy tone. (The question was asked; its Yes, once the
// refused line had closed, held a deleted line. Without the question, the
// new call stayed hidden behind the refusal, which closed it from the
// window when its time was over.)
void TestSoftphoneWindowOutgoing::lineShowingARefusalAsksNothing()
{
    SipPeers::Sipp busy(m_window.bed->dir(), QStringLiteral("uas_ring_refuse.xml"), QLatin1String(kSippIp), 5090);
    busy.setValue(QStringLiteral("status"), QStringLiteral("486"));
    qulonglong refused = 0;
    QVERIFY2(callSipp(busy, refused), qPrintable(busy.output()));
    QPointer<wdgActiveLine> shown = m_window.access().activeLines().value(refused);
    QTRY_COMPARE(shown->getCallStatus(), -1);
    QCOMPARE(shown->findChild<QLabel *>(QStringLiteral("lblCallStatus"))->text(), QStringLiteral("Occupato (486)"));
    ZPEngine *engine = m_window.access().engine();
    QVERIFY(engine->isBusyTonePlaying());
    QVERIFY2(busy.waitPassed(), qPrintable(busy.output()));
    QTRY_COMPARE(engine->getNumberOfFreeLines(), 10);

    SipPeers::Sipp callee(m_window.bed->dir(), QStringLiteral("uas_answer.xml"), QLatin1String(kSippIp), 5090);
    QVERIFY(callee.start());
    QVERIFY(callee.waitListening());
    m_window.env->boxes.clear();
    dial(QStringLiteral("300"));
    QCOMPARE(m_window.env->boxes.asked().size(), 0);
    // The new call takes the refused call's line when the engine gives it
    // that line again, or a line of its own while the refusal's reports are
    // still on their way to the window; either way the refusal's line goes
    // and the new call is the one line left.
    QTRY_VERIFY(shown.isNull());
    QTRY_COMPARE(m_window.access().activeLines().size(), 1);
    const qulonglong line = m_window.access().activeLines().firstKey();
    wdgActiveLine *active = m_window.access().activeLines().value(line);
    QTRY_VERIFY(!engine->isBusyTonePlaying());
    QCOMPARE(active->getSpeakerName(), QStringLiteral("300"));
    QTRY_COMPARE(active->getCallStatus(), 1);
    QCOMPARE(m_window.access().activeLineId(), line);
    QTRY_VERIFY(engine->isLineActive(int(line)));
    m_window.gui->hangupCall(line);
    QVERIFY2(callee.waitPassed(), qPrintable(callee.output()));
    QVERIFY(m_window.access().activeLines().isEmpty());
    QCOMPARE(m_window.env->boxes.asked().size(), 0);
}

SOFTPHONE_WINDOW_TEST_MAIN(TestSoftphoneWindowOutgoing)
#include "tst_softphonewindow_outgoing.moc"
