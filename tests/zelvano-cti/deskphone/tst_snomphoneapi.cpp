// The Snom desk-phone interface against the scripted desk phone: the
// Action URL settings, key presses, the settings poll with its login page
// and do-not-disturb answers, web credentials, every CSTA document, the
// call registry fed by the phone's callbacks, and the timed sequences
// (DTMF, park, redirect, transfer).
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QTest>

#include <memory>

#include "deskphonenetwork.h"
#include "devices/snomcsta.h"
#include "devices/snomphoneapi.h"
#include "ravinlogger.h"
#include "scripteddeskphone.h"

using namespace DeskPhoneNetwork;

namespace {

const QString kPbx = QStringLiteral("10.0.0.5");
const QByteArray kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const QByteArray kEd4 = "http://www.ecma-international.org/standards/ecma-323/csta/ed4";
const QByteArray kEd5 = "http://www.ecma-international.org/standards/ecma-323/csta/ed5";
const QByteArray kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const QByteArray kSoap = "http://schemas.xmlsoap.org/soap/envelope/";
const QByteArray kDevice = "<deviceID>sip:201@10.0.0.5</deviceID>";

QByteArray setSettings(bool reset)
{
    const char *settings[][3] = {
        {"action_connected_url", "CONNECTED", "n"},   {"action_disconnected_url", "DISCONNECTED", "n"},
        {"action_incoming_url", "INCOMING", "n"},     {"action_outgoing_url", "OUTGOING", "n"},
        {"action_hold", "HOLD", ""},                  {"action_missed_url", "MISSED", "n"},
        {"action_unhold", "UNHOLD", ""},
    };
    QByteArray body = kDecl + "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + kSoap + "\" xmlns:csta=\"" + kEd4
        + "\"><SOAP-ENV:Body><csta:SetSettings>";
    for (const auto &s : settings) {
        QByteArray value;
        if (!reset) {
            value = "http://127.0.0.1:5038/" + QByteArray(s[1])
                + (*s[2] ? "/?parameters%3D$remote%26name%3D$display_remote%26callid%3D$csta_id"
                         : "/?parameters%3D$remote%26callid%3D$csta_id");
        }
        body += "<csta:Setting><csta:name>" + QByteArray(s[0]) + "</csta:name><csta:value>" + value
            + "</csta:value></csta:Setting>";
    }
    return body + "</csta:SetSettings></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The namespace of the document's root element; empty when the document
// is not well-formed XML.
QByteArray rootNamespace(const QByteArray &document, bool *wellFormed)
{
    QXmlStreamReader reader(document);
    QByteArray ns;
    bool first = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (first && reader.isStartElement()) {
            ns = reader.namespaceUri().toUtf8();
            first = false;
        }
    }
    *wellFormed = !reader.hasError();
    return ns;
}

enum Op { MakeCall, Answer, Hangup, Hold, Retrieve, Dtmf, Redirect, ForwardOn, ForwardOff };

// The interface with a clock the test can move on.
class ClockedSnomPhoneApi : public SnomPhoneApi
{
public:
    using SnomPhoneApi::SnomPhoneApi;
    qint64 skewMs = 0;

protected:
    qint64 monotonicMs() const override { return SnomPhoneApi::monotonicMs() + skewMs; }
};

} // namespace

class TestSnomPhoneApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionSetsActionUrlsAndPolls();
    void unansweringPhoneIsToldOnce();
    void statusPollEveryTenSeconds();
    void keyPress_data();
    void keyPress();
    void dndKeyPollsAgain();
    void credentialsReachThePhone_data();
    void credentialsReachThePhone();
    void loginPageClosesTheListenerUntilTheNextGoodAnswer();
    void dndStatus_data();
    void dndStatus();
    void cstaBodies_data();
    void cstaBodies();
    void unknownLineSendsNothing();
    void resetEmptiesActionUrls();
    void callEvents();
    void connectedUnknownAndParkSlot();
    void remoteDecoding_data();
    void remoteDecoding();
    void outgoingAndMissed();
    void splitCallback();
    void callbackFromStrangerIgnored();
    void lineIdFromCaller();
    void dtmfSequences_data();
    void dtmfSequences();
    void newSequenceReplacesRunning();
    void parkSendsHashThenEight();
    void parkOfACallThatEndedSendsNoEight();
    void firmwareComparison_data();
    void firmwareComparison();
    void silentPhoneTimesOut();
    void commandGivenUpIsNeverCarriedOut_data();
    void commandGivenUpIsNeverCarriedOut();
    void slowPhoneAnswersEveryClickOnce_data();
    void slowPhoneAnswersEveryClickOnce();
    void sameCommandAfterThePhoneToldIsSent_data();
    void sameCommandAfterThePhoneToldIsSent();
    void lateCallbacksOpenNothing_data();
    void lateCallbacksOpenNothing();
    void hangupOfACallThePhoneHasNotIsTold();
    void refusedCredentialsAreToldOnce_data();
    void refusedCredentialsAreToldOnce();

private:
    SnomPhoneApi *makeApi(const QString &user = QString(), const QString &password = QString(),
                          const QString &firmware = QStringLiteral("8.7.4"));
    qulonglong ring(const QString &remote, const QString &name, const QString &callId);
    QList<QByteArray> cstaBodies() const;
    // CSTA requests the phone has received whose document is that element.
    int cstaCount(const QByteArray &element) const;
    // Ends at once the wait for the phone to take in the requests sent so
    // far (the test hook of the requests' own timer).
    void endDeliveryWaits();
    QString logText() const;

    ScriptedDeskPhone *m_phone = nullptr;
    SnomPhoneApi *m_api = nullptr;
    QTemporaryDir m_logDir;
};

void TestSnomPhoneApi::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_logDir.isValid());
    Logger *log = RavinLogger::instance(QStringLiteral("deskphone tests"))
                      ->createFileLogger(QStringLiteral("deskphone"), m_logDir.filePath(QStringLiteral("log.txt")),
                                         WriterConfig());
    QVERIFY(log);
    PhoneApi::setLogger(log);
}

void TestSnomPhoneApi::init()
{
    m_phone = new ScriptedDeskPhone;
    QVERIFY(m_phone->start(kPhoneIp));
}

void TestSnomPhoneApi::cleanup()
{
    delete m_api;
    m_api = nullptr;
    delete m_phone;
    m_phone = nullptr;
}

