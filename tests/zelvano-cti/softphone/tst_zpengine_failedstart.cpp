// A softphone wrapper whose engine cannot start (its SIP address is taken)
// is destroyed without hanging, in a network namespace of the test's own.
#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QTest>

#include <memory>

using namespace SoftphoneTestBed;

class TestZPEngineFailedStart : public QObject
{
    Q_OBJECT

private slots:
    void failedStartIsDestroyedWithoutHanging();
};

void TestZPEngineFailedStart::failedStartIsDestroyedWithoutHanging()
{
    QVERIFY(writeTones());
    Bed bed;
    QVERIFY2(bed.startSound(), qPrintable(bed.reason()));
    QVERIFY(bed.writeOrxIni());
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress(QLatin1String(kEngineIp)), 5080, QAbstractSocket::DontShareAddress));

    QMap<QString, QString> serviceCodes;
    QElapsedTimer timer;
    timer.start();
    auto engine = std::make_unique<ZPEngine>(&serviceCodes);
    QVERIFY(!engine->isStarted());
    // The main window goes on as usual: the devices cannot be set up, and
    // nothing was registered.
    QSignalSpy errors(engine.get(), &ZPEngine::sigError);
    QVERIFY(!engine->init());
    QVERIFY(!errors.isEmpty());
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
