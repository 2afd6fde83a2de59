// Without Qt's audio plugins the system lists no sound device: the
// wrapper's set-up fails with the microphone message and init reports it.
// Real engine in a network namespace of the test's own with a PulseAudio
// null sink.
#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace SoftphoneTestBed;

class TestZPEngineNoAudio : public QObject
{
    Q_OBJECT

private slots:
    void noSystemDeviceFailsTheSetUp();
};

void TestZPEngineNoAudio::noSystemDeviceFailsTheSetUp()
{
    QVERIFY(writeTones());
    Bed bed;
    QVERIFY2(bed.startSound(), qPrintable(bed.reason()));
    QVERIFY(bed.writeOrxIni());
    // Qt finds its audio plugins nowhere.
    QTemporaryDir noPlugins;
    QCoreApplication::setLibraryPaths({noPlugins.path()});

    QMap<QString, QString> serviceCodes;
    ZPEngine engine(&serviceCodes);
    QVERIFY(engine.isStarted());
    QSignalSpy errors(&engine, &ZPEngine::sigError);
    QSignalSpy registered(&engine, &ZPEngine::sigRegistrationOk);
    QVERIFY(!engine.init());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 3);
    QVERIFY(errors.at(0).at(1).toString().startsWith(
        QStringLiteral("Non è stato trovato un device audio per il microfono valido.")));
    QCOMPARE(engine.micDeviceId(), -1);
    // Nothing was registered: the main window's un-registration finds nothing.
    QCOMPARE(engine.unregisterSipAccount(), -1);
    QTest::qWait(200);
    QCOMPARE(registered.count(), 0);
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    TestZPEngineNoAudio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_noaudio.moc"
