#include "devapitesting.h"
#include "nullsinkserver.h"
#include "orxcoreengine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <dlfcn.h>

using namespace DevApiTesting;

class TestDevApiSoundCards : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_serverDir;
    std::unique_ptr<NullSinkServer> m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_serverDir.isValid());
        if (qstrlen(DEVAPI_ALSA_PULSE_PLUGIN) == 0 || !dlopen(DEVAPI_ALSA_PULSE_PLUGIN, RTLD_NOW | RTLD_NODELETE))
            QSKIP("ALSA's PulseAudio plugin is not installed");
        // The sound server's clients read their settings under HOME.
        qputenv("HOME", QFile::encodeName(m_serverDir.path()));
        m_server = std::make_unique<NullSinkServer>();
        if (!m_server->start(m_serverDir.path()))
            QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_server->failureReason()));
    }

    void cleanupTestCase() { m_server.reset(); }

    void listsBeforeInitAreEmpty()
    {
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path()));
        ORXCoreEngine engine(dir.path() + QLatin1Char('/'));
        QVERIFY(engine.getAudioInputDeviceList().isEmpty());
        QVERIFY(engine.getAudioOutputDeviceList().isEmpty());
        QVERIFY(engine.getAudioDeviceList(AUDIO_DEVICE_ALL).isEmpty());
    }

    void listsNameTheServersDevices()
    {
        ReadyEngine fixture;
        QVERIFY(fixture.isReady());
        ORXCoreEngine &engine = fixture.engine();
        const QStringList inputs = engine.getAudioInputDeviceList();
        const QStringList outputs = engine.getAudioOutputDeviceList();
        const QStringList all = engine.getAudioDeviceList(AUDIO_DEVICE_ALL);
        QVERIFY2(inputs.contains(QStringLiteral("pulse")), qPrintable(inputs.join(QLatin1Char(','))));
        QVERIFY2(outputs.contains(QStringLiteral("pulse")), qPrintable(outputs.join(QLatin1Char(','))));
        QCOMPARE(engine.getAudioDeviceList(AUDIO_DEVICE_INPUT), inputs);
        QCOMPARE(engine.getAudioDeviceList(AudioDeviceType(7)), all);
        // Each list keeps the library's order: it is the full list with the
        // devices of the other direction left out.
        for (const QStringList &list : {inputs, outputs}) {
            int at = -1;
            for (const QString &name : list) {
                const int found = all.indexOf(name, at + 1);
                QVERIFY2(found > at, qPrintable(name));
                at = found;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDevApiSoundCards)
#include "tst_devapi_soundcards.moc"
