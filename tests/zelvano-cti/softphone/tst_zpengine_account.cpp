// The softphone wrapper's start, account and registration against the real
// engine and kamailio, in a network namespace of the test's own with a
// PulseAudio null sink as sound card.
#include "baresipcontrol.h"
#include "devices/zengineshutdown.h"
#include "devices/zpaccount.h"
#include "devices/zpengine.h"
#include "orxqtengine.h"
#include "sippeers.h"
#include "softphonetestbed.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace SoftphoneTestBed;

// Takes one wrapper through start, registration, incoming calls, codec order and shutdown, and
// checks each step where it shows: at the wrapper's signals, at kamailio's contacts or at the
// calling side. Bed and engine are made once before the first test and shared, so each test has to
// leave ten free lines behind. Qt Test runs the slots in the order of their declaration, and the
// tests rely on it: unregistering comes after the tests that dial through the registrar, and the
// shutdown test after it builds a new, registered engine.
class TestZPEngineAccount : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cleanupTestCase();

    void startRegistersTheAccountOfTheSettingsFile();
    void deviceSetupAgainKeepsAccountAndRegistration();
    void doNotDisturbRefusesCallsAndFreeLinesCount();
    void incomingCallerTextFromTheFromHeader();
    void callerTextOfAnyDisplayName_data();
    void callerTextOfAnyDisplayName();
    void codecOrderFromTheSettings();
    void emptyNumbersAreRefused();
    void unregisterOnceThenNothingToUnregister();
    void lineRequestsAfterTheEngineWasLetGo();

private:
    // Used for the first start and again after the shutdown test; true only once the registration
    // was reported.
    bool startWrapper();
    QString aorContacts() const;

    std::unique_ptr<Bed> m_bed;
    // The engine is given this map's address, so the map is declared before it and is destroyed
    // after it.
    QMap<QString, QString> m_serviceCodes;
    std::unique_ptr<ZPEngine> m_engine;
};

void TestZPEngineAccount::initTestCase()
{
    QVERIFY(writeTones());
    m_bed = std::make_unique<Bed>();
    QVERIFY2(m_bed->startSound(), qPrintable(m_bed->reason()));
    QVERIFY2(m_bed->startKamailio(), qPrintable(m_bed->reason()));
    QVERIFY(m_bed->writeOrxIni());
    // Last, because it waits for a registration: kamailio must already answer and the settings
    // must be written.
    QVERIFY(startWrapper());
}

void TestZPEngineAccount::cleanupTestCase()
{
    // The engine goes first, while the registrar and the sound card it uses are still there.
    m_engine.reset();
    m_bed.reset();
}

// Runs after each test and each data row, also after a failed one, and so also when no baresip was
// started.
void TestZPEngineAccount::cleanup()
{
    m_bed->stopBaresip();
    // A line comes free only some time after its call has ended. A line still taken here would
    // upset the next test's count.
    QTRY_COMPARE(m_engine->getNumberOfFreeLines(), 10);
}

bool TestZPEngineAccount::startWrapper()
{
    // The new wrapper is constructed before the assignment deletes the old one. At a restart the
    // old engine must therefore have stopped before this call.
    m_engine = std::make_unique<ZPEngine>(&m_serviceCodes);
    if (!m_engine->isStarted())
        return false;
    // Made before init(), so that a registration reported while init() still runs is counted.
    QSignalSpy registered(m_engine.get(), &ZPEngine::sigRegistrationOk);
    if (!m_engine->init())
        return false;
    // wait() sees only signals that come after it is called; without the count, a registration
    // already reported would end in a timeout.
    return registered.count() == 1 || registered.wait(TestWaits::kEventMs);
}

QString TestZPEngineAccount::aorContacts() const
{
    return m_bed->kamailio()->contacts(QStringLiteral("100@127.0.0.1")).join(QLatin1Char(' '));
}

// Starts nothing itself: it reads the state that initTestCase() left.
void TestZPEngineAccount::startRegistersTheAccountOfTheSettingsFile()
{
    QVERIFY(m_engine->isRegistered());
    // The state is 1 while registered and 0 after unregistering.
    QCOMPARE(m_engine->getAccount()->getState(), 1);
    QCOMPARE(m_engine->getAccount()->getUser(), QStringLiteral("100"));
    QCOMPARE(m_engine->getAccount()->getUsername(), QStringLiteral("100"));
    QCOMPARE(m_engine->getRegistrarIp(), QString::fromLatin1(kRegistrarIp));
    // The registrar's own view: the contact has to be the engine's address and port.
    QVERIFY2(aorContacts().contains(QLatin1String("127.0.0.2:5080")), qPrintable(aorContacts()));
    // Devices were chosen (the settings name none: the system defaults).
    QVERIFY(m_engine->micDeviceId() >= 0);
    QVERIFY(m_engine->speakerDeviceId() >= 0);
    QVERIFY(m_engine->ringDeviceId() >= 0);
    QVERIFY(!m_engine->getAudioOutputDeviceList().isEmpty());
    QVERIFY(!m_engine->getAudioInputDeviceList().isEmpty());
}

