/*
 * Exercises the engine's sound-card calls (device lists, default devices, opening by name and
 * format) and then sends real audio out and back. One PulseNullSink server is started before the
 * first case and serves the whole run; without it the cases are skipped. Apart from that server
 * the cases share nothing: each builds its own engine, either a bare ORXCoreEngine left without
 * init() or a ReadyEngine that must report ready first. The last case joins the pieces, playing a
 * WAV file to the speakers and recording it from the microphone.
 */
#include "devapitesting.h"
#include "pulsenullsink.h"
#include "orxcoreengine.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace DevApiTesting;

class TestDevApiSoundCards : public QObject
{
    Q_OBJECT

private:
    // Declared before m_server, so it is destroyed after it: the server's directory is still there
    // while the server goes away.
    QTemporaryDir m_serverDir;
    std::unique_ptr<PulseNullSink> m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_serverDir.isValid());
        m_server = std::make_unique<PulseNullSink>(m_serverDir.path());
        // A machine that cannot run the server skips the cases instead of failing them; QSKIP here
        // in initTestCase() skips the whole class.
        if (!m_server->start())
            QSKIP(qPrintable(QStringLiteral("no sound server: ") + m_server->reason()));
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
        // A type value of 7 must give the same full list as AUDIO_DEVICE_ALL, not an empty one.
        QCOMPARE(engine.getAudioDeviceList(AudioDeviceType(7)), all);
        // Each list keeps the library's order: it is the full list with the
        // devices of the other direction left out.
        for (const QStringList &list : {inputs, outputs}) {
            // Starting at -1 makes the first search begin at index 0.
            int at = -1;
            for (const QString &name : list) {
                // Searching on from the last hit checks order as well as presence. With all = {a,
                // pulse, b}, the list {b, a} finds b at 2, then looks for a from 3, gets -1 and
                // fails. A name listed twice needs two entries in the full list.
                const int found = all.indexOf(name, at + 1);
                QVERIFY2(found > at, qPrintable(name));
                at = found;
            }
        }
    }

    void defaultDevicesAtEveryStart()
    {
        ReadyEngine fixture;
        QVERIFY(fixture.isReady());
        ORXCoreEngine &engine = fixture.engine();
        const int microphone = engine.getDefaultAudioInputDevice();
        const int speakers = engine.getDefaultAudioOutputDevice();
        QVERIFY(microphone >= 0);
        QVERIFY(speakers >= 0);
        QVERIFY(microphone != speakers);
        // Sound-card devices are not WAV devices.
        QCOMPARE(engine.disposeFileInputDevice(microphone), -203);
        QCOMPARE(engine.disposeFileOutputDevice(speakers), -203);

        QCOMPARE(engine.shutdown(), 0);
        // The same engine object is used throughout, so these calls show that shutdown() forgets
        // the defaults, and the old microphone id is then unknown (-200).
        QCOMPARE(engine.getDefaultAudioInputDevice(), -1);
        QCOMPARE(engine.getDefaultAudioOutputDevice(), -1);
        QCOMPARE(engine.getDeviceVolumeLevel(microphone), -200);

        QCOMPARE(engine.init(), 0);
        const int newMicrophone = engine.getDefaultAudioInputDevice();
        QVERIFY(newMicrophone >= 0);
        // Ids are not reused across a restart: one kept from before shutdown() must not reach the
        // new microphone.
        QVERIFY(newMicrophone != microphone);
        QVERIFY(engine.getDefaultAudioOutputDevice() >= 0);
    }

    void captureDevicesAreSharedPerFormat()
    {
        ReadyEngine fixture;
        QVERIFY(fixture.isReady());
        ORXCoreEngine &engine = fixture.engine();
        const QString card = QStringLiteral("pulse");
        const int narrow = engine.getAudioInputDevice(card, 8000, 16, 1);
        QVERIFY(narrow >= 0);
        QCOMPARE(engine.getAudioInputDevice(card, 8000, 16, 1), narrow);
        const int wide = engine.getAudioInputDevice(card, 16000, 16, 1);
        QVERIFY(wide >= 0);
        QVERIFY(wide != narrow);
        // Opening the 16000 Hz device must not replace the 8000 Hz one or be lost itself: each
        // format has its own id.
        QCOMPARE(engine.getAudioInputDevice(card, 16000, 16, 1), wide);
        // Zeros stand for the internal format, which the device keeps
        // resolved: a later request with zeros is a new device.
        const int internal = engine.getAudioInputDevice(card, 0, 0, 0);
        QVERIFY(internal >= 0);
        QVERIFY(internal != engine.getAudioInputDevice(card, 0, 0, 0));
        QCOMPARE(engine.getAudioInputDevice(QStringLiteral("no such card"), 8000, 16, 1), -200);
    }

    void playbackDevicesAreSharedWhateverTheFormat()
    {
        ReadyEngine fixture;
        QVERIFY(fixture.isReady());
        ORXCoreEngine &engine = fixture.engine();
        const int first = engine.getAudioOutputDevice(QStringLiteral("pulse"), 8000, 16, 1);
        QVERIFY(first >= 0);
        // Unlike capture, playback ignores the format once the card is open: asking for 16000 Hz
        // stereo returns the 8000 Hz mono device.
        QCOMPARE(engine.getAudioOutputDevice(QStringLiteral("pulse"), 16000, 16, 2), first);
        QCOMPARE(engine.getAudioOutputDevice(QStringLiteral("no such card"), 8000, 16, 1), -200);
    }

    void refusedBeforeInit()
    {
        QTemporaryDir dir;
        QVERIFY(writeIni(dir.path()));
        ORXCoreEngine engine(dir.path() + QLatin1Char('/'));
        // The card name is one that works after init(), so -1 reports the engine's state, as
        // distinct from -200 for an unknown card.
        QCOMPARE(engine.getAudioInputDevice(QStringLiteral("pulse"), 8000, 16, 1), -1);
        QCOMPARE(engine.getAudioOutputDevice(QStringLiteral("pulse"), 8000, 16, 1), -1);
        QCOMPARE(engine.getDefaultAudioInputDevice(), -1);
        QCOMPARE(engine.getDefaultAudioOutputDevice(), -1);
    }

    void wavThroughSpeakersBackFromMicrophone()
    {
        // The null sink's monitor is the default input: what the engine plays
        // to "Speakers" comes back from "Microphone".
        ReadyEngine fixture;
        QVERIFY(fixture.isReady());
        ORXCoreEngine &engine = fixture.engine();
        std::vector<int> tone;
        // 8000 samples hold exactly 440 whole cycles, so the end of the tone meets its start
        // without a jump. Sample 5 is 0.275 of a cycle in, about 11852; the peak stays within
        // 12000, well inside 16 bits.
        for (int i = 0; i < 8000; ++i)
            tone.push_back(int(12000 * std::sin(2 * M_PI * 440 * i / 8000.0)));
        const QString in = fixture.path(QStringLiteral("tone.wav"));
        const QString recording = fixture.path(QStringLiteral("back.wav"));
        QVERIFY(writeFile(in, wav8k(tone)));
        const int player = engine.getFileInputDevice(in, true, 0);
        const int recorder = engine.getFileOutputDevice(recording);
        const int speakers = engine.getDefaultAudioOutputDevice();
        const int microphone = engine.getDefaultAudioInputDevice();
        QVERIFY(player >= 0 && recorder >= 0 && speakers >= 0 && microphone >= 0);

        QCOMPARE(engine.connectDevices(player, speakers), 0);
        QCOMPARE(engine.connectDevices(microphone, recorder), 0);
        QTRY_VERIFY(engine.getDevicePeakLevel(speakers, AUDIO_CHANNEL_LEFT) > 20);
        // The server's monitor starts delivering after a while; from its
        // first loud packet on, record a second more.
        QTRY_VERIFY(engine.getDevicePeakLevel(microphone, AUDIO_CHANNEL_LEFT) > 20);
        QTest::qWait(1000);
        QCOMPARE(engine.disconnectDevices(microphone, recorder), 0);
        QCOMPARE(engine.disconnectDevices(player, speakers), 0);
        // The recorder is disconnected and disposed before its file is read, so the samples are
        // taken from a finished recording.
        QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);

        const std::vector<int> got = samplesAfterHeader(readFile(recording));
        int loudest = 0;
        for (int sample : got)
            loudest = std::max(loudest, std::abs(sample));
        // Only the peak is compared, since the delay round the loop is not known. The limit is a
        // quarter of the tone's 12000, which leaves room for level loss; a silent or empty
        // recording gives 0 and fails.
        QVERIFY2(loudest > 3000, qPrintable(QString::number(loudest)));
    }
};

// The guiless main creates a QCoreApplication: the event loop that QTRY_VERIFY and qWait need,
// with no display.
QTEST_GUILESS_MAIN(TestDevApiSoundCards)
#include "tst_devapi_soundcards.moc"
