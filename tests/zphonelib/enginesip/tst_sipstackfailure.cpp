// The engine's start when its SIP stack cannot be created, in a network
// namespace of the test's own. A test of its own: the SIP library leaks its
// event loop's port when the stack fails to start, which only this test tells
// LeakSanitizer to accept.
#include "orxcoreengine.h"
#include "sippeers.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTest>

class TestSipStackFailure : public QObject
{
    Q_OBJECT

private slots:
    void busySipAddressFailsTheStartUntilFree();
};

void TestSipStackFailure::busySipAddressFailsTheStartUntilFree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QFile file(dir.filePath(QStringLiteral("orx.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[network]\nlocalip=127.0.0.2\nlocaludpport=5080\n[log]\nlogpath=" + folder.toUtf8()
               + "\n[sip_accounts]\nsize=1\n1\\username=100\n1\\password=pw\n1\\registrarip=127.0.0.1\n");
    file.close();

    ORXCoreEngine engine(folder);
    {
        // Another program holds the engine's SIP address.
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QStringLiteral("127.0.0.2")), 5080, QAbstractSocket::DontShareAddress));
        QCOMPARE(engine.init(), -401);
        QCOMPARE(engine.shutdown(), -901);
    }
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
