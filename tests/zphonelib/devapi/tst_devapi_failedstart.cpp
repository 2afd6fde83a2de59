// Line devices across a start that failed: the call lines outlive it (the
// line pool belongs to the process), so destroying that engine must leave
// their RTP devices to them. Runs in a network namespace of its own, where
// the test can hold the engine's SIP address to make the start fail.
#include "devapitesting.h"
#include "orxcoreengine.h"
#include "sippeers.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTest>

#include <memory>

using namespace DevApiTesting;

class TestDevApiFailedStart : public QObject
{
    Q_OBJECT

private slots:
    void lineDevicesSurviveAFailedStart();
};

void TestDevApiFailedStart::lineDevicesSurviveAFailedStart()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QVERIFY(writeFile(dir.filePath(QStringLiteral("orx.ini")),
                      "[network]\nlocalip=127.0.0.3\nlocaludpport=5080\n[log]\nlogpath=" + folder.toUtf8() + "\n"));
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QStringLiteral("127.0.0.3")), 5080, QAbstractSocket::DontShareAddress));
        ORXCoreEngine failed(folder);
        QCOMPARE(failed.init(), -600);
    }

    ORXCoreEngine engine(folder);
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.getNumberOfFreeLines(), 10);
    QCOMPARE(engine.setLineIncomingVolumeLevel(0, 50), 0);
    QCOMPARE(engine.getLineIncomingVolumeLevel(0), 32);
    QCOMPARE(engine.pauseLineOutgoingAudio(true, 9), 0);
    QCOMPARE(engine.isOutgoingAudioLinePaused(9), 1);
    const int recorder = engine.getFileOutputDevice(dir.filePath(QStringLiteral("rec.wav")));
    QVERIFY(recorder >= 0);
    // No codec is bound before a call: the receiver's stream cannot open.
    QCOMPARE(engine.connectLineToDevice(0, recorder), -205);
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    if (!SipPeers::enterPrivateNetwork({QStringLiteral("127.0.0.3")}))
        return 1;
    QCoreApplication app(argc, argv);
    TestDevApiFailedStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_devapi_failedstart.moc"
