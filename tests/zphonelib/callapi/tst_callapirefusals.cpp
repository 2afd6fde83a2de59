// What the engine's call, account and SIP-method operations refuse, and with
// which result code: numbers outside the lines or the accounts, lines in the
// wrong state, no account, no line, and everything before init and after
// shutdown. Also the text conversions of both facades for these operations.
// The engine runs at 127.0.0.2 inside a network namespace of the test's own.
#include "enginesettings.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "orxcoreengine.h"
#include "orxengine.h"
#include "orxqtengine.h"
#include "sipaccount.h"
#include "sippeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Operation = std::function<qint64(ORXCoreEngine &, int)>;

// Runs a real engine against a configuration file written for each test and compares the result
// codes of calls that should be turned down. Two tables map operation names to small functions,
// and the data-driven tests walk them, so one row set covers many operations. The remaining tests
// work through longer sequences: placing calls, repeated init and shutdown, accounts added before
// init, and the two facades. The line pool and the settings are process-wide singletons, so a test
// that takes lines gives them back and stops its engine before the next one starts.
const QString kDestination = QStringLiteral("sip:300@127.0.0.3:5090");

// Every operation that names a line, called on that line.
const QMap<QString, Operation> &lineOperations()
{
    // Built on the first call and shared afterwards. Returning a reference to this one map is what
    // lets callers pair cbegin() and cend() from two separate calls. The keys are also the
    // operation names in the test rows. Results are widened to qint64, so a packet loss of -41.0
    // is compared as -41 like the integer codes.
    static const QMap<QString, Operation> operations{
        {"startAudioCall", [](ORXCoreEngine &e, int l) { return e.startAudioCall(kDestination, l); }},
        {"startDataCall", [](ORXCoreEngine &e, int l) { return e.startDataCall(kDestination, l); }},
        {"answerAudioCall", [](ORXCoreEngine &e, int l) { return e.answerAudioCall(l); }},
        {"sendSessionProgress", [](ORXCoreEngine &e, int l) { return e.sendSessionProgress(l); }},
        {"refuseAudioCall", [](ORXCoreEngine &e, int l) { return e.refuseAudioCall(l); }},
        {"cancelUnansweredAudioCall", [](ORXCoreEngine &e, int l) { return e.cancelUnansweredAudioCall(l); }},
        {"stopEstablishedAudioCall", [](ORXCoreEngine &e, int l) { return e.stopEstablishedAudioCall(l); }},
        {"abortCall", [](ORXCoreEngine &e, int l) { return e.abortCall(l); }},
        {"redirectIncomingCallToSipAddress",
         [](ORXCoreEngine &e, int l) { return e.redirectIncomingCallToSipAddress(l, kDestination); }},
        {"redirectEstablishedCallToSipAddress",
         [](ORXCoreEngine &e, int l) { return e.redirectEstablishedCallToSipAddress(l, kDestination); }},
        {"setLineOnHoldStatus", [](ORXCoreEngine &e, int l) { return e.setLineOnHoldStatus(l, ON_HOLD); }},
        {"getLineOnHoldStatus", [](ORXCoreEngine &e, int l) { return e.getLineOnHoldStatus(l); }},
        {"sendDtmf", [](ORXCoreEngine &e, int l) { return e.sendDtmf(l, '5', 100); }},
        {"sendSipInfo",
         [](ORXCoreEngine &e, int l) { return e.sendSipInfo(l, QStringLiteral("x"), QStringLiteral("text/plain")); }},
        {"terminateRTP", [](ORXCoreEngine &e, int l) { return e.terminateRTP(l); }},
        {"getCallDuration", [](ORXCoreEngine &e, int l) { return e.getCallDuration(l); }},
        {"getCallPacketLoss", [](ORXCoreEngine &e, int l) { return qint64(e.getCallPacketLoss(l)); }},
        {"getCallJitBuffPktLossPercent",
         [](ORXCoreEngine &e, int l) { return qint64(e.getCallJitBuffPktLossPercent(l)); }},
        {"getCallCurrentRTTUsecs", [](ORXCoreEngine &e, int l) { return e.getCallCurrentRTTUsecs(l); }},
        {"getCallJitterUsecs", [](ORXCoreEngine &e, int l) { return e.getCallJitterUsecs(l); }},
        {"getRemotePort", [](ORXCoreEngine &e, int l) { return e.getRemotePort(l); }},
        {"getLocalPort", [](ORXCoreEngine &e, int l) { return e.getLocalPort(l); }},
    };
    return operations;
}