QString TestSnomPhoneApi::logText() const
{
    QFile file(m_logDir.filePath(QStringLiteral("log.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

SnomPhoneApi *TestSnomPhoneApi::makeApi(const QString &user, const QString &password, const QString &firmware)
{
    m_api = new ClockedSnomPhoneApi(QStringLiteral("201"), kClientIp, kPbx, user, password, kPhoneIp, firmware);
    // The Action URL settings and the first poll.
    if (!m_phone->waitForRequests(2) || !QTest::qWaitFor([this] { return m_api->isAuthorized(); }, TestWaits::kEventMs))
        qWarning("the phone did not answer the first two requests");
    m_phone->clearRequests();
    return m_api;
}

qulonglong TestSnomPhoneApi::ring(const QString &remote, const QString &name, const QString &callId)
{
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    m_phone->callBack(QStringLiteral("incoming"), remote, name, callId);
    return incoming.isEmpty() ? 0 : incoming.at(0).at(2).toULongLong();
}

QList<QByteArray> TestSnomPhoneApi::cstaBodies() const
{
    QList<QByteArray> out;
    for (const auto &r : m_phone->requestsTo("/csta"))
        out << r.body;
    return out;
}

int TestSnomPhoneApi::cstaCount(const QByteArray &element) const
{
    int n = 0;
    for (const auto &body : cstaBodies()) {
        if (body.startsWith(kDecl + "<" + element))
            ++n;
    }
    return n;
}

void TestSnomPhoneApi::endDeliveryWaits()
{
    const auto timers = m_api->findChildren<QTimer *>(QStringLiteral("phoneDeliveryTimer"));
    for (QTimer *timer : timers) {
        if (timer->isActive())
            timer->start(0);
    }
}

void TestSnomPhoneApi::constructionSetsActionUrlsAndPolls()
{
    m_api = new SnomPhoneApi(QStringLiteral("201"), kClientIp, kPbx, QString(), QString(), kPhoneIp,
                             QStringLiteral("8.7.4"));
    QSignalSpy good(m_api, &PhoneApi::sigPhoneApiAuthorized);
    QVERIFY(m_phone->waitForRequests(2));
    // The two go out at once, over connections of their own.
    const auto posts = m_phone->requestsTo("/csta");
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.at(0).method, QByteArray("POST"));
    QCOMPARE(posts.at(0).headers.value("content-type"), QByteArray("text/xml"));
    QVERIFY(!posts.at(0).headers.contains("authorization"));
    QCOMPARE(posts.at(0).body, setSettings(false));
    const auto polls = m_phone->requestsTo("/settings.xml");
    QCOMPARE(polls.size(), 1);
    QCOMPARE(polls.at(0).method, QByteArray("GET"));
    QCOMPARE(polls.at(0).target, QByteArray("/settings.xml"));

    QCOMPARE(m_phone->actionUrls().size(), 7);
    QCOMPARE(m_phone->actionUrls().value(QStringLiteral("action_hold")),
             QStringLiteral("http://127.0.0.1:5038/HOLD/?parameters%3D$remote%26callid%3D$csta_id"));

    QVERIFY(QTest::qWaitFor([&] { return good.size() == 1; }, TestWaits::kEventMs));
    QCOMPARE(good.at(0).at(0).toInt(), 1);
    QTest::qWait(100);
    QCOMPARE(good.size(), 1);
}

void TestSnomPhoneApi::statusPollEveryTenSeconds()
{
    makeApi();
    auto *timer = m_api->findChild<QTimer *>(QStringLiteral("statusTimer"));
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), SnomPhoneApi::StatusIntervalMs);
    QCOMPARE(SnomPhoneApi::StatusIntervalMs, 10000);

    // Fire the wait at once: the poll goes out and the next one is 10 s
    // away again.
    timer->start(0);
    QVERIFY(m_phone->waitForRequests(1, "/settings.xml"));
    QCOMPARE(timer->interval(), 10000);
    QVERIFY(timer->isActive());
    QVERIFY(timer->remainingTime() > 9000);
}

void TestSnomPhoneApi::keyPress_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("hash encoded once") << "#" << QByteArray("/command.htm?key=%23");
    QTest::newRow("star encoded once") << "*" << QByteArray("/command.htm?key=%2A");
    QTest::newRow("digit") << "5" << QByteArray("/command.htm?key=5");
    QTest::newRow("do not disturb") << "DND" << QByteArray("/command.htm?key=DND");
}

void TestSnomPhoneApi::keyPress()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, target);
    makeApi();
    m_api->sendKey(key);
    QVERIFY(m_phone->waitForRequests(1, "/command.htm"));
    const auto press = m_phone->requestsTo("/command.htm").at(0);
    QCOMPARE(press.method, QByteArray("GET"));
    QCOMPARE(press.target, target);
    QVERIFY(!press.headers.contains("authorization"));
}

void TestSnomPhoneApi::dndKeyPollsAgain()
{
    makeApi();
    auto *timer = m_api->findChild<QTimer *>(QStringLiteral("statusTimer"));
    QVERIFY(timer);
    // The regular poll waits: a poll that comes is the key's. (Its spacing
    // from the key press was checked here by the clock, which a busy
    // machine bends.)
    timer->stop();
    m_api->sendKey(QStringLiteral("DND"));
    QVERIFY(m_phone->waitForRequests(1, "/command.htm"));
    QVERIFY(m_phone->waitForRequests(1, "/settings.xml"));
    // The extra poll started the 10 s wait again.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), SnomPhoneApi::StatusIntervalMs);
}

void TestSnomPhoneApi::credentialsReachThePhone_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("digest");
    QTest::newRow("plain") << "secret" << false;
    QTest::newRow("characters of a URL") << "p/a?s#s@x:y%41" << false;
    QTest::newRow("digest") << "secret" << true;
    QTest::newRow("digest, characters of a URL") << "p/a?s#s@x:y%41\"" << true;
}

void TestSnomPhoneApi::credentialsReachThePhone()
{
    QFETCH(QString, password);
    QFETCH(bool, digest);
    m_phone->setCredentials(QStringLiteral("admin"), password);
    m_phone->setDigest(digest);
    QSignalSpy *authError = nullptr;
    makeApi(QStringLiteral("admin"), password);
    authError = new QSignalSpy(m_api, &PhoneApi::sigPhonApiAuthError);
    QVERIFY(m_api->isAuthorized());

    m_api->sendKey(QStringLiteral("#"));
    QVERIFY(m_phone->waitForRequests(1, "/command.htm"));
    QVERIFY(QTest::qWaitFor([&] {
        const auto r = m_phone->requestsTo("/command.htm");
        return !r.isEmpty() && r.last().headers.contains("authorization");
    }, TestWaits::kEventMs));
    const auto press = m_phone->requestsTo("/command.htm").last();
    QCOMPARE(press.user, QStringLiteral("admin"));
    // (A digest carries no password, only a proof the phone checks.)
    QCOMPARE(press.password, digest ? QString() : password);
    QCOMPARE(press.target, QByteArray("/command.htm?key=%23"));

    m_phone->clearRequests();
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] {
        const auto r = m_phone->requestsTo("/settings.cfg");
        return !r.isEmpty() && r.last().headers.contains("authorization") && r.last().user == QLatin1String("admin");
    }, TestWaits::kEventMs));
    QVERIFY(m_phone->requestsTo("/settings.xml").isEmpty());
    QTest::qWait(50);
    QCOMPARE(authError->size(), 0);
    delete authError;
}

void TestSnomPhoneApi::loginPageClosesTheListenerUntilTheNextGoodAnswer()
{
    m_phone->setLoginPage(true);
    m_api = new SnomPhoneApi(QStringLiteral("201"), kClientIp, kPbx, QString(), QString(), kPhoneIp,
                             QStringLiteral("8.7.4"));
    QSignalSpy authError(m_api, &PhoneApi::sigPhonApiAuthError);
    QSignalSpy authorized(m_api, &PhoneApi::sigPhoneApiAuthorized);
    // Two login pages: the Action URL settings and the first poll.
    QVERIFY(QTest::qWaitFor([&] { return authError.size() == 1; }, TestWaits::kEventMs));
    m_api->sendKey(QStringLiteral("1"));
    QVERIFY(m_phone->waitForRequests(3));
    QTest::qWait(100);
    QCOMPARE(authError.size(), 1);
    QCOMPARE(authorized.size(), 0);
    QVERIFY(!m_api->isAuthorized());

    // The listener is closed while the phone refuses us.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(kClientIp), 5038);
    QVERIFY(!probe.waitForConnected(1000));

    // The phone answers correctly again: its callbacks reach us again (they
    // were refused for the rest of the session).
    m_phone->setLoginPage(false);
    QCOMPARE(m_phone->setSettingsCount(), 0);
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] { return authorized.size() == 1; }, TestWaits::kEventMs));
    QCOMPARE(authorized.at(0).at(0).toInt(), 1);
    QVERIFY(m_api->isAuthorized());
    // It refused the Action URLs too: it is told them again.
    QVERIFY(QTest::qWaitFor([&] { return m_phone->setSettingsCount() == 1; }, TestWaits::kEventMs));
    QVERIFY(!m_phone->actionUrls().value(QStringLiteral("action_incoming_url")).isEmpty());
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    const ScriptedDeskPhone::Exchange reached =
        m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                          QStringLiteral("7"));
    QVERIFY(reached.connected);
    QVERIFY(!incoming.isEmpty() || incoming.wait(TestWaits::kEventMs));
    QCOMPARE(incoming.first().at(0).toString(), QStringLiteral("0612345"));

    // A login page after a good answer is told again, and closes again.
    m_phone->setLoginPage(true);
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] { return !m_api->isAuthorized(); }, TestWaits::kEventMs));
    QCOMPARE(authError.size(), 2);
    QTcpSocket closedAgain;
    closedAgain.connectToHost(QHostAddress(kClientIp), 5038);
    QVERIFY(!closedAgain.waitForConnected(500));
}

