// The engine's start when its SIP stack cannot be created, in a network
// namespace of the test's own. A test of its own: the SIP library leaks its
// event loop's port when the stack fails to start, which only this test tells
// LeakSanitizer to accept.
#include "orxcoreengine.h"
#include "sippeers.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTest>

#include <memory>

class TestSipStackFailure : public QObject
{
    Q_OBJECT

private slots:
    void failedStartTellsWhy_data();
    void failedStartTellsWhy();
};

namespace {

bool writeSettings(const QTemporaryDir &dir, const QByteArray &port)
{
    QFile file(dir.filePath(QStringLiteral("orx.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[network]\nlocalip=127.0.0.2\nlocaludpport=" + port + "\n[log]\nlogpath=" + dir.path().toUtf8()
               + "/\n[sip_accounts]\nsize=1\n1\\username=100\n1\\password=pw\n1\\registrarip=127.0.0.1\n");
    return true;
}

} // namespace

void TestSipStackFailure::failedStartTellsWhy_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<int>("result");
    // Another program holds the engine's SIP address: "Unable to bind port".
    QTest::newRow("UDP port bound") << "udp" << QByteArray("5080") << -600;
    QTest::newRow("UDP port bound on every address") << "udp-any" << QByteArray("5080") << -600;
    QTest::newRow("TCP port listening") << "tcp" << QByteArray("5080") << -600;
    QTest::newRow("another process (SIPp)") << "sipp" << QByteArray("5080") << -600;
    // Nothing holds the port; the stack cannot be created all the same (a
    // port it cannot read).
    QTest::newRow("port the stack cannot read") << "" << QByteArray("-5") << -401;
}

void TestSipStackFailure::failedStartTellsWhy()
{
    QFETCH(QString, holder);
    QFETCH(QByteArray, port);
    QFETCH(int, result);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeSettings(dir, port));
    const QString folder = dir.path() + QLatin1Char('/');

    ORXCoreEngine engine(folder);
    {
        const QHostAddress engineAddress(QStringLiteral("127.0.0.2"));
        QUdpSocket udp;
        QTcpServer tcp;
        std::unique_ptr<SipPeers::Sipp> sipp;
        if (holder == QLatin1String("udp"))
            QVERIFY(udp.bind(engineAddress, 5080, QAbstractSocket::DontShareAddress));
        else if (holder == QLatin1String("udp-any"))
            QVERIFY(udp.bind(QHostAddress::AnyIPv4, 5080, QAbstractSocket::DontShareAddress));
        else if (holder == QLatin1String("tcp"))
            QVERIFY(tcp.listen(engineAddress, 5080));
        if (holder == QLatin1String("sipp")) {
            sipp = std::make_unique<SipPeers::Sipp>(dir.path(), QStringLiteral("uas_answer.xml"),
                                                    QStringLiteral("127.0.0.2"), 5080);
            QVERIFY(sipp->start());
            QVERIFY2(sipp->waitListening(), qPrintable(sipp->output()));
        }
        QCOMPARE(engine.init(), result);
        QCOMPARE(engine.shutdown(), -901);
    }
    if (result == -401)
        return;
    // Once the address is free the engine starts; the failed start left
    // nothing behind (one account, not two).
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.getNumberOfFreeLines(), 10);
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({QStringLiteral("127.0.0.2")}))
        return 1;
    QCoreApplication app(argc, argv);
    TestSipStackFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sipstackfailure.moc"