// Every operation that names an account, called with that number.
const QMap<QString, Operation> &accountOperations()
{
    // The last entry passes a text without an @, so it can never succeed: with a good account
    // number it ends in -32, with a bad one in -30. That pair shows the account number being
    // checked before the address.
    static const QMap<QString, Operation> operations{
        {"modifySipAccount",
         [](ORXCoreEngine &e, int a) {
             // The new values only have to be accepted here; that they reach the account is
             // checked in accountsAddedBeforeInitComeFirst().
             return e.modifySipAccount(a, QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("d"));
         }},
        {"unregisterSipAccount", [](ORXCoreEngine &e, int a) { return e.unregisterSipAccount(a); }},
        {"setActiveSipAccount", [](ORXCoreEngine &e, int a) { return e.setActiveSipAccount(a); }},
        {"setSipAccountExpirationTime", [](ORXCoreEngine &e, int a) { return e.setSipAccountExpirationTime(a, 30); }},
        {"sendSipMessage with a bad address",
         [](ORXCoreEngine &e, int a) { return e.sendSipMessage(a, QStringLiteral("no-at-sign"), QStringLiteral("t")); }},
    };
    return operations;
}

// Counts from the pool itself, so that a test can compare it with the engine's own
// getNumberOfFreeLines(). A null line counts as not free.
int freeLines()
{
    int count = 0;
    MoIpLineManager *pool = MoIpLineManager::instance();
    for (int i = 0; i < pool->getMaxUsableLines(); ++i)
        count += pool->getLine(i) && pool->getLine(i)->isFree() ? 1 : 0;
    return count;
}

} // namespace

// Qt Test runs each private slot as a test, except init(), cleanup() and the _data functions.
// init() and cleanup() surround every data row, so each row gets its own folder. The helpers must
// stay outside the slots section, or they would be candidates for tests themselves.
class TestCallApiRefusals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineRefusals_data();
    void lineRefusals();
    void accountNumbers_data();
    void accountNumbers();
    void placingRefusals();
    void beforeInitAndAfterShutdown();
    void accountsAddedBeforeInitComeFirst();
    void userAgentSettings();
    void stdFacadeTexts();
    void qtFacadeForwards();

private:
    void writeIni(int accounts);
    std::unique_ptr<ORXCoreEngine> startEngine(int accounts);

    // Held by pointer so that init() can make a new folder for each test and cleanup() can delete
    // it, with its files, at a chosen moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The folder the process was in before init() moved it; cleanup() goes back there.
    QString m_previousFolder;
};

void TestCallApiRefusals::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QCOMPARE(MoIpLineManager::instance()->setMaxUsableLines(4), 0);
}

// The current folder is restored before m_dir is reset, because resetting it deletes the folder
// and the process should not be left standing in it.
void TestCallApiRefusals::cleanup()
{
    MoIpLineManager::instance()->setMaxUsableLines(-1);
    QDir::setCurrent(m_previousFolder);
    m_dir.reset();
}

void TestCallApiRefusals::writeIni(int accounts)
{
    QByteArray ini = "[network]\nlocalip=127.0.0.2\nlocaludpport=5080\n[log]\nlogpath=" + m_dir->path().toUtf8()
        + "/\nloglevel=LOG_DEBUG\n[sip_accounts]\nsize=" + QByteArray::number(accounts) + "\n";
    for (int i = 1; i <= accounts; ++i) {
        const QByteArray n = QByteArray::number(i) + "\\";
        const QByteArray user = QByteArray::number(100 + i);
        ini += n + "username=" + user + "\n" + n + "password=pw\n" + n + "displayname=User " + user + "\n" + n
            + "proxyip=127.0.0.1\n" + n + "proxyport=5060\n" + n + "registrarip=127.0.0.1\n" + n
            + "registrarport=5060\n";
    }
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
}