void TestSnomPhoneApi::dndStatus_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true << true;
    QTest::newRow("off") << true << false;
    QTest::newRow("no marker") << false << false;
}

void TestSnomPhoneApi::dndStatus()
{
    QFETCH(bool, marker);
    QFETCH(bool, on);
    m_phone->setDnd(on);
    m_phone->setSettingsWithoutDnd(!marker);
    makeApi();
    QSignalSpy dnd(m_api, &PhoneApi::sigDndStatusChanged);
    // The same state twice is reported twice.
    for (int i = 0; i < 2; ++i) {
        QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
        QVERIFY(m_phone->waitForRequests(i + 1, "/settings.xml"));
    }
    if (marker) {
        QVERIFY(QTest::qWaitFor([&] { return dnd.size() == 2; }, TestWaits::kEventMs));
        QCOMPARE(dnd.at(0).at(0).toBool(), on);
        QCOMPARE(dnd.at(1).at(0).toBool(), on);
    } else {
        QTest::qWait(200);
        QCOMPARE(dnd.size(), 0);
    }
}

void TestSnomPhoneApi::cstaBodies_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("callId");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QByteArray>("rootNs");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray ed5Xsi = " xmlns='" + kEd5 + "' xmlns:xsi='" + kXsi + "'>";
    const QByteArray callAndDevice = "<callID>7</callID>" + kDevice;

    QTest::newRow("make call") << int(MakeCall) << "123" << "7" << "8.7.4" << kEd5
                               << kDecl + "<MakeCall" + ed5Xsi + "<callingDevice>sip:201@10.0.0.5</callingDevice>"
                                      "<calledDirectoryNumber>123</calledDirectoryNumber>"
                                      "<autoOriginate>doNotPrompt</autoOriginate></MakeCall>";
    QTest::newRow("make call, hostile number")
        << int(MakeCall) << "1&2</calledDirectoryNumber><x>" << "7" << "8.7.4" << kEd5
        << kDecl + "<MakeCall" + ed5Xsi + "<callingDevice>sip:201@10.0.0.5</callingDevice>"
               "<calledDirectoryNumber>1&amp;2&lt;/calledDirectoryNumber&gt;&lt;x&gt;</calledDirectoryNumber>"
               "<autoOriginate>doNotPrompt</autoOriginate></MakeCall>";
    QTest::newRow("answer") << int(Answer) << "" << "7" << "8.7.4" << kEd5
                            << kDecl + "<AnswerCall xmlns=\"" + kEd5 + "\"><callToBeAnswered>" + callAndDevice
                                   + "</callToBeAnswered></AnswerCall>";
    QTest::newRow("hang up") << int(Hangup) << "" << "7" << "8.7.4" << kEd5
                             << kDecl + "<ClearConnection" + ed5Xsi + "<connectionToBeCleared>" + callAndDevice
                                    + "</connectionToBeCleared></ClearConnection>";
    QTest::newRow("hang up, hostile call id")
        << int(Hangup) << "" << "a&b<c>\"d" << "8.7.4" << kEd5
        << kDecl + "<ClearConnection" + ed5Xsi + "<connectionToBeCleared><callID>a&amp;b&lt;c&gt;\"d</callID>"
               + kDevice + "</connectionToBeCleared></ClearConnection>";
    QTest::newRow("hold") << int(Hold) << "" << "7" << "8.7.4" << kEd4
                          << kDecl + "<HoldCall xmlns=\"" + kEd4 + "\"><callToBeHeld>" + callAndDevice
                                 + "</callToBeHeld></HoldCall>";
    QTest::newRow("retrieve") << int(Retrieve) << "" << "7" << "8.7.4" << kEd4
                              << kDecl + "<RetrieveCall xmlns=\"" + kEd4 + "\"><callToBeRetrieved>"
                                     + callAndDevice + "</callToBeRetrieved></RetrieveCall>";
    QTest::newRow("digits in one request")
        << int(Dtmf) << "12#*" << "7" << "8.7.4" << QByteArray()
        << kDecl + "<GenerateDigits><connectionToSendDigits>" + callAndDevice
               + "</connectionToSendDigits><digitMode>DTMF</digitMode><charactersToSend>12#*</charactersToSend>"
                 "</GenerateDigits>";
    QTest::newRow("redirect by deflect") << int(Redirect) << "0612345" << "7" << "8.7.4" << kEd5
                                         << kDecl + "<DeflectCall" + ed5Xsi + "<callToBeDiverted>" + callAndDevice
                                                + "</callToBeDiverted><newDestination><device>0612345</device>"
                                                  "</newDestination></DeflectCall>";
    QTest::newRow("redirect by deflect, newer firmware")
        << int(Redirect) << "<9>" << "7" << "10.1.33.33" << kEd5
        << kDecl + "<DeflectCall" + ed5Xsi + "<callToBeDiverted>" + callAndDevice
               + "</callToBeDiverted><newDestination><device>&lt;9&gt;</device></newDestination></DeflectCall>";
    QTest::newRow("forward on") << int(ForwardOn) << "333" << "7" << "8.7.4" << kSoap
                                << kDecl + "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + kSoap + "\" xmlns:csta=\"" + kEd4
                                       + "\"><SOAP-ENV:Body><device>sip:201@10.0.0.5</device>"
                                         "<forwardingType>forwardImmediate</forwardingType>"
                                         "<activateForward>true</activateForward><forwardDN>333</forwardDN>"
                                         "<ringDuration></ringDuration></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    QTest::newRow("forward off keeps the number")
        << int(ForwardOff) << "333" << "7" << "8.7.4" << kSoap
        << kDecl + "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + kSoap + "\" xmlns:csta=\"" + kEd4
               + "\"><SOAP-ENV:Body><device>sip:201@10.0.0.5</device>"
                 "<forwardingType>forwardImmediate</forwardingType>"
                 "<activateForward>false</activateForward><forwardDN>333</forwardDN>"
                 "<ringDuration></ringDuration></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

