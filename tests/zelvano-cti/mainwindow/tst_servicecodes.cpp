/*
 * Checks how the CTI window stores the service codes the PBX sends, and what it dials with them.
 * Typically a test feeds a logged-in window a server message, waits until an accessor shows that
 * it was handled, then presses a button or calls a slot and compares what went out. In CTI-only
 * mode (0) that is read from the commands the test server received, in desk-phone mode (1) from
 * the calls a RecordingPhoneApi noted. The lookup tables share one window, while tests that change
 * mode, phone or settings open their own. Notices, tooltips, title, tray text and the clipboard
 * are covered as well.
 */
#include "callstestfixture.h"

#include "zpguitestaccess.h"

#include "devices/phoneapi.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Seventeen tags, each with a value, so the tests wait for a map of 17 entries; the park slots 701
// and 720 count among them. Some codes begin alike (*8 and *88, *0 and *00), which a search by
// prefix has to cope with.
const QString AllCodes = QStringLiteral(
    "<echo>*43</echo><voicemail>*97</voicemail><conference>*88</conference><parkcode>#8</parkcode>"
    "<directPickUp>*8</directPickUp><electLock>*51</electLock><unfwdSet>*72</unfwdSet><speedDial>*0</speedDial>"
    "<speedDialPers>*00</speedDialPers><superDirectPickup>**8</superDirectPickup><superGroupPickup>*9</superGroupPickup>"
    "<spy>*55</spy><dualRingToggle>*21</dualRingToggle><parkFirstSlot>701</parkFirstSlot>"
    "<parkLastSlot>720</parkLastSlot><electUnLock>*52</electUnLock><unfwdUnSet>*73</unfwdUnSet>");

// The tags keep their order inside the envelope. prefixStrip relies on that when it puts a tag of
// its own in front of the row's codes.
QString servicesMessage(const QString &codes)
{
    return QStringLiteral("<ZServices>") + codes + QStringLiteral("</ZServices>");
}

// The desk phone's control interface, recording what the window asks of it.
class RecordingPhoneApi : public PhoneApi
{
public:
    RecordingPhoneApi()
        : PhoneApi(QStringLiteral("201"), QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QString(),
                   QString(), QStringLiteral("127.0.0.1"), QString())
    {
    }
    // One entry per recorded request, in the order made, such as "call *8203" or "key DND". The
    // tests compare the whole list, so one call too many fails as surely as a missing one.
    QStringList calls;
    void makeCall(const QString &number) override { calls << QStringLiteral("call ") + number; }
    void sendDtmfCode(const QString &digits, qulonglong lineId) override
    {
        calls << QStringLiteral("dtmf %1 %2").arg(digits).arg(lineId);
    }
    void sendKey(const QString &key) override { calls << QStringLiteral("key ") + key; }
    // This override and the other empty ones leave no trace in calls. An empty list therefore says
    // nothing about holds, transfers, parking or hang-ups.
    void retrieveCall(qulonglong) override {}
    void putCallOnHold(qulonglong) override {}
    void setCallForward(const QString &, bool) override {}
    void answerCall(qulonglong) override {}
    void hangupCall(qulonglong) override {}
    void redirectCall(const QString &, qulonglong) override {}
    void parkCall(qulonglong) override {}
    // The same id for whatever caller is asked about, so no test here can tell lines apart by it.
    qulonglong getLineIdFromCaller(const QString &) override { return 99999999; }
    void resetActionUrlParameters() override {}
    void attendedTransfer(const QString &, qulonglong) override {}
    // A firmware requirement counts as met whatever version is asked for, so a version check does
    // not hold back a request in these tests.
    bool isFirmwareAtLeast(const QString &) const override { return true; }
    void forgetCall(qulonglong) override {}

protected:
    void onActionUrlArrived(const QString &) override {}
    void handleApiResponse(QNetworkReply *) override {}
};

} // namespace

