// A softphone wrapper whose engine cannot start (its SIP address is taken)
// tells the user why and is destroyed without hanging, in a network
// namespace of the test's own.
#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QUdpSocket>
#include <QTest>

#include <memory>

using namespace SoftphoneTestBed;

class TestZPEngineFailedStart : public QObject
{
    Q_OBJECT

private slots:
    void failedStartIsDestroyedWithoutHanging_data();
    void failedStartIsDestroyedWithoutHanging();
};

void TestZPEngineFailedStart::failedStartIsDestroyedWithoutHanging_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("UDP port bound") << false;
    QTest::newRow("TCP port listening") << true;
}

void TestZPEngineFailedStart::failedStartIsDestroyedWithoutHanging()
{
    QVERIFY(writeTones());
    Bed bed;
    QVERIFY2(bed.startSound(), qPrintable(bed.reason()));
    QVERIFY(bed.writeOrxIni());
    QFETCH(bool, tcp);
    QUdpSocket udpHolder;
    QTcpServer tcpHolder;
    if (tcp)
        QVERIFY(tcpHolder.listen(QHostAddress(QLatin1String(kEngineIp)), 5080));
    else
        QVERIFY(udpHolder.bind(QHostAddress(QLatin1String(kEngineIp)), 5080, QAbstractSocket::DontShareAddress));

    QMap<QString, QString> serviceCodes;
    QElapsedTimer timer;
    timer.start();
    auto engine = std::make_unique<ZPEngine>(&serviceCodes);
    QVERIFY(!engine->isStarted());
    // The main window goes on as usual, and nothing was registered. The
    // user is told the port is taken, once; no sound device was looked for
    // (the user was told there was no microphone, then no speaker).
    QSignalSpy errors(engine.get(), &ZPEngine::sigError);
    QVERIFY(!engine->init());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 3);
    const QString text = errors.at(0).at(1).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Il telefono non può essere avviato: la porta SIP 5080 è già in uso "
                                            "da un altro programma.")),
             qPrintable(text));
    QVERIFY(engine->getAudioInputDeviceList().isEmpty());
    QVERIFY(engine->getAudioOutputDeviceList().isEmpty());
    QCOMPARE(engine->unregisterSipAccount(), -1);
    engine.reset();
    // Before, a failed start made the destructor loop for ever; the bound
    // leaves room for a slow, sanitized start.
    QVERIFY2(timer.elapsed() < 90000, qPrintable(QString::number(timer.elapsed())));
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineFailedStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_failedstart.moc"