// Returns null when init() fails. QVERIFY and QCOMPARE contain a plain return and so cannot be
// used in a function that returns a value; callers check the pointer with QVERIFY instead. No
// account is active in the engine it returns, and placingRefusals() depends on that.
std::unique_ptr<ORXCoreEngine> TestCallApiRefusals::startEngine(int accounts)
{
    writeIni(accounts);
    auto engine = std::make_unique<ORXCoreEngine>(m_dir->path() + QLatin1Char('/'));
    if (engine->init() != 0)
        return nullptr;
    return engine;
}

void TestCallApiRefusals::lineRefusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("expected");

    // Outside the usable lines (4 here), whatever the operation.
    for (auto it = lineOperations().cbegin(); it != lineOperations().cend(); ++it) {
        // -1 and 4 are the nearest numbers on either side of the valid range 0 to 3, so a
        // comparison that is off by one shows up here.
        QTest::addRow("%s line -1", qPrintable(it.key())) << it.key() << -1 << 0 << qint64(-41);
        QTest::addRow("%s line 4", qPrintable(it.key())) << it.key() << 4 << 0 << qint64(-41);
    }

    // A free line: nothing to answer, end or transfer.
    for (const char *name : {"answerAudioCall", "sendSessionProgress", "refuseAudioCall", "cancelUnansweredAudioCall",
                             "stopEstablishedAudioCall", "abortCall", "redirectIncomingCallToSipAddress",
                             "redirectEstablishedCallToSipAddress", "sendSipInfo"})
        QTest::addRow("%s on a free line", name) << name << 1 << 0 << qint64(-42);
    QTest::newRow("getLineOnHoldStatus on a free line") << "getLineOnHoldStatus" << 1 << 0 << qint64(-41);
    QTest::newRow("terminateRTP without RTP") << "terminateRTP" << 1 << 0 << qint64(-610);
    QTest::newRow("setLineOnHoldStatus without a dialog") << "setLineOnHoldStatus" << 1 << 0 << qint64(-400);

    // A ringing line (status 1) cannot be ended or transferred as a call.
    for (const char *name : {"stopEstablishedAudioCall", "redirectEstablishedCallToSipAddress", "sendSipInfo"})
        QTest::addRow("%s on a ringing line", name) << name << 1 << 1 << qint64(-42);
    QTest::newRow("getLineOnHoldStatus on a ringing line") << "getLineOnHoldStatus" << 1 << 1 << qint64(-41);

    // Early media (status 2): answer, cancel and redirect only.
    for (const char *name : {"sendSessionProgress", "refuseAudioCall", "stopEstablishedAudioCall"})
        QTest::addRow("%s in session progress", name) << name << 1 << 2 << qint64(-42);

    // An established call (status 4) is neither answered, refused nor cancelled.
    for (const char *name : {"answerAudioCall", "sendSessionProgress", "refuseAudioCall", "cancelUnansweredAudioCall",
                             "redirectIncomingCallToSipAddress"})
        QTest::addRow("%s on an established call", name) << name << 1 << 4 << qint64(-42);
    // The contrast to the refusals: with status 4 the same query succeeds and returns the hold
    // state itself, so a caller has to tell states from negative codes.
    QTest::newRow("hold state of an established call") << "getLineOnHoldStatus" << 1 << 4 << qint64(FULL_DUPLEX);

    // Closing and cancelling lines accept nothing.
    for (int status : {0, 3})
        QTest::addRow("abortCall in status %d", status) << "abortCall" << 1 << status << qint64(-42);
    // -40 is also what placingRefusals() expects when the whole pool is taken. No account is
    // active here, so getting -40 and not -31 shows that the line is checked before the account.
    QTest::newRow("a taken line is not started again") << "startAudioCall" << 1 << 1 << qint64(-40);
}