class TestServiceCodes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, ahead of the first test function, so it is in force for the shared
    // window as well as for the windows the tests open themselves.
    void initTestCase() { GuiTestEnv::trustTestServer(); }

    void codesFromTheServer();
    void missingTagsAreStoredEmpty();
    void serviceCodeTest_data();
    void serviceCodeTest();
    void prefixStrip_data();
    void prefixStrip();
    void masking_data();
    void masking();
    void ctiOnlyFeaturesSendTheirCommand_data();
    void ctiOnlyFeaturesSendTheirCommand();
    void pickupDialsItsCode_data();
    void pickupDialsItsCode();
    void conferenceOfferedWithItsCode_data();
    void conferenceOfferedWithItsCode();
    void forwardThroughTheDeskPhone_data();
    void forwardThroughTheDeskPhone();
    void serviceNotices_data();
    void serviceNotices();
    void dualRingDialsTheNumberItShows_data();
    void dualRingDialsTheNumberItShows();
    void doNotDisturbOnAndOff();
    void voicemailCount_data();
    void voicemailCount();
    void clipboardNumberOpensOneBalloonPerNumber();
    void clipboardIgnoresTextAndExtensions_data();
    void clipboardIgnoresTextAndExtensions();
    void traySuffixesAppearOnce();
    // Ends the shared session while the test run is still going, instead of leaving it to the
    // destructor of the test object.
    void cleanupTestCase() { m_shared.reset(); }

private:
    // One logged-in window shared by the rows of the lookup tables, which
    // change nothing but the codes they send.
    LoggedInWindow *shared()
    {
        // Built at the first call, so a run limited to tests that don't use it never logs it in. A
        // failed start drops the window again: the caller gets null, which it must check, and the
        // next call makes a new attempt.
        if (!m_shared) {
            m_shared = std::make_unique<LoggedInWindow>();
            if (!m_shared->start(0))
                m_shared.reset();
        }
        // Ownership stays with m_shared. The pointer is good until cleanupTestCase.
        return m_shared.get();
    }
    std::unique_ptr<LoggedInWindow> m_shared;
    // Counts the marker slots handed out by prefixStrip. It is a member because Qt Test runs the
    // rows of a table on the same object, so the count goes on from row to row and no marker comes
    // twice.
    int m_marker = 0;
};

void TestServiceCodes::codesFromTheServer()
{
    // A window of its own: on the shared one an earlier row may already have brought the map to 17
    // entries, and the wait below would prove nothing.
    LoggedInWindow w;
    QVERIFY(w.start(0));
    w.send(servicesMessage(AllCodes));
    QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    const QMap<int, QString> codes = w.access().serviceCodes();
    // Spot checks that tie a key to its tag: 2 is voicemail, 9 unfwdSet, 91 unfwdUnSet and 13
    // superDirectPickup.
    QCOMPARE(codes.value(2), QStringLiteral("*97"));
    QCOMPARE(codes.value(9), QStringLiteral("*72"));
    QCOMPARE(codes.value(91), QStringLiteral("*73"));
    QCOMPARE(codes.value(13), QStringLiteral("**8"));
    // QMap returns its keys in ascending order, so the list compares as written whatever the order
    // of the tags. The keys have gaps: a key is not the position of its tag in the message.
    QCOMPARE(codes.keys(), (QList<int>{1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 61, 62, 81, 91}));
    // The slots are kept as numbers too, besides their text in the map.
    QCOMPARE(w.access().parkFirst(), 701);
    QCOMPARE(w.access().parkLast(), 720);
}

void TestServiceCodes::missingTagsAreStoredEmpty()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    w.send(servicesMessage(AllCodes));
    // The full list must be in place first. Otherwise the empty values checked later could be ones
    // that had never been filled.
    QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    w.send(servicesMessage(QStringLiteral("<conference>*89</conference><parkFirstSlot>x</parkFirstSlot>")));
    // The size is 17 before and after the second list, so it cannot tell when that list has
    // arrived. The conference code going from *88 to *89 can.
    QTRY_COMPARE(w.access().serviceCodes().value(3), QStringLiteral("*89"));
    const QMap<int, QString> codes = w.access().serviceCodes();
    // A new list replaces the old one as a whole. The fifteen tags it leaves out keep their keys
    // but lose their text: voicemail, *97 a moment ago, is now empty.
    QCOMPARE(codes.size(), 17);
    QCOMPARE(codes.value(2), QString());
    QCOMPARE(codes.value(9), QString());
    // The slot text x is not a number and gives 0; the 701 of the first list does not linger.
    QCOMPARE(w.access().parkFirst(), 0);
    // Without a voicemail code the own extension itself reads as one.
    QVERIFY(w.gui->isZServiceCode(QStringLiteral("201")));
}

