// Malformed and torture SIP requests against the engine, inside a network
// namespace of the test's own: the engine at 127.0.0.2:5080, SIPp at
// 127.0.0.3:5090. After each request the engine still answers OPTIONS, and
// after all of them a normal call is answered, established and ended.
#include "orxqtengine.h"
#include "peerprocess.h"
#include "sippeers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString EngineIp = QStringLiteral("127.0.0.2");
const QString SippIp = QStringLiteral("127.0.0.3");

const char *const kTortureScenarios[] = {
    "raw_long_values.xml",         "raw_odd_whitespace.xml",  "raw_content_length_too_big.xml",
    "raw_content_length_negative.xml", "raw_content_length_huge.xml", "raw_missing_headers.xml",
    "raw_no_via.xml",              "raw_escaped_uri.xml",     "raw_huge_body.xml",
    "raw_unknown_method_bad_version.xml",
};

// Descriptions that no answer can agree on; their lines end with "\n" and
// SIPp sends them with CR LF.
struct BrokenSdp {
    const char *name;
    const char *sdp;
};
const BrokenSdp kBrokenSdps[] = {
    {"not sdp at all", "this is no session description"},
    {"format starting with a separator",
     "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] udp ;"},
    {"port with letters", "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio 4000TPR0 /AVP 0 8"},
    {"no media line", "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0"},
    {"no connection address", "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nt=0 0\nm=audio [media_port] RTP/AVP 0"},
    {"no shared codec", "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/AVP 9 18"},
    {"address that is no address",
     "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 999.1.2.3\nt=0 0\nm=audio [media_port] RTP/AVP 0"},
    {"encrypted stream only",
     "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/SAVP 0 101\n"
     "a=rtpmap:0 PCMU/8000\na=rtpmap:101 telephone-event/8000\n"
     "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz"},
    {"feedback profile only",
     "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/SAVPF 0\n"
     "a=rtpmap:0 PCMU/8000"},
    {"stream switched off", "v=0\no=- 1 1 IN IP4 [local_ip]\ns=-\nc=IN IP4 [media_ip]\nt=0 0\nm=audio 0 RTP/AVP 0"},
};

} // namespace

class TestMalformedSip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void engineAnswersAfterTortureRequest_data();
    void engineAnswersAfterTortureRequest();
    void brokenDescriptionIsRefused_data();
    void brokenDescriptionIsRefused();
    void normalCallAfterEveryTortureRequest();

private:
    void writeIni();
    // Runs one scenario of the folder against the engine to its end; true
    // when SIPp passed it. "@name@" texts are replaced by values first.
    bool runScenario(const QString &scenario, const QString &scenarioDir = QStringLiteral(MALFORMED_SCENARIOS_DIR),
                     const QList<QPair<QString, QString>> &values = {});
    bool engineAnswersOptions() { return runScenario(QStringLiteral("uac_options.xml")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_lastOutput;
    int m_runs = 0;
};

void TestMalformedSip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeIni();
}

void TestMalformedSip::cleanup()
{
    m_dir.reset();
}

void TestMalformedSip::writeIni()
{
    // No registrar runs here: the registration fails and calls still come in.
    QFile file(m_dir->filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[network]\nlocalip=" + EngineIp.toLatin1() + "\nlocaludpport=5080\n[log]\nlogpath="
               + m_dir->path().toUtf8() + "/\n[sip_accounts]\nsize=1\n1\\displayname=Test 100\n1\\username=100\n"
               "1\\password=pw\n1\\proxyip=127.0.0.1\n1\\proxyport=5060\n1\\registrarip=127.0.0.1\n"
               "1\\registrarport=5060\n1\\registerexpiration=60\n");
}