void TestZPEngineAccount::unregisterOnceThenNothingToUnregister()
{
    QSignalSpy unregistered(m_engine.get(), &ZPEngine::sigUnregistrationOk);
    QCOMPARE(m_engine->unregisterSipAccount(), 0);
    // No event is handled between the call and this check, so the signal has to come before
    // unregisterSipAccount() returns.
    QCOMPARE(unregistered.count(), 1);
    QVERIFY(!m_engine->isRegistered());
    QCOMPARE(m_engine->getAccount()->getState(), 0);
    // Kamailio is asked until the contact is gone.
    QTRY_VERIFY2(aorContacts().isEmpty(), qPrintable(aorContacts()));
    QCOMPARE(m_engine->unregisterSipAccount(), -1);
    QCOMPARE(unregistered.count(), 1);
}

void TestZPEngineAccount::deviceSetupAgainKeepsAccountAndRegistration()
{
    ZPAccount *account = m_engine->getAccount();
    const int speaker = m_engine->speakerDeviceId();
    QVERIFY(m_engine->setupDevices());
    // The same object, not an equal one: a pointer to the account taken earlier stays valid across
    // a second setup.
    QCOMPARE(m_engine->getAccount(), account);
    QCOMPARE(account->getUsername(), QStringLiteral("100"));
    QCOMPARE(m_engine->speakerDeviceId(), speaker);
    QVERIFY(m_engine->isRegistered());
}

void TestZPEngineAccount::doNotDisturbRefusesCallsAndFreeLinesCount()
{
    QCOMPARE(m_engine->getNumberOfFreeLines(), 10);
    QVERIFY2(m_bed->startBaresip(false), qPrintable(m_bed->reason()));
    BaresipControl &control = *m_bed->control();

    QSignalSpy incoming(m_engine.get(), &ZPEngine::sigIncomingAudioCall);
    QCOMPARE(m_engine->enableDoNotDisturb(true), 0);
    QVERIFY(control.command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp))));
    // Waiting for the caller's refusal first gives the count of zero below its meaning: by then
    // the call has been dealt with.
    const QJsonObject closed = control.waitEvent(QStringLiteral("CALL_CLOSED"));
    QVERIFY2(closed.value(QStringLiteral("param")).toString().contains(QLatin1String("486")),
             qPrintable(control.eventSummary()));
    QCOMPARE(incoming.count(), 0);

    QCOMPARE(m_engine->enableDoNotDisturb(false), 0);
    QVERIFY(control.command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!incoming.isEmpty());
    // A call that only rings already takes a line: 10 - 1 = 9.
    QCOMPARE(m_engine->getNumberOfFreeLines(), 9);
    const int line = static_cast<int>(incoming.at(0).at(0).toULongLong());
    QCOMPARE(m_engine->refuseAudioCall(line), 0);
    // The 2 asks for the second closing; the first belongs to the call refused by do-not-disturb
    // and would satisfy the wait at once.
    QVERIFY(!control.waitEvent(QStringLiteral("CALL_CLOSED"), TestWaits::kEventMs, 2).isEmpty());
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfFreeLines() == 10; }, TestWaits::kEventMs));
}

void TestZPEngineAccount::incomingCallerTextFromTheFromHeader()
{
    QVERIFY2(m_bed->startBaresip(false, QStringLiteral("manual"), QStringLiteral("Mario Rossi")),
             qPrintable(m_bed->reason()));
    BaresipControl &control = *m_bed->control();
    QSignalSpy incoming(m_engine.get(), &ZPEngine::sigIncomingAudioCall);
    QVERIFY(control.command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp))));
    QTRY_VERIFY(!incoming.isEmpty());
    // A blank and the quoted display name, a line feed, and the bracketed
    // address up to "@" as the engine gives it.
    QCOMPARE(incoming.at(0).at(1).toString(), QStringLiteral(" \"Mario Rossi\"\n200"));
    const int line = static_cast<int>(incoming.at(0).at(0).toULongLong());
    // The line is not waited for here; cleanup() does that.
    QCOMPARE(m_engine->refuseAudioCall(line), 0);
}

// Whatever the caller's display name holds (angle brackets, an ampersand,
// quotes and backslashes written as the quoted string escapes them), the
// caller text names the caller's number, and the name as it reads. (A "<" in
// the name gave the text after it as the number: the ringing line showed a
// part of the name where the number goes, and the balloon "<0612345678".)
void TestZPEngineAccount::callerTextOfAnyDisplayName_data()
{
    // "from" is what stands before the bracketed address in the header, hence its trailing blank;
    // "text" is what the wrapper should report.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "\"Ufficio Vendite\" " << " \"Ufficio Vendite\"\n0612345678";
    QTest::newRow("brackets and ampersand") << "\"Ann & <Sales>\" " << " \"Ann & <Sales>\"\n0612345678";
    // Two levels of escaping: the header carries \"Max\" with its backslashes, the caller text
    // "Max" without them.
    QTest::newRow("escaped quotes") << "\"Mario \\\"Max\\\" Rossi\" " << " \"Mario \"Max\" Rossi\"\n0612345678";
    // Four backslashes in the source are two in the header and one in the caller text.
    QTest::newRow("escaped backslash, brackets") << "\"A\\\\B <x> C\" " << " \"A\\B <x> C\"\n0612345678";
    // Without a name the leading blank goes too, and the text starts with the line feed.
    QTest::newRow("no display name") << "" << "\n0612345678";
}