void TestServiceCodes::serviceCodeTest_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("code");

    QTest::newRow("echo") << "*43" << true;
    // The voicemail code counts only together with the own extension: *97 and 201 make *97201,
    // while *97 alone is no service code.
    QTest::newRow("voicemail with own extension") << "*97201" << true;
    QTest::newRow("bare voicemail code") << "*97" << false;
    QTest::newRow("forward off") << "*73" << true;
    // The slots sit in the map as text among the codes, so the bare 701 matches although it has no
    // star or hash.
    QTest::newRow("park slot text") << "701" << true;
    QTest::newRow("outside number") << "3331234567" << false;
    QTest::newRow("empty") << "" << false;
}

void TestServiceCodes::serviceCodeTest()
{
    QFETCH(QString, number);
    QFETCH(bool, code);
    LoggedInWindow *w = shared();
    QVERIFY(w);
    w->send(servicesMessage(AllCodes));
    // The rows send the same list, so on the shared window this wait matters for the first of
    // them; for the later ones the codes are already there.
    QTRY_COMPARE(w->access().serviceCodes().value(1), QStringLiteral("*43"));
    QCOMPARE(w->gui->isZServiceCode(number), code);
}

void TestServiceCodes::prefixStrip_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stripped");

    // The number starts with *8 but not with *88, so the two characters of the pickup code go and
    // 203 is left.
    QTest::newRow("pickup code") << AllCodes << "*8203" << "203";
    // One code is taken off, once. The second *8 now stands in front and stays, so the result is
    // not stripped again.
    QTest::newRow("only the leading code") << AllCodes << "*8*8203" << "*8203";
    QTest::newRow("lowest key first") << AllCodes << "*43555" << "555";
    QTest::newRow("no code") << AllCodes << "3331234" << "3331234";
    // The tags left out are stored empty, the echo code at key 1 among them. The walk starts at
    // the lowest key, meets that empty text and stops before it reaches *8, so the number comes
    // back whole.
    QTest::newRow("empty code ends the walk") << "<directPickUp>*8</directPickUp>" << "*8203" << "*8203";
}

void TestServiceCodes::prefixStrip()
{
    QFETCH(QString, codes);
    QFETCH(QString, number);
    QFETCH(QString, stripped);
    LoggedInWindow *w = shared();
    QVERIFY(w);
    // A park slot of its own tells when this row's codes have arrived (the
    // first occurrence of a tag counts).
    const int marker = 9000 + ++m_marker;
    // Several rows send the same codes to the same window, so the codes cannot show whose list was
    // read last. The marker can: the first row sends 9001 and waits for 9001, the next one 9002,
    // and the 701 inside AllCodes comes second and is passed over.
    w->send(servicesMessage(QStringLiteral("<parkFirstSlot>%1</parkFirstSlot>").arg(marker) + codes));
    QTRY_COMPARE(w->access().parkFirst(), marker);
    QCOMPARE(w->access().stripServiceCodePrefix(number), stripped);
}

void TestServiceCodes::masking_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("masked");
    // The last three digits give way to XXX: seven of the ten remain, and of 201 nothing does. A
    // text shorter than three is not cut but gets XXX added, so 20 becomes 20XXX and the empty
    // number XXX.
    QTest::newRow("ten digits") << "3331234567" << "3331234XXX";
    QTest::newRow("three") << "201" << "XXX";
    QTest::newRow("two") << "20" << "20XXX";
    QTest::newRow("empty") << "" << "XXX";
}

void TestServiceCodes::masking()
{
    QFETCH(QString, number);
    QFETCH(QString, masked);
    QCOMPARE(ZPGui::maskNumber(number), masked);
}