void TestSnomPhoneApi::cstaBodies()
{
    QFETCH(int, op);
    QFETCH(QString, argument);
    QFETCH(QString, callId);
    QFETCH(QString, firmware);
    QFETCH(QByteArray, rootNs);
    QFETCH(QByteArray, expected);

    makeApi(QString(), QString(), firmware);
    const qulonglong line = ring(QStringLiteral("0*105%40pbx"), QStringLiteral("Front%20Desk"), callId);
    QCOMPARE(line, qulonglong(2));

    switch (op) {
    case MakeCall: m_api->makeCall(argument); break;
    case Answer: m_api->answerCall(line); break;
    case Hangup: m_api->hangupCall(line); break;
    case Hold: m_api->putCallOnHold(line); break;
    case Retrieve: m_api->retrieveCall(line); break;
    case Dtmf: m_api->sendDtmfCode(argument, line); break;
    case Redirect: m_api->redirectCall(argument, line); break;
    case ForwardOn: m_api->setCallForward(argument, true); break;
    case ForwardOff: m_api->setCallForward(argument, false); break;
    }
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    const auto post = m_phone->requestsTo("/csta").at(0);
    QCOMPARE(post.target, QByteArray("/csta"));
    QCOMPARE(post.headers.value("content-type"), QByteArray("text/xml"));
    QVERIFY(!post.headers.contains("authorization"));
    QCOMPARE(post.body, expected);
    bool wellFormed = false;
    QCOMPARE(rootNamespace(post.body, &wellFormed), rootNs);
    QVERIFY(wellFormed);
    QVERIFY(!post.body.contains('\n'));
}

void TestSnomPhoneApi::unknownLineSendsNothing()
{
    makeApi();
    const qulonglong line = ring(QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    QSignalSpy ended(m_api, &PhoneApi::sigDisconnectedCall);
    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toULongLong(), line);

    const int before = logText().count(QStringLiteral("ERROR: callId not found"));
    m_api->hangupCall(line);
    m_api->answerCall(99);
    m_api->putCallOnHold(99);
    m_api->retrieveCall(99);
    m_api->sendDtmfCode(QStringLiteral("1"), 99);
    m_api->redirectCall(QStringLiteral("5"), 99);
    m_api->parkCall(99);
    m_api->attendedTransfer(QStringLiteral("5"), PhoneApi::NoLineId);
    QTest::qWait(400);
    QVERIFY(m_phone->requestsTo("/csta").isEmpty());
    QCOMPARE(logText().count(QStringLiteral("ERROR: callId not found")) - before, 7);
    QVERIFY(logText().contains(QStringLiteral("[10]")));
}

void TestSnomPhoneApi::resetEmptiesActionUrls()
{
    makeApi();
    QVERIFY(!m_api->isResetAcknowledged());
    m_api->resetActionUrlParameters();
    QVERIFY(!m_api->isResetAcknowledged());
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QCOMPARE(m_phone->requestsTo("/csta").at(0).body, setSettings(true));
    QVERIFY(QTest::qWaitFor([this] { return m_api->isResetAcknowledged(); }, TestWaits::kEventMs));
    QCOMPARE(m_phone->actionUrls().value(QStringLiteral("action_incoming_url")), QString());
}

void TestSnomPhoneApi::callEvents()
{
    makeApi();
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    QSignalSpy connected(m_api, &PhoneApi::sigConnectedCall);
    QSignalSpy held(m_api, &PhoneApi::sigHoldCall);
    QSignalSpy ended(m_api, &PhoneApi::sigDisconnectedCall);

    const auto reply = m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0*105%40pbx"),
                                         QStringLiteral("Front%20Desk"), QStringLiteral("7"));
    QVERIFY(reply.closedByPeer);
    QVERIFY2(reply.reply.startsWith("HTTP/1.0 200 Ok\r\nContent-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                                    "<h1>ActionUrl request accepted</h1>\n"),
             reply.reply.constData());
    QVERIFY(reply.reply.endsWith('\n'));
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(incoming.at(0), (QList<QVariant>{QStringLiteral("105"), QStringLiteral("Front Desk"), qulonglong(2)}));

    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0*105%40pbx"), QStringLiteral("Front%20Desk"),
                      QStringLiteral("7"));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.at(0), (QList<QVariant>{QStringLiteral("\"Front Desk\" 0*105"), qulonglong(2)}));

    m_phone->callBack(QStringLiteral("hold"), QStringLiteral("105"), QString(), QStringLiteral("7"));
    m_phone->callBack(QStringLiteral("unhold"), QStringLiteral("105"), QString(), QStringLiteral("7"));
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.at(0), (QList<QVariant>{qulonglong(2), false}));
    QCOMPARE(held.at(1), (QList<QVariant>{qulonglong(2), true}));

    // The registry holds {105, 7}: answering it names call 7.
    m_api->answerCall(2);
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QVERIFY(m_phone->requestsTo("/csta").at(0).body.contains("<callID>7</callID>"));

    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(0).at(0).toULongLong(), qulonglong(2));
    QCOMPARE(ended.at(1).at(0).toULongLong(), qulonglong(0));

    // Ids are never reused.
    QCOMPARE(ring(QStringLiteral("106"), QStringLiteral("y"), QStringLiteral("8")), qulonglong(3));
}

void TestSnomPhoneApi::connectedUnknownAndParkSlot()
{
    makeApi();
    m_api->setParkSlotRange(701, 720);
    QSignalSpy connected(m_api, &PhoneApi::sigConnectedCall);

    // Picked up elsewhere: a new line and record.
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0*\"230\"%40pbx"), QString(), QStringLiteral("11"));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(connected.at(0), (QList<QVariant>{QStringLiteral("230"), qulonglong(2)}));
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("230")), qulonglong(2));

    // A parked call picked up from slot 705: its party's name, no quotes.
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("705"), QStringLiteral("Mario%20Rossi"),
                      QStringLiteral("12"));
    QCOMPARE(connected.size(), 2);
    QCOMPARE(connected.at(1), (QList<QVariant>{QStringLiteral("Mario Rossi"), qulonglong(3)}));

    QVERIFY(m_api->isParkSlot(701));
    QVERIFY(m_api->isParkSlot(720));
    QVERIFY(!m_api->isParkSlot(700));
    QVERIFY(!m_api->isParkSlot(721));
    m_api->setParkSlotRange(0, 720);
    QVERIFY(!m_api->isParkSlot(705));
}

void TestSnomPhoneApi::remoteDecoding_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedRemote");
    QTest::addColumn<QString>("expectedName");

    QTest::newRow("cut at the host") << "abc%40host" << "n" << "ABC" << "n";
    QTest::newRow("star") << "12%2A34" << "n" << "12*34" << "n";
    QTest::newRow("hash") << "%2334" << "n" << "#34" << "n";
    QTest::newRow("zero star removed") << "0*0*105" << "n" << "105" << "n";
    QTest::newRow("utf-8 name, plus kept") << "105" << "Citt%C3%A0+Alta" << "105" << QString::fromUtf8("Città+Alta");
    QTest::newRow("plus encoded") << "%2B39055123456" << "Rita%20Neri" << "+39055123456" << "Rita Neri";
    QTest::newRow("blanks encoded, plus kept") << "+39%20055%20123456%40pbx" << "Rita" << "+39055123456" << "Rita";
}

void TestSnomPhoneApi::remoteDecoding()
{
    QFETCH(QString, remote);
    QFETCH(QString, name);
    QFETCH(QString, expectedRemote);
    QFETCH(QString, expectedName);
    makeApi();
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    m_phone->callBack(QStringLiteral("incoming"), remote, name, QStringLiteral("5"));
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(incoming.at(0).at(0).toString(), expectedRemote);
    QCOMPARE(incoming.at(0).at(1).toString(), expectedName);
}