void TestCallApiRefusals::lineRefusals()
{
    QFETCH(QString, operation);
    QFETCH(int, line);
    QFETCH(int, status);
    QFETCH(qint64, expected);

    auto engine = startEngine(1);
    QVERIFY(engine);
    MoIpLine *target = MoIpLineManager::instance()->getLine(1);
    if (status != 0) {
        // The line is taken first and given its status second, so the row's value is the one that
        // stands when the operation runs. No call or dialog is behind it; only the status is
        // simulated. It is released again before shutdown, as nothing else would end this made-up
        // call.
        QVERIFY(MoIpLineManager::instance()->takeLine(1));
        target->setLineStatus(status);
    }
    QCOMPARE(lineOperations().value(operation)(*engine, line), expected);
    // A refusal changes no line status.
    QCOMPARE(target->getLineStatus(), status);
    if (status != 0)
        MoIpLineManager::instance()->releaseLine(1);
    QCOMPARE(engine->shutdown(), 0);
}

void TestCallApiRefusals::accountNumbers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("account");
    QTest::addColumn<qint64>("expected");

    // Two accounts: 0 and 1 name the first, 2 the second.
    for (auto it = accountOperations().cbegin(); it != accountOperations().cend(); ++it) {
        // The expected code depends on the wording of the key, so renaming that entry in
        // accountOperations() changes what its rows expect. For example, account 2 gives -32 for
        // this entry and 0 for the others.
        const bool badAddress = it.key().contains(QLatin1String("bad address"));
        for (int account : {0, 1, 2})
            QTest::addRow("%s account %d", qPrintable(it.key()), account)
                << it.key() << account << qint64(badAddress ? -32 : 0);
        // With two accounts, 3 is the first number past the end. Here the entry with the bad
        // address expects -30 like the rest, because the number is refused before the address is
        // looked at.
        for (int account : {3, -1})
            QTest::addRow("%s account %d", qPrintable(it.key()), account) << it.key() << account << qint64(-30);
    }
}

// This program starts no registrar or other SIP peer, so an expected 0 cannot depend on an answer
// from the network.
void TestCallApiRefusals::accountNumbers()
{
    QFETCH(QString, operation);
    QFETCH(int, account);
    QFETCH(qint64, expected);

    auto engine = startEngine(2);
    QVERIFY(engine);
    QCOMPARE(accountOperations().value(operation)(*engine, account), expected);
    QCOMPARE(engine->shutdown(), 0);
}

// Checks the order of the refusals as well as their codes. No account is active during the first
// steps, yet a bad address gives -32 and a full pool gives -40; -31 appears only when both line
// and address are good. The free line count is compared after each group to catch a line that a
// refused call kept.
void TestCallApiRefusals::placingRefusals()
{
    auto engine = startEngine(2);
    QVERIFY(engine);
    QCOMPARE(freeLines(), 4);

    // Not an address: the line taken for the call is free again.
    QCOMPARE(engine->startAudioCall(QString()), -32);
    QCOMPARE(engine->startAudioCall(QStringLiteral("sip:no-at-sign")), -32);
    // This one has an @, unlike the two before it, but its angle brackets are the wrong way round.
    QCOMPARE(engine->startDataCall(QStringLiteral("a>b<c@d")), -32);
    QCOMPARE(freeLines(), 4);

    // No active account after a start, for every call without a From.
    QCOMPARE(engine->startAudioCall(kDestination), -31);
    QCOMPARE(engine->startAudioCall(kDestination, 2), -31);
    QCOMPARE(engine->startProxiedAudioCall(kDestination), -31);
    QCOMPARE(engine->startDataCall(kDestination), -31);
    QCOMPARE(freeLines(), 4);
    QCOMPARE(engine->getNumberOfFreeLines(), 4);

    // Every usable line taken: no line.
    QList<MoIpLine *> taken;
    // getFreeLine() hands the line out as taken, so each pass gets a different one and the loop
    // ends with null once all four are gone.
    while (MoIpLine *line = MoIpLineManager::instance()->getFreeLine())
        taken << line;
    QCOMPARE(taken.size(), 4);
    QCOMPARE(engine->startAudioCall(kDestination), -40);
    // An explicit From needs no active account, but it still needs a line.
    QCOMPARE(engine->startAudioCall(kDestination, QStringLiteral("sip:100@127.0.0.2")), -40);
    QCOMPARE(engine->startProxiedAudioCall(kDestination), -40);
    QCOMPARE(engine->startDataCall(kDestination), -40);
    QCOMPARE(engine->startAudioCall(kDestination, 3), -40);
    for (MoIpLine *line : taken)
        MoIpLineManager::instance()->releaseLine(line->getLineId());

    // The active account is forgotten by the next start.
    QCOMPARE(engine->setActiveSipAccount(2), 0);
    QCOMPARE(engine->shutdown(), 0);
    QCOMPARE(engine->init(), 0);
    // Had account 2 stayed active over the restart, this call would get past the account check and
    // not return -31.
    QCOMPARE(engine->startAudioCall(kDestination), -31);
    QCOMPARE(engine->shutdown(), 0);
}

