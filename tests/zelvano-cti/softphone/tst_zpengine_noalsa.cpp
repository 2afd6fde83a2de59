// An ALSA set-up with no device at all (ALSA_CONFIG_PATH naming an empty
// file, no sound card, no sound server): the engine starts without sound
// devices instead of ending the process in the audio library's assertion,
// and the wrapper's set-up tells the missing microphone and speaker, as on
// any machine without sound. Real engine in a network namespace of the
// test's own.
#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace SoftphoneTestBed;

class TestZPEngineNoAlsa : public QObject
{
    Q_OBJECT

private slots:
    void emptyAlsaSetUpIsNoSoundDevice();
};

void TestZPEngineNoAlsa::emptyAlsaSetUpIsNoSoundDevice()
{
    QVERIFY(writeTones());
    Bed bed;
    QVERIFY(QDir().mkpath(QDir::homePath() + QStringLiteral("/ZCti")));
    QVERIFY(bed.writeOrxIni());

    QMap<QString, QString> serviceCodes;
    ZPEngine engine(&serviceCodes);
    QVERIFY(engine.isStarted());
    QSignalSpy errors(&engine, &ZPEngine::sigError);
    QVERIFY(!engine.init());
    QVERIFY(!errors.isEmpty());
    QCOMPARE(errors.at(0).at(0).toInt(), 3);
    QVERIFY(errors.at(0).at(1).toString().startsWith(
        QStringLiteral("Non è stato trovato un device audio per il microfono valido.")));
    QVERIFY(engine.micDeviceId() < 0);
    QCOMPARE(engine.unregisterSipAccount(), -1);
    QCOMPARE(engine.shutdown(), 0);
}

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    // Before anything reads ALSA's configuration: an empty one, and no
    // sound server anywhere.
    QTemporaryDir alsa;
    const QString empty = alsa.filePath(QStringLiteral("empty.conf"));
    QFile(empty).open(QIODevice::WriteOnly);
    qputenv("ALSA_CONFIG_PATH", QFile::encodeName(empty));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(alsa.path()));
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(alsa.path()) + "/no-server");
    qputenv("JACK_NO_START_SERVER", "1");
    QCoreApplication app(argc, argv);
    TestZPEngineNoAlsa test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zpengine_noalsa.moc"