bool TestMalformedSip::runScenario(const QString &scenario, const QString &scenarioDir,
                                   const QList<QPair<QString, QString>> &values)
{
    QFile source(scenarioDir + QLatin1Char('/') + scenario);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = source.readAll();
    for (const auto &value : values)
        text.replace('@' + value.first.toLatin1() + '@', value.second.toLatin1());
    const QString path = m_dir->filePath(QStringLiteral("run%1-").arg(++m_runs) + scenario);
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
        return false;
    copy.close();

    PeerProcess sipp;
    sipp.setWorkingDirectory(m_dir->path());
    sipp.setProcessChannelMode(QProcess::MergedChannels);
    sipp.start(QStringLiteral("sipp"),
               {QStringLiteral("-sf"), path, QStringLiteral("-i"), SippIp, QStringLiteral("-p"), QStringLiteral("5090"),
                QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-nostdin"), QStringLiteral("-timeout"),
                QString::number(TestWaits::kEventMs / 1000), QStringLiteral("-timeout_error"), QStringLiteral("-s"), QStringLiteral("100"),
                EngineIp + QStringLiteral(":5080")});
    if (!sipp.waitForStarted(TestWaits::kEventMs))
        return false;
    // Keeps the engine's event loop running while SIPp talks to it.
    const bool finished = QTest::qWaitFor([&] { return sipp.state() == QProcess::NotRunning; }, TestWaits::kEventMs);
    m_lastOutput = QString::fromLocal8Bit(sipp.readAll());
    if (!finished) {
        sipp.kill();
        sipp.waitForFinished(2000);
        return false;
    }
    // SIPp holds its port until it has gone; the next run needs it.
    return sipp.exitStatus() == QProcess::NormalExit && sipp.exitCode() == 0;
}

void TestMalformedSip::engineAnswersAfterTortureRequest_data()
{
    QTest::addColumn<QString>("scenario");
    for (const char *scenario : kTortureScenarios)
        QTest::newRow(scenario) << QString::fromLatin1(scenario);
}

void TestMalformedSip::engineAnswersAfterTortureRequest()
{
    QFETCH(QString, scenario);
    ORXQtEngine engine(m_dir->path() + QLatin1Char('/'));
    QCOMPARE(engine.init(), 0);
    runScenario(scenario);
    QVERIFY2(engineAnswersOptions(), qPrintable(m_lastOutput));
    QCOMPARE(engine.shutdown(), 0);
}

void TestMalformedSip::brokenDescriptionIsRefused_data()
{
    QTest::addColumn<QString>("sdp");
    for (const BrokenSdp &broken : kBrokenSdps)
        QTest::newRow(broken.name) << QString::fromLatin1(broken.sdp);
}

void TestMalformedSip::brokenDescriptionIsRefused()
{
    QFETCH(QString, sdp);
    ORXQtEngine engine(m_dir->path() + QLatin1Char('/'));
    QSignalSpy incoming(&engine, &ORXQtEngine::sigIncomingAudioCall);
    QSignalSpy errors(&engine, &ORXQtEngine::sigSipError);
    QList<int> answers;
    connect(&engine, &ORXQtEngine::sigIncomingAudioCall, this,
            [&](int line) { answers.append(engine.answerAudioCall(line)); });
    QCOMPARE(engine.init(), 0);

    // Refused with 488 before it rings (SIPp fails on a 180): the user is
    // never asked to answer a call that cannot be.
    QVERIFY2(runScenario(QStringLiteral("uac_invite_broken_sdp.xml"), QStringLiteral(MALFORMED_SCENARIOS_DIR),
                         {{QStringLiteral("sdp"), sdp}}),
             qPrintable(m_lastOutput));
    QTRY_COMPARE_WITH_TIMEOUT(engine.getNumberOfFreeLines(), 10, 30000);
    QCOMPARE(incoming.count(), 0);
    QVERIFY(answers.isEmpty());
    QVERIFY2(engineAnswersOptions(), qPrintable(m_lastOutput));
    // Nor is the refusal reported as the error of a call nobody was told of.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(engine.shutdown(), 0);
}

void TestMalformedSip::normalCallAfterEveryTortureRequest()
{
    ORXQtEngine engine(m_dir->path() + QLatin1Char('/'));
    QSignalSpy established(&engine, &ORXQtEngine::sigCallEstablished);
    QSignalSpy finished(&engine, &ORXQtEngine::sigCallFinished);
    // Torture INVITEs that get through ring and are refused; the normal call
    // is answered.
    bool normalCall = false;
    connect(&engine, &ORXQtEngine::sigIncomingAudioCall, this, [&](int line) {
        if (normalCall)
            engine.answerAudioCall(line);
        else
            engine.refuseAudioCall(line);
    });
    QCOMPARE(engine.init(), 0);
    for (const char *scenario : kTortureScenarios)
        runScenario(QString::fromLatin1(scenario));
    QTRY_COMPARE(engine.getNumberOfFreeLines(), 10);

    normalCall = true;
    QVERIFY2(runScenario(QStringLiteral("uac_invite_bye.xml"), SipPeers::dataDir() + QStringLiteral("/scenarios")),
             qPrintable(m_lastOutput));
    QCOMPARE(established.count(), 1);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({EngineIp, SippIp}))
        return 1;
    QCoreApplication app(argc, argv);
    TestMalformedSip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_malformedsip.moc"