void TestCallApiRefusals::beforeInitAndAfterShutdown()
{
    writeIni(2);
    ORXCoreEngine engine(m_dir->path() + QLatin1Char('/'));
    for (int round = 0; round < 2; ++round) {
        // Neither the line pool nor the SIP user agent exists.
        for (auto it = lineOperations().cbegin(); it != lineOperations().cend(); ++it)
            QVERIFY2(it.value()(engine, 0) == -1, qPrintable(it.key()));
        QCOMPARE(engine.startAudioCall(kDestination), -1);
        QCOMPARE(engine.startProxiedAudioCall(kDestination, QStringLiteral("sip:100@127.0.0.2")), -1);
        QCOMPARE(engine.startEncryptedAudioCall(QStringLiteral("x")), -1);
        QCOMPARE(engine.getCallInfo(0), QStringLiteral("Invalid line"));
        QCOMPARE(engine.getRemoteAddress(0), QString());
        QCOMPARE(engine.getCodecInUse(0), QString());
        QCOMPARE(engine.registerSipAccount(1, false), -1);
        QCOMPARE(engine.unregisterSipAccount(1), -1);
        QCOMPARE(engine.setActiveSipAccount(1), -1);
        QCOMPARE(engine.sendSipMessage(1, kDestination, QStringLiteral("hi")), -1);
        QCOMPARE(engine.respondToSipInfo(1, 200, QString(), QString()), -1);
        QCOMPARE(engine.respondToSipMessage(1, 200, QString(), QString()), -1);
        QCOMPARE(engine.enableSipMethod(QStringLiteral("MESSAGE")), -1);
        QCOMPARE(engine.disableSipMethod(QStringLiteral("MESSAGE")), -1);
        QCOMPARE(engine.enableDoNotDisturb(true), -1);
        QCOMPARE(engine.setSipUserAgentString(QStringLiteral("x")), -1);
        QCOMPARE(engine.getEnabledSipMethods(), QStringLiteral("ERROR - Init() not done"));
        QCOMPARE(engine.getManualSipMethods(), QStringLiteral("ERROR - Init() not done"));
        // Spelled differently from the two texts above. The comparison is exact, so changing
        // either wording in the engine breaks this test.
        QCOMPARE(engine.getRegisteredUsers(), QStringLiteral("ERROR - Init Not Done"));
        // These three calls have no result compared; they only have to return without an engine
        // behind them.
        engine.enableManualSipInfoResponse(true);
        engine.enableManualSipMessageResponse(true);
        engine.setDtmfDeliveryMode(DTMF_RFC2833);

        QCOMPARE(engine.init(), 0);
        // Adding is refused once the engine runs, while accountsAddedBeforeInitComeFirst() gets 0
        // for it before init. That is why it is not among the calls checked at the top of the
        // round, where it would succeed and change the account list.
        QCOMPARE(engine.addSipAccount(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("d")), -900);
        QCOMPARE(engine.getEnabledSipMethods(), QStringLiteral("NONE"));
        QCOMPARE(engine.getManualSipMethods(), QStringLiteral("NONE"));
        QCOMPARE(engine.getRegisteredUsers(), QStringLiteral("NONE"));
        QCOMPARE(engine.shutdown(), 0);
    }
}