void TestSnomPhoneApi::outgoingAndMissed()
{
    makeApi();
    QSignalSpy outgoing(m_api, &PhoneApi::sigOutgoingCall);
    QSignalSpy missed(m_api, &PhoneApi::sigMissedCall);
    m_phone->callBack(QStringLiteral("outgoing"), QStringLiteral("0*300%40pbx"), QStringLiteral("0*Desk"),
                      QStringLiteral("21"));
    QCOMPARE(outgoing.size(), 1);
    QCOMPARE(outgoing.at(0), (QList<QVariant>{QStringLiteral("300"), QStringLiteral("Desk"), qulonglong(2)}));

    const qulonglong line = ring(QStringLiteral("0*400%40pbx"), QStringLiteral("x"), QStringLiteral("22"));
    m_phone->callBack(QStringLiteral("missed"), QStringLiteral("0*400%40pbx"), QStringLiteral("x"), QStringLiteral("22"));
    QCOMPARE(missed.size(), 1);
    QCOMPARE(missed.at(0), (QList<QVariant>{QStringLiteral("0*400"), line}));
    m_phone->callBack(QStringLiteral("missed"), QStringLiteral("400"), QStringLiteral("x"), QStringLiteral("22"));
    QCOMPARE(missed.at(1).at(1).toULongLong(), qulonglong(0));
    QVERIFY(logText().contains(QStringLiteral("New missed call - cstaId: 22")));
}

void TestSnomPhoneApi::splitCallback()
{
    makeApi();
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    // The first segment ends before " HTTP/1.1": it alone is the request.
    const auto reply = m_phone->callBack(QStringLiteral("incoming"), QStringLiteral("0*105%40pbx"),
                                         QStringLiteral("Front%20Desk"), QStringLiteral("7"), true);
    QVERIFY(reply.reply.startsWith("HTTP/1.0 200 Ok\r\n"));
    QCOMPARE(incoming.size(), 1);
    QCOMPARE(incoming.at(0), (QList<QVariant>{QStringLiteral("105"), QStringLiteral("Front Desk"), qulonglong(2)}));
    QTest::qWait(100);
    QCOMPARE(incoming.size(), 1);
}

void TestSnomPhoneApi::callbackFromStrangerIgnored()
{
    makeApi();
    QSignalSpy incoming(m_api, &PhoneApi::sigIncomingCall);
    const QByteArray request = m_phone->callbackRequest(QStringLiteral("incoming"), QStringLiteral("105"),
                                                        QStringLiteral("x"), QStringLiteral("7"));
    QVERIFY(!request.isEmpty());
    const auto exchange = ScriptedDeskPhone::sendRaw(kOtherIp, kClientIp, 5038, {request});
    QVERIFY(exchange.connected);
    QVERIFY(exchange.closedByPeer);
    QCOMPARE(exchange.reply, QByteArray());
    QCOMPARE(incoming.size(), 0);
}

void TestSnomPhoneApi::lineIdFromCaller()
{
    makeApi();
    ring(QStringLiteral("0*105%40pbx"), QStringLiteral("Front%20Desk"), QStringLiteral("7"));
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("105")), qulonglong(2));
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("abc")), PhoneApi::NoLineId);
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("1*5")), PhoneApi::NoLineId);
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("")), PhoneApi::NoLineId);

    // A caller the phone has not told is answered from what it has told,
    // without waiting: nothing else runs meanwhile (a caller the phone
    // never has held its caller three seconds, the PBX's link with it).
    const auto ranMeanwhile = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(this, [ranMeanwhile] { *ranMeanwhile = true; }, Qt::QueuedConnection);
    QCOMPARE(m_api->getLineIdFromCaller(QStringLiteral("999")), PhoneApi::NoLineId);
    QVERIFY(!*ranMeanwhile);
    QTRY_VERIFY(*ranMeanwhile);
}

void TestSnomPhoneApi::dtmfSequences_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("attended");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("sent");

    QTest::newRow("attended transfer") << "8.7.4" << true << "123" << "*4123#";
    QTest::newRow("redirect below 8.7.4") << "8.7.3" << false << "55" << "#455#";
    QTest::newRow("redirect, two-part firmware") << "8.7" << false << "6" << "#46#";
}

void TestSnomPhoneApi::dtmfSequences()
{
    QFETCH(QString, firmware);
    QFETCH(bool, attended);
    QFETCH(QString, number);
    QFETCH(QString, sent);

    makeApi(QString(), QString(), firmware);
    const qulonglong line = ring(QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    if (attended)
        m_api->attendedTransfer(number, line);
    else
        m_api->redirectCall(number, line);
    // One character per tick of the sequence's timer, never a burst: the
    // test ticks it by hand, and after each tick every request sent so far
    // has been answered, so has arrived.
    auto *timer = m_api->findChild<QTimer *>(QStringLiteral("dtmfTimer"));
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), SnomPhoneApi::DtmfIntervalMs);
    QVERIFY(m_phone->requestsTo("/csta").isEmpty());
    timer->stop();
    timer->setSingleShot(true);
    auto *http = m_api->findChild<QNetworkAccessManager *>();
    QVERIFY(http);
    for (int tick = 1; tick <= sent.size(); ++tick) {
        timer->start(0);
        QVERIFY(m_phone->waitForRequests(tick, "/csta"));
        QTRY_VERIFY_WITH_TIMEOUT(http->findChildren<QNetworkReply *>().isEmpty(), TestWaits::kEventMs);
        QCOMPARE(m_phone->requestsTo("/csta").size(), tick);
    }
    // The sequence is over: a further tick sends nothing.
    QVERIFY(!timer->isActive());
    timer->start(0);
    QTRY_VERIFY(!timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(http->findChildren<QNetworkReply *>().isEmpty(), TestWaits::kEventMs);
    const auto posts = m_phone->requestsTo("/csta");
    QCOMPARE(posts.size(), sent.size());
    for (int i = 0; i < posts.size(); ++i) {
        QVERIFY(posts.at(i).body.contains("<callID>7</callID>"));
        QVERIFY(posts.at(i).body.contains("<charactersToSend>" + QByteArray(1, sent.at(i).toLatin1())
                                          + "</charactersToSend>"));
    }
}