void TestServiceCodes::ctiOnlyFeaturesSendTheirCommand_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QStringList>("commands");

    // %1 takes the dialled string and %2 the type. The voicemail row expects type 1, the
    // conference and dual-ring rows type 0.
    const QString c2c = QStringLiteral("<C2C><Exten>201</Exten><Number2Call>%1</Number2Call><Type>%2</Type></C2C>");
    QTest::newRow("voicemail") << AllCodes << "btnMail" << QStringList{c2c.arg("*97201").arg(1)};
    QTest::newRow("conference") << AllCodes << "btnConference" << QStringList{c2c.arg("*88").arg(0)};
    // The dialled string is the code *21 followed by the mobile number the test sets as "333
    // 123-4567", without its blank and dash.
    QTest::newRow("dual ring on") << AllCodes << "btnDualRingToggle" << QStringList{c2c.arg("*213331234567").arg(0)};
    // The dialog is accepted with 555 filled in and the code *72 is known, yet in CTI-only mode no
    // command is expected.
    QTest::newRow("forward on sends nothing") << AllCodes << "btnRedirect" << QStringList{};
    // Without its code a feature dials nothing: the own extension alone, or
    // an empty dial string, would be a call to oneself or a refusal.
    QTest::newRow("voicemail without code") << "" << "btnMail" << QStringList{};
    QTest::newRow("dual ring without code") << "" << "btnDualRingToggle" << QStringList{};
    QTest::newRow("conference without code") << "" << "btnConference" << QStringList{};
    // A blank is not an empty text, so a check for emptiness alone would let this code through and
    // dial it.
    QTest::newRow("conference with a blank code") << "<conference> </conference>" << "btnConference" << QStringList{};
}

void TestServiceCodes::ctiOnlyFeaturesSendTheirCommand()
{
    QFETCH(QString, codes);
    QFETCH(QString, feature);
    QFETCH(QStringList, commands);

    LoggedInWindow w;
    QVERIFY(w.start(0));
    w.send(servicesMessage(codes));
    // Holds for the rows without codes as well: tags left out are stored empty, so even an empty
    // list brings the map to 17 entries.
    QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    // The forward target and the mobile number differ on purpose. The dual-ring row can then show
    // which of the two was dialled: 555 would give *21555.
    w.access().forwardField()->setText(QStringLiteral("555"));
    w.access().setMobile(QStringLiteral("333 123-4567"));
    // The redirect button may open this dialog in an event loop of its own, which would hold up
    // the test until someone closes it. A timer of zero runs as soon as events are handled again,
    // inside that loop too, and accepts the dialog.
    QTimer::singleShot(0, w.access().forwardDialog(), [&w] { w.access().forwardDialog()->accept(); });
    // The login has sent commands already, so the row's own are counted from here.
    const int before = w.server->commands().size();
    auto *button = w.access().widget<QPushButton>(feature.toLatin1().constData());
    QVERIFY(button);
    // Emits the signal directly, which also works while the button is disabled. That matters for
    // the rows without a conference code: the handler itself has to refuse, not just the greyed
    // button.
    QMetaObject::invokeMethod(button, "clicked");
    if (!commands.isEmpty())
        QVERIFY(w.server->waitForCommands(before + commands.size()));
    // The wait above ends with the last expected command. This pause gives a surplus one time to
    // arrive, and for the rows that expect nothing it is the whole wait.
    QTest::qWait(50);
    QCOMPARE(w.commandsSince(before), commands);
}

void TestServiceCodes::pickupDialsItsCode_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("pickup") << AllCodes << QByteArray("m_actionPickUp") << QStringList{"call *8203"};
    // The invitation variant uses the superDirectPickup code: **8 and 203 make **8203.
    QTest::newRow("with invitation") << AllCodes << QByteArray("m_actionPickUpInvite") << QStringList{"call **8203"};
    // The bare extension would call the ringing phone instead of taking
    // its call.
    QTest::newRow("pickup without code") << "<superDirectPickup>**8</superDirectPickup>"
                                         << QByteArray("m_actionPickUp") << QStringList{};
    // Like the row before, this one supplies the code of the other pickup. Falling back on it
    // would show up as a call.
    QTest::newRow("with invitation, without code") << "<directPickUp>*8</directPickUp>"
                                                   << QByteArray("m_actionPickUpInvite") << QStringList{};
}