void TestCallApiRefusals::accountsAddedBeforeInitComeFirst()
{
    writeIni(1);
    ORXCoreEngine engine(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(engine.addSipAccount(QStringLiteral("200"), QStringLiteral("secret"), QStringLiteral("Added")), 0);
    // Works on the list before init as after.
    QCOMPARE(engine.setSipAccountExpirationTime(1, 120), 0);
    // The file does hold an account, but it joins the list only in init(). Until then the added
    // one is alone, so 2 is out of range.
    QCOMPARE(engine.setSipAccountExpirationTime(2, 120), -30);
    QCOMPARE(engine.init(), 0);

    // A reference to the live list, so the changes made below are seen without fetching it again.
    // The engine counts accounts from 1 and the list from 0: account 2 is accounts.at(1).
    const QList<SipAccount *> &accounts = EngineSettings::instance()->getSipAccounts();
    QCOMPARE(accounts.size(), 2);
    QCOMPARE(accounts.at(0)->getUserName(), QStringLiteral("200"));
    QCOMPARE(accounts.at(0)->getExpiration(), 120);
    QCOMPARE(accounts.at(1)->getUserName(), QStringLiteral("101"));
    QCOMPARE(engine.modifySipAccount(2, QStringLiteral("102"), QStringLiteral("pw2"), QStringLiteral("Other")), 0);
    QCOMPARE(accounts.at(1)->getUserName(), QStringLiteral("102"));
    QCOMPARE(accounts.at(1)->getPassword(), QStringLiteral("pw2"));
    QCOMPARE(accounts.at(1)->getDisplayName(), QStringLiteral("Other"));
    // -0 is simply 0, which names the first account just as 1 does.
    QCOMPARE(engine.setSipAccountExpirationTime(-0, 90), 0);
    QCOMPARE(accounts.at(0)->getExpiration(), 90);

    // Shutdown forgets the added account; one added afterwards comes first.
    QCOMPARE(engine.shutdown(), 0);
    QCOMPARE(engine.addSipAccount(QStringLiteral("300"), QString(), QString()), 0);
    QCOMPARE(engine.init(), 0);
    // Two again, not three: user 200 from the first run is gone, and the file's account has been
    // read anew.
    QCOMPARE(EngineSettings::instance()->getSipAccountCount(), 2);
    QCOMPARE(EngineSettings::instance()->getSipAccounts().at(0)->getUserName(), QStringLiteral("300"));
    QCOMPARE(EngineSettings::instance()->getSipAccounts().at(1)->getUserName(), QStringLiteral("101"));
    QCOMPARE(engine.shutdown(), 0);
    QCOMPARE(EngineSettings::instance()->getSipAccountCount(), 0);
}

void TestCallApiRefusals::userAgentSettings()
{
    auto engine = startEngine(1);
    QVERIFY(engine);
    QCOMPARE(engine->enableDoNotDisturb(true), 0);
    QCOMPARE(engine->enableDoNotDisturb(false), 0);
    QCOMPARE(engine->setSipUserAgentString(QStringLiteral("Zelvano")), 0);
    QCOMPARE(engine->enableSipMethod(QStringLiteral("MESSAGE")), 0);
    QCOMPARE(engine->disableSipMethod(QStringLiteral("MESSAGE")), 0);
    QCOMPARE(engine->setDefaultSipProxy(QStringLiteral("10.0.0.1"), 5060), 0);
    QCOMPARE(engine->setDefaultSipRegistrar(QStringLiteral("10.0.0.1"), 5060), 0);
    QCOMPARE(engine->setLocalNetworkParams(QStringLiteral("10.0.0.1"), 5060), 0);
    QCOMPARE(engine->getAvailableNetworkAddresses(), EngineSettings::instance()->getLocalAddressList());
    // This address is there because main() asks for it when it sets up the private network.
    QVERIFY(engine->getAvailableNetworkAddresses().contains(QStringLiteral("127.0.0.2")));
    QCOMPARE(engine->shutdown(), 0);
}

void TestCallApiRefusals::stdFacadeTexts()
{
    writeIni(1);
    ORXEngine engine;
    // UTF-8 bytes in, the same characters in the account.
    const std::string name = "M\xc3\xbcller \xe2\x98\x8e";
    QCOMPARE(engine.addSipAccount("100", "pa\xc3\x9f", name), 0);
    QCOMPARE(engine.init(), 0);
    SipAccount *added = EngineSettings::instance()->getSipAccounts().at(0);
    QCOMPARE(added->getDisplayName(), QString::fromUtf8("M\xc3\xbcller \xe2\x98\x8e"));
    QCOMPARE(added->getPassword(), QString::fromUtf8("pa\xc3\x9f"));
    // The explicit length 9 covers three letters, two bytes for the accented one, the NUL and
    // "cut". Without it the string would end at the NUL by itself and the test would prove
    // nothing; with it, the facade is shown to drop everything from the NUL on.
    QCOMPARE(engine.modifySipAccount(1, "101", "x", std::string("Jos\xc3\xa9\0cut", 9)), 0);
    QCOMPARE(added->getDisplayName(), QString::fromUtf8("Jos\xc3\xa9"));

    // Results come back as UTF-8 and lists keep their order.
    QCOMPARE(engine.getCallInfo(99), std::string("Invalid line"));
    QCOMPARE(engine.getEnabledSipMethods(), std::string("NONE"));
    std::list<std::string> expected;
    for (const QString &address : EngineSettings::instance()->getLocalAddressList())
        expected.push_back(address.toStdString());
    // std::list compares element by element, so a different order fails as well as a different
    // content.
    QCOMPARE(engine.getAvailableNetworkAddresses(), expected);

    // Codes pass unchanged.
    QCOMPARE(engine.sendSipMessage(1, "\xc3\xa8", "x"), -32);
    // The address is good this time, but only two accounts exist, the added one and the one from
    // the file, so 5 gives -30.
    QCOMPARE(engine.sendSipMessage(5, "sip:a@b", "x"), -30);
    QCOMPARE(engine.startAudioCall("sip:300@127.0.0.3:5090", 10), -41);
    // The expected value is cast because QCOMPARE wants the same type on both sides; the packet
    // loss below is a double for the same reason.
    QCOMPARE(engine.getCallJitterUsecs(-1), int64_t(-41));
    QCOMPARE(engine.getCallPacketLoss(-1), -41.0);
    QCOMPARE(engine.shutdown(), 0);
    QCOMPARE(engine.getManualSipMethods(), std::string("ERROR - Init() not done"));
}

void TestCallApiRefusals::qtFacadeForwards()
{
    writeIni(2);
    ORXQtEngine engine(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(engine.answerAudioCall(0), -1);
    QCOMPARE(engine.getCallInfo(0), QStringLiteral("Invalid line"));
    QCOMPARE(engine.addSipAccount(QStringLiteral("200"), QString(), QString()), 0);
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.answerAudioCall(1), -42);
    QCOMPARE(engine.getLineOnHoldStatus(4), -41);
    // One added account and two from the file make three, so 4 is the first number refused and 3
    // is accepted.
    QCOMPARE(engine.setActiveSipAccount(4), -30);
    QCOMPARE(engine.setActiveSipAccount(3), 0);
    // A valid line without a call gives the full structure with empty elements, unlike the
    // "Invalid line" text expected before init.
    QCOMPARE(engine.getCallInfo(0),
             QStringLiteral("<CallInfo><Caller></Caller><Callee></Callee><CallId></CallId></CallInfo>"));
    QCOMPARE(engine.getCodecInUse(9), QString());
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    // Comes before the application object and any engine, so that the sockets opened later belong
    // to the private network. The addresses are the engine's own from writeIni() and the host in
    // kDestination. If the network cannot be set up, the program fails without running a test.
    if (!SipPeers::enterPrivateNetwork({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}))
        return 1;
    QCoreApplication app(argc, argv);
    TestCallApiRefusals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_callapirefusals.moc"