void TestSnomPhoneApi::newSequenceReplacesRunning()
{
    makeApi();
    const qulonglong first = ring(QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    const qulonglong second = ring(QStringLiteral("106"), QStringLiteral("y"), QStringLiteral("8"));
    m_api->attendedTransfer(QStringLiteral("99999"), first);
    QVERIFY(m_phone->waitForRequests(2, "/csta"));
    m_api->attendedTransfer(QStringLiteral("1"), second);
    // Two digits of the first, four of the second; then none is left.
    QVERIFY(m_phone->waitForRequests(6, "/csta"));
    QTRY_VERIFY(!m_api->findChild<QTimer *>(QStringLiteral("dtmfTimer"))->isActive());
    const auto posts = m_phone->requestsTo("/csta");
    QByteArray digits;
    for (const auto &p : posts) {
        const int at = p.body.indexOf("<charactersToSend>") + 18;
        digits += p.body.mid(at, 1);
        if (p.body.contains("<callID>8</callID>"))
            digits += '@';
    }
    // "*4" of the first, then "*", "4", "1", "#" on the second call.
    QCOMPARE(digits, QByteArray("*4*@4@1@#@"));
}

void TestSnomPhoneApi::parkSendsHashThenEight()
{
    makeApi();
    const qulonglong line = ring(QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    // The pause between the digits runs no event loop inside the click: work
    // already waiting (a PBX notice, a phone callback) is not handled in it.
    bool ranInside = false;
    QTimer::singleShot(0, m_api, [&ranInside]() { ranInside = true; });
    m_api->parkCall(line);
    QVERIFY(!ranInside);
    QVERIFY(m_phone->waitForRequests(2, "/csta"));
    const auto posts = m_phone->requestsTo("/csta");
    QCOMPARE(posts.size(), 2);
    const QByteArray body = kDecl + "<GenerateDigits><connectionToSendDigits><callID>7</callID>" + kDevice
        + "</connectionToSendDigits><digitMode>DTMF</digitMode><charactersToSend>#</charactersToSend>"
          "</GenerateDigits>";
    QCOMPARE(posts.at(0).body, body);
    QCOMPARE(posts.at(1).body, QByteArray(body).replace("<charactersToSend>#", "<charactersToSend>8"));
    QVERIFY2(posts.at(1).atMs - posts.at(0).atMs >= 150, qPrintable(QString::number(posts.at(1).atMs - posts.at(0).atMs)));
}

void TestSnomPhoneApi::parkOfACallThatEndedSendsNoEight()
{
    makeApi();
    QSignalSpy ended(m_api, &PhoneApi::sigDisconnectedCall);
    const qulonglong line = ring(QStringLiteral("105"), QStringLiteral("x"), QStringLiteral("7"));
    m_api->parkCall(line);
    // A timer started after the pause's, as long, expires after it.
    QTimer pauseOver;
    pauseOver.setSingleShot(true);
    QSignalSpy over(&pauseOver, &QTimer::timeout);
    pauseOver.start(SnomPhoneApi::ParkDigitPauseMs);
    m_phone->callBack(QStringLiteral("disconnected"), QStringLiteral("105"), QStringLiteral("x"),
                      QStringLiteral("7"));
    QCOMPARE(ended.size(), 1);
    QVERIFY(over.wait(TestWaits::kEventMs));
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(QStringLiteral("Call ended before it was parked")), TestWaits::kEventMs);
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    for (const auto &post : m_phone->requestsTo("/csta"))
        QVERIFY(!post.body.contains("<charactersToSend>8</charactersToSend>"));
}

void TestSnomPhoneApi::firmwareComparison_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("atLeast");

    QTest::newRow("equal") << "8.7.4" << "8.7.4" << true;
    QTest::newRow("minor above") << "8.8.0" << "8.7.4" << true;
    QTest::newRow("major above") << "9.0.0" << "8.7.4" << true;
    QTest::newRow("fourth part ignored") << "8.7.4.99" << "8.7.4" << true;
    QTest::newRow("below") << "8.7.3" << "8.7.4" << false;
    QTest::newRow("numeric, not text") << "8.6.10" << "8.7.4" << false;
    QTest::newRow("two parts") << "8.7" << "8.7.4" << false;
    QTest::newRow("text part counts 0") << "8.x.9" << "8.0.4" << true;
}

void TestSnomPhoneApi::firmwareComparison()
{
    QFETCH(QString, firmware);
    QFETCH(QString, version);
    QFETCH(bool, atLeast);
    makeApi(QString(), QString(), firmware);
    QCOMPARE(m_api->isFirmwareAtLeast(version), atLeast);
}

void TestSnomPhoneApi::silentPhoneTimesOut()
{
    m_phone->setSilent(true);
    m_api = new SnomPhoneApi(QStringLiteral("201"), kClientIp, kPbx, QString(), QString(), kPhoneIp,
                             QStringLiteral("8.7.4"));
    m_api->resetActionUrlParameters();
    QVERIFY(m_phone->waitForRequests(3));
    QVERIFY(!m_api->isResetAcknowledged());
    // The request's own time-out ends the wait with an error reply, which
    // still counts as the phone's answer.
    const auto waits = m_api->findChildren<QTimer *>(QStringLiteral("phoneAnswerTimer"));
    QVERIFY(!waits.isEmpty());
    for (QTimer *timer : waits)
        timer->start(0);
    QVERIFY(QTest::qWaitFor([this] { return m_api->isResetAcknowledged(); }, TestWaits::kEventMs));
    QVERIFY(!m_api->isAuthorized());
}

// A phone that stops answering (switched off, unplugged) is told once,
// however many requests fail, and again once when it answers; the failed
// requests were dropped without a word and "Chiama" did nothing.
void TestSnomPhoneApi::unansweringPhoneIsToldOnce()
{
    makeApi(QString(), QString());
    QSignalSpy reachable(m_api, &PhoneApi::sigPhoneReachable);
    delete m_phone;
    m_phone = nullptr;
    m_api->makeCall(QStringLiteral("204"));
    m_api->sendKey(QStringLiteral("1"));
    QTRY_COMPARE(reachable.count(), 1);
    QCOMPARE(reachable.first().first().toBool(), false);
    m_api->sendKey(QStringLiteral("2"));
    QTest::qWait(200);
    QCOMPARE(reachable.count(), 1);

    m_phone = new ScriptedDeskPhone;
    QVERIFY(m_phone->start(kPhoneIp));
    m_api->sendKey(QStringLiteral("3"));
    QTRY_COMPARE(reachable.count(), 2);
    QCOMPARE(reachable.last().first().toBool(), true);
    QVERIFY(m_phone->waitForRequests(1, "/command.htm"));

    // Losing the phone is a warning; its return is logged as news.
    const QStringList lines = logText().split(QLatin1Char('\n'));
    const QStringList lost = lines.filter(QStringLiteral("The phone does not answer"));
    const QStringList back = lines.filter(QStringLiteral("The phone answers again"));
    QCOMPARE(lost.size(), 1);
    QCOMPARE(back.size(), 1);
    QVERIFY2(lost.first().contains(QStringLiteral("[100]")), qPrintable(lost.first()));
    QVERIFY2(back.first().contains(QStringLiteral("[1000]")), qPrintable(back.first()));
}

void TestSnomPhoneApi::commandGivenUpIsNeverCarriedOut_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QByteArray>("element");
    QTest::newRow("hang-up") << int(Hangup) << QByteArray("ClearConnection");
    QTest::newRow("hold") << int(Hold) << QByteArray("HoldCall");
}

// The phone's packets are lost (a cable, a switch port) while the user
// hangs up: the request is given up and told. Back on the network, the
// phone got the request all the same seconds later and hung up the call
// the user was still on: TCP retransmitted the request the client had
// given up.
void TestSnomPhoneApi::commandGivenUpIsNeverCarriedOut()
{
    QFETCH(int, op);
    QFETCH(QByteArray, element);
    makeApi();
    const qulonglong line = ring(QStringLiteral("0612345"), QStringLiteral("Rossi"), QStringLiteral("7"));
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                      QStringLiteral("7"));
    QSignalSpy reachable(m_api, &PhoneApi::sigPhoneReachable);

    QVERIFY(m_phone->setDropped(true));
    if (op == Hangup)
        m_api->hangupCall(line);
    else
        m_api->putCallOnHold(line);
    endDeliveryWaits();
    QVERIFY(QTest::qWaitFor([&] { return !reachable.isEmpty(); }, TestWaits::kEventMs));
    QCOMPARE(reachable.first().first().toBool(), false);

    // Back on the network: the phone answers again.
    QVERIFY(m_phone->setDropped(false));
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] { return reachable.size() == 2; }, TestWaits::kEventMs));
    QCOMPARE(reachable.last().first().toBool(), true);
    // Nothing of the request is left to be sent: no connection of this
    // machine holds a byte the phone has not taken. A request still held
    // reaches the phone before this wait ends, and the key press after it
    // is read after it.
    QVERIFY(QTest::qWaitFor([this] { return m_phone->unacknowledgedBytesToPhone() == 0; }, 60000));
    m_api->sendKey(QStringLiteral("9"));
    QVERIFY(m_phone->waitForRequests(1, "/command.htm"));
    QCOMPARE(cstaCount(element), 0);
}

void TestSnomPhoneApi::slowPhoneAnswersEveryClickOnce_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("2 s") << 2000;
    QTest::newRow("5 s") << 5000;
}