void TestServiceCodes::pickupDialsItsCode()
{
    QFETCH(QString, codes);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, calls);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    w.send(servicesMessage(codes));
    QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    RecordingPhoneApi phone;
    // From here the window's phone requests end up in phone.calls, and no device is needed.
    w.access().setPhoneApi(&phone, true);
    auto *pickup = qobject_cast<QAction *>(ZPGuiTestAccess(w.gui.get()).member(action.constData()));
    QVERIFY(pickup);
    // The extension to pick up is given nowhere else in this test: the handler has to take 203
    // from the action's text and put it behind the code.
    pickup->setText(QStringLiteral("Preleva: 203"));
    pickup->trigger();
    // No wait is needed, because trigger() runs directly connected slots before it returns.
    QCOMPARE(phone.calls, calls);
    // phone is declared after w and so is destroyed before it. The window has to let go of the
    // pointer first, or its own teardown would find a dead object.
    w.access().setPhoneApi(nullptr, false);
}

// The conference button is there to dial the PBX's conference code: it is
// offered once the PBX names one, and taken back when a later list of
// codes has none (an empty tag, as a PBX without the service sends it).
void TestServiceCodes::conferenceOfferedWithItsCode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("CTI only") << 0;
    QTest::newRow("desk phone") << 1;
}

void TestServiceCodes::conferenceOfferedWithItsCode()
{
    QFETCH(int, mode);
    LoggedInWindow w;
    QVERIFY(w.start(mode));
    auto *button = w.access().widget<QPushButton>("btnConference");
    QVERIFY(button);
    // Before a list of codes has come there is nothing to dial, so the button starts disabled, in
    // both modes.
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), QStringLiteral("Servizio Audioconferenza"));

    w.send(servicesMessage(AllCodes));
    QTRY_VERIFY(button->isEnabled());

    w.send(servicesMessage(QStringLiteral("<conference></conference><parkFirstSlot>9</parkFirstSlot>")));
    // Slot 9 differs from the 701 of the first list and tells that the second one was read. The
    // button must be off by then, without a further wait.
    QTRY_COMPARE(w.access().parkFirst(), 9);
    QVERIFY(!button->isEnabled());
}

void TestServiceCodes::forwardThroughTheDeskPhone_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("boxes");

    // The code *72 and the target are dialled as one number. An empty target is the one row that
    // asks for a message box; a missing code dials nothing and shows none.
    QTest::newRow("on") << AllCodes << true << "3331234567" << QStringList{"call *723331234567"} << 0;
    QTest::newRow("on, empty target") << AllCodes << true << "" << QStringList{} << 1;
    QTest::newRow("on, code missing") << "<unfwdUnSet>*73</unfwdUnSet>" << true << "3331234567" << QStringList{} << 0;
    QTest::newRow("on, code sent empty") << "<unfwdSet></unfwdSet>" << true << "3331234567" << QStringList{} << 0;
    // Switching off dials the bare *73, so the target plays no part. The last row supplies just
    // the code for switching on, which must not be used in its place.
    QTest::newRow("off") << AllCodes << false << "" << QStringList{"call *73"} << 0;
    QTest::newRow("off, code missing") << "<unfwdSet>*72</unfwdSet>" << false << "" << QStringList{} << 0;
}

void TestServiceCodes::forwardThroughTheDeskPhone()
{
    QFETCH(QString, codes);
    QFETCH(bool, on);
    QFETCH(QString, target);
    QFETCH(QStringList, calls);
    QFETCH(int, boxes);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    if (!codes.isEmpty()) {
        w.send(servicesMessage(codes));
        QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    }
    RecordingPhoneApi phone;
    w.access().setPhoneApi(&phone, true);
    w.access().forwardField()->setText(target);
    // Accepts the dialog as soon as enableRedirect lets events run. The dialog is also the timer's
    // context object: if no events run before it is destroyed, Qt drops the shot and the lambda
    // does not touch a window that is gone.
    QTimer::singleShot(0, w.access().forwardDialog(), [&w] { w.access().forwardDialog()->accept(); });
    w.gui->enableRedirect(on);
    QCOMPARE(phone.calls, calls);
    QCOMPARE(w.env->boxes.asked().size(), boxes);
    if (boxes)
        QCOMPARE(w.env->boxes.asked().first().text,
                 QStringLiteral("Il campo contenente il numero verso cui redirigere la chiamata non può essere vuoto."));
    // The state follows only the PBX's notice.
    QVERIFY(!w.access().redirectActive());
    w.access().setPhoneApi(nullptr, false);
}