void TestZPEngineAccount::callerTextOfAnyDisplayName()
{
    QFETCH(QString, from);
    QFETCH(QString, text);
    // SIPp calls the engine's port directly, without kamailio, so the header arrives as the
    // scenario wrote it.
    SipPeers::Sipp caller(m_bed->dir(), QStringLiteral("uac_invite_named.xml"), QLatin1String(kSippIp), 5090);
    caller.setValue(QStringLiteral("from"), from);
    // The status the scenario expects, which is the one refuseAudioCall() answers with.
    caller.setValue(QStringLiteral("status"), QStringLiteral("486"));
    caller.setArguments({QStringLiteral("-s"), QStringLiteral("100"), QLatin1String(kEngineIp) + QStringLiteral(":5080")});
    QSignalSpy incoming(m_engine.get(), &ZPEngine::sigIncomingAudioCall);
    QVERIFY(caller.start());
    QTRY_VERIFY(!incoming.isEmpty());
    QCOMPARE(incoming.at(0).at(1).toString(), text);
    const int line = static_cast<int>(incoming.at(0).at(0).toULongLong());
    QCOMPARE(m_engine->refuseAudioCall(line), 0);
    // SIPp's own verdict shows that the refusal reached the caller.
    QVERIFY2(caller.waitPassed(), qPrintable(caller.output()));
    QVERIFY(QTest::qWaitFor([&]() { return m_engine->getNumberOfFreeLines() == 10; }, TestWaits::kEventMs));
}

void TestZPEngineAccount::codecOrderFromTheSettings()
{
    m_engine->updateCodecsOrder(QStringLiteral("ulaw,gsm,speex,alaw"));
    const QString list = m_engine->engine()->getAvailableAudioCodecs();
    QStringList enabled;
    QStringList disabled;
    // Both groups are lazy, so each name pairs with the next status after it; the dot has to match
    // line feeds too, as an entry may span lines.
    const QRegularExpression codec(QStringLiteral("<Name>(.*?)</Name>.*?<Status>(.*?)</Status>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator it = codec.globalMatch(list);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        (match.captured(2) == QLatin1String("Enabled") ? enabled : disabled) << match.captured(1).toUpper();
    }
    // Speex is asked for third but is not enabled, so alaw moves up: ulaw, gsm, speex, alaw gives
    // PCMU, GSM, PCMA. Only the first three places are checked; other codecs may follow.
    QVERIFY2(enabled.mid(0, 3) == (QStringList{QStringLiteral("PCMU"), QStringLiteral("GSM"), QStringLiteral("PCMA")}),
             qPrintable(list));
    QVERIFY2(!enabled.contains(QStringLiteral("SPEEX")), qPrintable(list));
    // Not named in the setting, so it must not be enabled.
    QVERIFY2(!enabled.contains(QStringLiteral("ILBC")), qPrintable(list));
}

void TestZPEngineAccount::emptyNumbersAreRefused()
{
    const int freeLines = m_engine->getNumberOfFreeLines();
    QCOMPARE(m_engine->startAudioCall(QString()), -1);
    QCOMPARE(m_engine->transferEstablishedCall(0, QString()), -1);
    QCOMPARE(m_engine->transferIncomingCall(0, QString()), -1);
    QCOMPARE(m_engine->unattendedTransferEstablishedCall(0, QString()), -1);
    // A refused request must not have taken a line.
    QCOMPARE(m_engine->getNumberOfFreeLines(), freeLines);
}

// At the log-off the wrapper lets its engine go to stop on a thread of its
// own, and is itself deleted only later: the call lines' periodic questions
// (duration, microphone level) that come in between get no answer from an
// engine that is gone, and nothing else happens.
void TestZPEngineAccount::lineRequestsAfterTheEngineWasLetGo()
{
    // The spies watch the wrapper, which outlives the engine it lets go.
    QSignalSpy durations(m_engine.get(), &ZPEngine::sigCallDuration);
    QSignalSpy levels(m_engine.get(), &ZPEngine::sigOutgoingPeakLevel);
    m_engine->shutdownInBackground();
    m_engine->requestCallDuration(0);
    m_engine->requestOutgoingPeakLevel(0);
    QCOMPARE(durations.count(), 0);
    QCOMPARE(levels.count(), 0);
    // Blocks until the old engine has stopped; startWrapper() below constructs the next one
    // straight away.
    ZEngineShutdown::instance()->waitForAll();

    // A new engine for the rest of the test case (one per process).
    QVERIFY(startWrapper());
}

int main(int argc, char **argv)
{
    // A thread starts in the network namespace of the thread that made it, so the namespace is
    // entered before Qt or the engine can start any.
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineAccount test;
    // The exit code is the number of failed tests, zero when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_account.moc"