// A phone that takes seconds to answer still answers: it was reported as
// not answering (and back, and gone again) while every command worked, and
// a second click while the first was pending sent the command twice.
void TestSnomPhoneApi::slowPhoneAnswersEveryClickOnce()
{
    QFETCH(int, delayMs);
    makeApi();
    const qulonglong line = ring(QStringLiteral("0612345"), QStringLiteral("Rossi"), QStringLiteral("7"));
    QSignalSpy reachable(m_api, &PhoneApi::sigPhoneReachable);
    auto *http = m_api->findChild<QNetworkAccessManager *>();
    QVERIFY(http);
    QSignalSpy answers(http, &QNetworkAccessManager::finished);
    m_phone->setAnswerDelay(delayMs);

    // Every button clicked twice while the phone takes its time; the poll
    // comes round twice.
    m_api->answerCall(line);
    m_api->answerCall(line);
    m_api->putCallOnHold(line);
    m_api->putCallOnHold(line);
    m_api->retrieveCall(line);
    m_api->retrieveCall(line);
    m_api->hangupCall(line);
    m_api->hangupCall(line);
    m_api->makeCall(QStringLiteral("204"));
    m_api->makeCall(QStringLiteral("204"));
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(m_phone->waitForRequests(6));
    // The phone has taken the requests in: being slow is no failure.
    endDeliveryWaits();

    QVERIFY(QTest::qWaitFor([&] { return answers.size() >= 6; }, TestWaits::kEventMs + delayMs));
    QVERIFY(QTest::qWaitFor([this] { return m_phone->connectionsWithoutRequest() == 0; }, TestWaits::kEventMs));
    QCOMPARE(cstaCount("AnswerCall"), 1);
    QCOMPARE(cstaCount("HoldCall"), 1);
    QCOMPARE(cstaCount("RetrieveCall"), 1);
    QCOMPARE(cstaCount("ClearConnection"), 1);
    QCOMPARE(cstaCount("MakeCall"), 1);
    QCOMPARE(m_phone->requestsTo("/settings.xml").size(), 1);
    QCOMPARE(answers.size(), 6);
    QCOMPARE(reachable.size(), 0);

    // Answered, the same command goes out again at the next click.
    m_phone->setAnswerDelay(0);
    m_api->putCallOnHold(line);
    QVERIFY(QTest::qWaitFor([this] { return cstaCount("HoldCall") == 2; }, TestWaits::kEventMs));
}

void TestSnomPhoneApi::sameCommandAfterThePhoneToldIsSent_data()
{
    // What the phone tells between the two commands: callbacks as
    // "event id".
    QTest::addColumn<int>("op");
    QTest::addColumn<QStringList>("between");
    QTest::addColumn<QByteArray>("element");
    QTest::newRow("201 again, the first call over (busy)")
        << int(MakeCall) << QStringList{"outgoing 30", "disconnected 30"} << QByteArray("MakeCall");
    QTest::newRow("201 again, the first call's end only")
        << int(MakeCall) << QStringList{"disconnected 30"} << QByteArray("MakeCall");
    QTest::newRow("hold, resumed on the handset, hold")
        << int(Hold) << QStringList{"hold 7", "unhold 7"} << QByteArray("HoldCall");
}

// The phone answers its requests late (here: not before the test ends).
// A command given again once the phone has told of its call is the user's
// new action, not a second click: the user calls 201 again after the first
// call was busy, or holds again after taking the call back on the handset.
// The second command was merged with the first, still unanswered, and
// never reached the phone.
void TestSnomPhoneApi::sameCommandAfterThePhoneToldIsSent()
{
    QFETCH(int, op);
    QFETCH(QStringList, between);
    QFETCH(QByteArray, element);
    makeApi();
    const qulonglong line = ring(QStringLiteral("0612345"), QStringLiteral("Rossi"), QStringLiteral("7"));
    m_phone->callBack(QStringLiteral("connected"), QStringLiteral("0612345"), QStringLiteral("Rossi"),
                      QStringLiteral("7"));
    m_phone->setSilent(true);
    const auto command = [&] {
        if (op == MakeCall)
            m_api->makeCall(QStringLiteral("201"));
        else
            m_api->putCallOnHold(line);
    };

    command();
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    for (const QString &callback : between) {
        const QStringList part = callback.split(QLatin1Char(' '));
        QVERIFY(m_phone->callBack(part.at(0), QStringLiteral("201"), QString(), part.at(1)).connected);
    }
    command();
    QVERIFY(m_phone->waitForRequests(2, "/csta"));
    QCOMPARE(cstaCount(element), 2);
}

void TestSnomPhoneApi::lateCallbacksOpenNothing_data()
{
    // Steps: a callback "event id [party]" (from 0612345 when no party is
    // given), "forget id" (the PBX ended the call of that id: forgetCall
    // on its line), "later" (past the window in which a call's callbacks
    // may still come). Then the interface's signals, in order, with the
    // line they name; "maybe late" after a call the interface says may be
    // the late word of an ended call (mayBeLateWord).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("ended, then told established")
        << QStringList{"incoming 7", "disconnected 7", "connected 7"} << QStringList{"ringing 2", "ended 2"};
    QTest::newRow("its end first, then how it went")
        << QStringList{"disconnected 8", "connected 8", "incoming 8"} << QStringList{"ended 0"};
    QTest::newRow("missed, then its ringing") << QStringList{"missed 9", "incoming 9"} << QStringList{"missed 0"};
    QTest::newRow("established first, its ringing late")
        << QStringList{"connected 10", "incoming 10", "disconnected 10"} << QStringList{"connected 2", "ended 2"};
    QTest::newRow("held and taken back after its end")
        << QStringList{"incoming 7", "disconnected 7", "hold 7", "unhold 7"} << QStringList{"ringing 2", "ended 2"};
    QTest::newRow("ended by the PBX, then the phone's word")
        << QStringList{"incoming 7", "connected 7", "forget 7", "hold 7", "connected 7", "disconnected 7"}
        << QStringList{"ringing 2", "connected 2", "ended 0"};
    // A rebooted phone counts its ids from the start again.
    QTest::newRow("an id started again after its end is a new call")
        << QStringList{"outgoing 7", "disconnected 7", "incoming 7"} << QStringList{"dialling 2", "ended 2", "ringing 3"};
    QTest::newRow("an id ended long ago is a new call's")
        << QStringList{"missed 9", "later", "incoming 9"} << QStringList{"missed 0", "ringing 2"};
    // Picked up on the handset (told established only), then ended by the
    // PBX: the phone may have lost it in a reboot and give its id to its
    // next call.
    QTest::newRow("picked up on the handset, ended by the PBX; another caller rings under its id")
        << QStringList{"connected 10", "forget 10", "incoming 10 0698765", "connected 10 0698765", "disconnected 10"}
        << QStringList{"connected 2", "ringing 3", "connected 3", "ended 3"};
    QTest::newRow("picked up on the handset, ended by the PBX; another caller picked up under its id")
        << QStringList{"connected 10", "forget 10", "connected 10 0698765", "hold 10"}
        << QStringList{"connected 2", "connected 3", "held 3"};
    QTest::newRow("picked up on the handset, ended by the PBX; its party rings under its id")
        << QStringList{"connected 10", "forget 10", "incoming 10", "disconnected 10", "connected 10"}
        << QStringList{"connected 2", "ringing 3 maybe late", "ended 3"};
    QTest::newRow("picked up on the handset, ended by the PBX; its party picked up under its id")
        << QStringList{"connected 10", "forget 10", "connected 10"} << QStringList{"connected 2", "connected 3 maybe late"};
    QTest::newRow("picked up on the handset, ended by the PBX, then by the phone; its ringing late")
        << QStringList{"connected 10", "forget 10", "disconnected 10", "incoming 10", "connected 10"}
        << QStringList{"connected 2", "ended 0"};
    QTest::newRow("picked up on the handset, ended by the phone; its ringing late")
        << QStringList{"connected 10", "disconnected 10", "incoming 10 0698765"} << QStringList{"connected 2", "ended 2"};
}