void TestServiceCodes::serviceNotices_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dualRing");
    QTest::addColumn<bool>("redirect");

    // State 2 means active. States 1 and 0 both read as not active.
    QTest::newRow("dual ring active") << 1 << "dualring_hints" << "2" << true << false;
    QTest::newRow("dual ring state 1") << 1 << "dualring_hints" << "1" << false << false;
    QTest::newRow("forward active") << 1 << "ufwd_hints" << "2" << false << true;
    QTest::newRow("forward not active") << 1 << "ufwd_hints" << "0" << false << false;
    QTest::newRow("cti only ignores") << 0 << "ufwd_hints" << "2" << false << false;
    QTest::newRow("other context") << 1 << "other" << "2" << false << false;
}

void TestServiceCodes::serviceNotices()
{
    QFETCH(int, mode);
    QFETCH(QString, context);
    QFETCH(QString, state);
    QFETCH(bool, dualRing);
    QFETCH(bool, redirect);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    // The login is the same for all rows and the mode is changed afterwards, so a difference in
    // the result comes from how the notice is treated and not from how the window started.
    w.access().setMode(mode);
    w.access().setMobile(QStringLiteral("3331112222"));
    w.access().forwardField()->setText(QStringLiteral("555"));
    // Taken before the notice, as the base for the comparisons below: suffixes have to come and go
    // without altering it.
    const QString title = w.gui->windowTitle();
    w.gui->onUpdatedZServBlfStatusRcvd(QStringLiteral("x"), state, context);
    QCOMPARE(w.access().dualRingActive(), dualRing);
    QCOMPARE(w.access().redirectActive(), redirect);
    auto *dual = w.access().widget<QPushButton>("btnDualRingToggle");
    auto *fwd = w.access().widget<QPushButton>("btnRedirect");
    if (context == QLatin1String("dualring_hints")) {
        QCOMPARE(dual->toolTip(), QStringLiteral("Dual ring: 3331112222") + (dualRing ? " - ATTIVO" : " - NON ATTIVO"));
        QVERIFY(dual->isEnabled());
    }
    if (mode == 1 && context == QLatin1String("ufwd_hints")) {
        if (redirect) {
            QCOMPARE(fwd->toolTip(), QStringLiteral("Inoltro incondizionato attivo su 555"));
            QCOMPARE(w.gui->windowTitle(), title + QStringLiteral("- Inoltro incondizionato attivo su 555"));
            // A repeated notice shows the forward once, with its latest
            // target; a not-active one takes it away.
            w.access().forwardField()->setText(QStringLiteral("777"));
            w.gui->onUpdatedZServBlfStatusRcvd(QString(), QStringLiteral("2"), context);
            w.gui->onUpdatedZServBlfStatusRcvd(QString(), QStringLiteral("2"), context);
            QCOMPARE(w.gui->windowTitle(), title + QStringLiteral("- Inoltro incondizionato attivo su 777"));
            // Brings the active row back to the state the other row is already in, so the two
            // checks after this block hold for both.
            w.gui->onUpdatedZServBlfStatusRcvd(QString(), QStringLiteral("0"), context);
        }
        QCOMPARE(fwd->toolTip(), QStringLiteral("Inoltro incondizionato non attivo"));
        QCOMPARE(w.gui->windowTitle(), title);
    }
}

// The dual-ring button names the extension's mobile number in its
// tooltip and dials that number: it dialled the number last typed into the
// forward dialog instead. Switched on, "0" switches it off.
void TestServiceCodes::dualRingDialsTheNumberItShows_data()
{
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("off, switched on") << "3330000200" << "0" << "Dual ring: 3330000200 - NON ATTIVO"
                                      << QStringList{"call *213330000200"};
    // The tooltip shows the number as written, while the dialled one loses blanks and dash and has
    // its plus turned into 00: +39 333 000-0200 becomes 00393330000200, behind the code *21.
    QTest::newRow("number written with blanks and prefix")
        << "+39 333 000-0200" << "0" << "Dual ring: +39 333 000-0200 - NON ATTIVO"
        << QStringList{"call *2100393330000200"};
    // State 2 means it is on, so the press dials *21 and 0 and leaves the mobile number out.
    QTest::newRow("on, switched off") << "3330000200" << "2" << "Dual ring: 3330000200 - ATTIVO"
                                      << QStringList{"call *210"};
    QTest::newRow("no mobile number: nothing dialled") << "" << "0" << "Dual ring:  - NON ATTIVO" << QStringList{};
}

void TestServiceCodes::dualRingDialsTheNumberItShows()
{
    QFETCH(QString, mobile);
    QFETCH(QString, state);
    QFETCH(QString, shown);
    QFETCH(QStringList, calls);

    LoggedInWindow w;
    QVERIFY(w.start(1));
    RecordingPhoneApi phone;
    w.access().setPhoneApi(&phone, true);
    w.send(servicesMessage(AllCodes));
    QTRY_COMPARE(w.access().serviceCodes().size(), 17);
    // The own extension's mobile number comes with the extension list.
    QSignalSpy mobileKnown(ZPGuiTestAccess(w.gui.get()).ctiLib(), SIGNAL(sigExtenMobileNumberRcvd(QString)));
    w.send(QStringLiteral("<ExtenList><User><First>Bob</First><Last>Bassi</Last><MobileNumber>%1</MobileNumber>"
                          "<Contacts><Contact><Type>exten</Type><Value>201</Value></Contact></Contacts></User>"
                          "<User><First>Lia</First><Contacts><Contact><Type>exten</Type><Value>205</Value></Contact>"
                          "</Contacts></User></ExtenList>")
               .arg(mobile));
    QVERIFY(mobileKnown.wait(TestWaits::kEventMs));
    // A forward to another number was typed earlier.
    w.access().forwardField()->setText(QStringLiteral("0612345678"));
    w.send(QStringLiteral("<ZServBlfStatus><EName>*21</EName><State>%1</State><blfContext>dualring_hints</blfContext>"
                          "</ZServBlfStatus>")
               .arg(state));
    auto *dual = w.access().widget<QPushButton>("btnDualRingToggle");
    // The tooltip shows both the number and the state, so once it matches, the extension list and
    // the notice have been worked in.
    QTRY_COMPARE(dual->toolTip(), shown);
    // Drops what the setup may have recorded, so the press alone is compared.
    phone.calls.clear();
    QMetaObject::invokeMethod(dual, "clicked");
    QCOMPARE(phone.calls, calls);
    w.access().setPhoneApi(nullptr, false);
}

void TestServiceCodes::doNotDisturbOnAndOff()
{
    LoggedInWindow w;
    QVERIFY(w.start(1));
    RecordingPhoneApi phone;
    w.access().setPhoneApi(&phone, true);
    auto *dnd = w.access().widget<QPushButton>("btnDnd");
    const QString title = w.gui->windowTitle();
    // The press only asks the phone. The button stays disabled until the phone reports, so that a
    // second press cannot cross with the first.
    w.gui->dndTrigger();
    QCOMPARE(phone.calls, QStringList{"key DND"});
    QVERIFY(!dnd->isEnabled());
    // The phone reports its state.
    w.gui->enableDoNotDisturb(true);
    QVERIFY(dnd->isEnabled());
    QVERIFY(w.access().dndActive());
    QCOMPARE(dnd->toolTip(), QStringLiteral("Do Not Disturb attivo"));
    QCOMPARE(w.gui->windowTitle(), title + QStringLiteral("- DND attivo"));
    QVERIFY(w.access().tray()->toolTip().endsWith(QStringLiteral(" - DND attivo")));
    // A repeated report must not add the suffix a second time.
    w.gui->enableDoNotDisturb(true);
    QCOMPARE(w.gui->windowTitle(), title + QStringLiteral("- DND attivo"));
    w.gui->enableDoNotDisturb(false);
    QCOMPARE(w.gui->windowTitle(), title);
    QCOMPARE(dnd->toolTip(), QStringLiteral("Do Not Disturb non attivo"));
    QVERIFY(!w.access().tray()->toolTip().contains(QStringLiteral("DND")));
    w.access().setPhoneApi(nullptr, false);
}