// A phone cut off the network tells its calls when it is back, late and in
// any order. What comes after a call's end (the phone's own, or the PBX's)
// opens nothing: a connected callback after the disconnected one opened a
// line that nothing would ever close, a ringing one after the missed one a
// line that rang for twelve minutes.
void TestSnomPhoneApi::lateCallbacksOpenNothing()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);
    makeApi();
    QStringList emitted;
    const auto maybeLate = [this](qulonglong line) {
        return m_api->mayBeLateWord(line) ? QStringLiteral(" maybe late") : QString();
    };
    connect(m_api, &PhoneApi::sigIncomingCall, this, [&emitted, maybeLate](const QString &, const QString &, qulonglong line) {
        emitted << QStringLiteral("ringing %1").arg(line) + maybeLate(line);
    });
    connect(m_api, &PhoneApi::sigOutgoingCall, this, [&emitted, maybeLate](const QString &, const QString &, qulonglong line) {
        emitted << QStringLiteral("dialling %1").arg(line) + maybeLate(line);
    });
    connect(m_api, &PhoneApi::sigConnectedCall, this, [&emitted, maybeLate](const QString &, qulonglong line) {
        emitted << QStringLiteral("connected %1").arg(line) + maybeLate(line);
    });
    connect(m_api, &PhoneApi::sigDisconnectedCall, this,
            [&emitted](qulonglong line) { emitted << QStringLiteral("ended %1").arg(line); });
    connect(m_api, &PhoneApi::sigMissedCall, this,
            [&emitted](const QString &, qulonglong line) { emitted << QStringLiteral("missed %1").arg(line); });
    connect(m_api, &PhoneApi::sigHoldCall, this, [&emitted](qulonglong line, bool active) {
        emitted << QStringLiteral("%1 %2").arg(active ? "resumed" : "held").arg(line);
    });
    QMap<QString, qulonglong> lines;
    connect(m_api, &PhoneApi::sigIncomingCall, this,
            [&lines](const QString &, const QString &, qulonglong line) { lines.insert(QStringLiteral("last"), line); });
    connect(m_api, &PhoneApi::sigConnectedCall, this,
            [&lines](const QString &, qulonglong line) { lines.insert(QStringLiteral("last"), line); });

    for (const QString &step : steps) {
        const QStringList part = step.split(QLatin1Char(' '));
        if (part.at(0) == QLatin1String("later")) {
            static_cast<ClockedSnomPhoneApi *>(m_api)->skewMs += SnomPhoneApi::LateCallbackWindowMs;
        } else if (part.at(0) == QLatin1String("forget")) {
            m_api->forgetCall(lines.value(QStringLiteral("last")));
        } else {
            const auto exchange = m_phone->callBack(part.at(0), part.value(2, QStringLiteral("0612345")),
                                                    QStringLiteral("Rossi"), part.at(1));
            QVERIFY2(exchange.reply.startsWith("HTTP/1.0 200 Ok"), qPrintable(step));
        }
    }
    QCOMPARE(emitted, told);
    // Of the ended calls nothing is left to act on: a hang-up of a line
    // not open sends nothing.
    QSet<qulonglong> open;
    for (const QString &signal : told) {
        const qulonglong line = signal.section(QLatin1Char(' '), 1, 1).toULongLong();
        if (signal.startsWith(QLatin1String("ended")) || signal.startsWith(QLatin1String("missed")))
            open.remove(line);
        else
            open.insert(line);
    }
    // (A request sent makes its reply at once; no event runs in between.)
    auto *http = m_api->findChild<QNetworkAccessManager *>();
    QVERIFY(http);
    const int requests = http->findChildren<QNetworkReply *>().size();
    for (qulonglong line = 2; line <= 4; ++line) {
        if (!open.contains(line))
            m_api->hangupCall(line);
    }
    QCOMPARE(http->findChildren<QNetworkReply *>().size(), requests);
}

// The phone no longer has a call the window still shows (it lost it): the
// hang-up is refused with a CSTA error, and the interface tells it; a
// hang-up the phone carries out tells nothing.
void TestSnomPhoneApi::hangupOfACallThePhoneHasNotIsTold()
{
    makeApi();
    // Only the hang-ups go to the phone here: the poll waits.
    auto *poll = m_api->findChild<QTimer *>(QStringLiteral("statusTimer"));
    QVERIFY(poll);
    poll->stop();
    QSignalSpy refused(m_api, &PhoneApi::sigHangupRefused);
    auto *http = m_api->findChild<QNetworkAccessManager *>();
    QVERIFY(http);
    const qulonglong kept = ring(QStringLiteral("0612345"), QStringLiteral("Rossi"), QStringLiteral("7"));
    const qulonglong lost = ring(QStringLiteral("0698765"), QStringLiteral("Bianchi"), QStringLiteral("8"));
    m_phone->forgetCall(QStringLiteral("8"));

    // Every answer handled: no reply is left.
    m_api->hangupCall(kept);
    QVERIFY(m_phone->waitForRequests(1, "/csta"));
    QTRY_VERIFY(http->findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(refused.size(), 0);
    m_api->hangupCall(lost);
    QTRY_COMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toULongLong(), lost);
}

void TestSnomPhoneApi::refusedCredentialsAreToldOnce_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<bool>("digest");
    using R = ScriptedDeskPhone::Refusal;
    QTest::newRow("no credentials in the settings") << QString() << QString() << int(R::Challenge) << false;
    QTest::newRow("wrong password, challenged again") << "admin" << "wrong" << int(R::Challenge) << false;
    QTest::newRow("wrong password, digest") << "admin" << "wrong" << int(R::Challenge) << true;
    QTest::newRow("wrong user, login page") << "root" << "secret" << int(R::LoginPage) << false;
}

// A phone that wants its web password and is given none, or a wrong one:
// the user was never told when it answered 401, the window just showed
// the phone and no call could be answered. Its CSTA answers (which need no
// credentials) do not make it usable in between, and it is told once.
void TestSnomPhoneApi::refusedCredentialsAreToldOnce()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, refusal);
    QFETCH(bool, digest);
    m_phone->setCredentials(QStringLiteral("admin"), QStringLiteral("secret"));
    m_phone->setRefusal(ScriptedDeskPhone::Refusal(refusal));
    m_phone->setDigest(digest);
    m_api = new SnomPhoneApi(QStringLiteral("201"), kClientIp, kPbx, user, password, kPhoneIp,
                             QStringLiteral("8.7.4"));
    QSignalSpy authError(m_api, &PhoneApi::sigPhonApiAuthError);
    QSignalSpy authorized(m_api, &PhoneApi::sigPhoneApiAuthorized);
    QSignalSpy answers(m_api->findChild<QNetworkAccessManager *>(), &QNetworkAccessManager::finished);
    QVERIFY(QTest::qWaitFor([&] { return authError.size() == 1 && answers.size() == 2; }, TestWaits::kEventMs));

    // A call command answered, the next poll refused again.
    m_api->makeCall(QStringLiteral("204"));
    QVERIFY(QTest::qWaitFor([&] { return answers.size() == 3; }, TestWaits::kEventMs));
    QVERIFY(QMetaObject::invokeMethod(m_api, "requestPhoneStatus"));
    QVERIFY(QTest::qWaitFor([&] { return answers.size() == 4; }, TestWaits::kEventMs));
    QCOMPARE(authError.size(), 1);
    QCOMPARE(authorized.size(), 0);
    QVERIFY(!m_api->isAuthorized());
}

DESKPHONE_TEST_MAIN(TestSnomPhoneApi, QCoreApplication)
#include "tst_snomphoneapi.moc"