void TestServiceCodes::voicemailCount_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("tip");
    QTest::newRow("three waiting") << "<MailboxStatus><Mailbox>201</Mailbox><Waiting>3</Waiting></MailboxStatus>"
                                   << "Sono presenti 3 messaggi in segreteria.";
    // Two kinds of message feed the same tooltip, MailboxStatus and MessageWaiting. A count that
    // is no number reads as no messages.
    QTest::newRow("message waiting") << "<MessageWaiting><Mailbox>201</Mailbox><Waiting>2</Waiting><NewMsg>2</NewMsg><OldMsg>0</OldMsg></MessageWaiting>"
                                     << "Sono presenti 2 messaggi in segreteria.";
    QTest::newRow("waiting not a number") << "<MessageWaiting><Mailbox>201</Mailbox><Waiting>x</Waiting></MessageWaiting>"
                                          << "Nessun messaggio in segreteria";
}

void TestServiceCodes::voicemailCount()
{
    QFETCH(QString, message);
    QFETCH(QString, tip);
    LoggedInWindow *w = shared();
    QVERIFY(w);
    auto *mail = w->access().widget<QPushButton>("btnMail");
    // The window is shared, so the tooltip may still hold an earlier row's text. Emptying it makes
    // the wait below prove that this message set it.
    mail->setToolTip(QString());
    w->send(message);
    QTRY_COMPARE(mail->toolTip(), tip);
}

void TestServiceCodes::clipboardNumberOpensOneBalloonPerNumber()
{
    LoggedInWindow w;
    QVERIFY(w.start(0, "CopyToCall=1\n"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral(" +39 (02) 123.456-78 "));
    QTRY_COMPARE(w.access().balloons().size(), 1);
    // Balloons are kept under the number as an integer. Blanks, brackets, dots, dash and plus fall
    // away, which leaves 390212345678.
    QVERIFY(w.access().balloons().contains(390212345678ULL));
    // Another text for the same number: it gives the same key, so the balloon already there has to
    // serve.
    clipboard->setText(QStringLiteral("+39 02/12345678"));
    QTest::qWait(50);
    QCOMPARE(w.access().balloons().size(), 1);
    QVERIFY(w.access().balloons().contains(390212345678ULL));
}

void TestServiceCodes::clipboardIgnoresTextAndExtensions_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << QByteArray("CopyToCall=1\n") << "call me";
    QTest::newRow("extension") << QByteArray("CopyToCall=1\n") << "203";
    QTest::newRow("option off") << QByteArray("CopyToCall=0\n") << "3331234567";
}

void TestServiceCodes::clipboardIgnoresTextAndExtensions()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, text);
    LoggedInWindow w;
    QVERIFY(w.start(0, setting));
    // Makes 203 a known extension. Without it the row would test a short number, not a
    // colleague's.
    w.access().addExtension(203, QStringLiteral("Anna"));
    QGuiApplication::clipboard()->setText(text);
    // There is nothing to wait for when no balloon is expected, so the test allows a fixed time
    // for a wrong one to appear.
    QTest::qWait(50);
    QVERIFY(w.access().balloons().isEmpty());
}

void TestServiceCodes::traySuffixesAppearOnce()
{
    LoggedInWindow w;
    QVERIFY(w.start(0));
    QSystemTrayIcon *tray = w.access().tray();
    tray->setToolTip(QStringLiteral("ZelvanoCTI"));
    w.access().setStates(true, true, true, true);
    w.access().updateTrayStatusSuffixes();
    // The second call in a row must find the suffixes in place and not append them again.
    w.access().updateTrayStatusSuffixes();
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI - DND attivo - Inoltro attivo - In pausa"));
    w.access().setStates(false, false, false, false);
    w.access().updateTrayStatusSuffixes();
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI"));
    // With all four flags set the text said "In pausa"; the last flag alone gives "Parz. In
    // pausa". The full pause therefore outranks the partial one, and the two are not shown
    // together.
    w.access().setStates(false, false, false, true);
    w.access().updateTrayStatusSuffixes();
    w.access().updateTrayStatusSuffixes();
    QCOMPARE(tray->toolTip(), QStringLiteral("ZelvanoCTI - Parz. In pausa"));
}

// Supplies main() with the application object that windows, clipboard and timers need. The moc
// file is included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestServiceCodes)
#include "tst_servicecodes.moc"
