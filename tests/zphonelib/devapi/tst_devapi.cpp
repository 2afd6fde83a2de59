/*
 * Drives the engine's device and line calls with real WAV files, device threads and log files.
 * Most tests start a ReadyEngine in a temporary folder, create players and recorders, connect
 * them, and then undo this in the reverse order, because a connected device refuses to be disposed
 * of. Calls answer with 0, an id or a value on success and with a negative code on refusal, and
 * the tests pin these codes. Device threads work on their own time, so results are awaited with
 * the QTRY macros, which also run the event loop that delivers signals to the test.
 */
#include "codecs/codecfactory.h"
#include "codecs/codecparams.h"
#include "devapitesting.h"
#include "filereaderthread.h"
#include "filewriterthread.h"
#include "heldatstart.h"
#include "moipline.h"
#include "moiplinemanager.h"
#include "networkreaderthread.h"
#include "networkwriterthread.h"
#include "orxcoreengine.h"
#include "orxengine.h"
#include "orxqtengine.h"
#include "virtualoutputdevice.h"

#include <QDir>
#include <QList>
#include <QFileInfo>
#include <QTest>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <memory>
#include <functional>

using namespace DevApiTesting;

namespace {

// What a refusal row runs: the engine, the ids of a WAV player and a WAV
// recorder (both -1 before init) and the test's folder.
struct Ids {
    int player = -1;
    int recorder = -1;
    QString folder;
};
using Operation = std::function<int(ORXCoreEngine &, const Ids &)>;

// 300 ms of a varied signal whose first sample stands out from silence.
std::vector<int> testSignal()
{
    // 2400 samples at 8000 Hz last 300 ms. The first is 0 - 15000 + 20000 = 5000, the second 4099
    // - 15000 = -10901; all stay well inside 16 bits.
    std::vector<int> signal;
    for (int i = 0; i < 2400; ++i)
        signal.push_back(((i * 4099) % 30000) - 15000 + (i == 0 ? 20000 : 0));
    return signal;
}

} // namespace

// Lets QVariant hold an Operation, which the test table needs for its "operation" column. The
// macro has to stand outside any namespace and before the first use of the type in a table.
Q_DECLARE_METATYPE(Operation)

class TestDevApi : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void volumeIsScaledToTheDeviceRange_data();
    void volumeIsScaledToTheDeviceRange();
    void playerIntoRecorderThroughTheEngine();
    void sixthInputIsRefusedAndItsPlayerStaysFree();
    void connectionLimit();
    void dumpListsEachRecorderWithItsSlots();
    void deviceLogThreshold_data();
    void deviceLogThreshold();
    void devicesLogOffAndEraseRemovesTheDevicesLog();
    void shutdownUndoesConnectionsAndClosesRecordings();
    void stdFacadeCarriesUtf8Paths();
    void lineRefusals_data();
    void lineRefusals();
    void lineSwitchesAndLevels();
    void lineWithoutCodecRefusesItsStreamsAndStaysFree();
    void lineWithCodecCarriesAudioAndHoldsMedia();
    void qtFacadeForwardsAndRelaysThePlayersEnd();
    void levelsReadWhileDevicesAreDisposed();
    void threadThatComesUpTooLateEnds_data();
    void threadThatComesUpTooLateEnds();
};

// Builds one row per call that should be refused or accepted. Rows with ready set to false run on
// an engine that is down and get ids of -1; the others get a real player and a real recorder.
// Nothing runs here: the operations are stored and called by refusals().
void TestDevApi::refusals_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("expected");

    // The values must be streamed in the order of the columns above. Taking an Operation parameter
    // converts each lambda, which has a type of its own, to the one type the column stores.
    auto row = [](const char *name, bool ready, Operation operation, int expected) {
        QTest::newRow(name) << ready << operation << expected;
    };
    // The folder is known only when the row runs, so the path is put together from the ids handed
    // to the operation.
    const auto wavIn = [](const Ids &ids) { return ids.folder + QStringLiteral("in.wav"); };

    // Before init the connection lock and the devices do not exist.
    row("connect before init", false, [](ORXCoreEngine &e, const Ids &) { return e.connectDevices(0, 1); }, -1);
    row("disconnect before init", false, [](ORXCoreEngine &e, const Ids &) { return e.disconnectDevices(0, 1); },
        -1);
    row("player before init", false,
        [wavIn](ORXCoreEngine &e, const Ids &ids) { return e.getFileInputDevice(wavIn(ids), false, 0); }, -1);
    row("recorder before init", false,
        [](ORXCoreEngine &e, const Ids &ids) { return e.getFileOutputDevice(ids.folder + "rec.wav"); }, -1);
    row("dispose player before init", false,
        [](ORXCoreEngine &e, const Ids &) { return e.disposeFileInputDevice(0); }, -1);
    row("dispose recorder before init", false,
        [](ORXCoreEngine &e, const Ids &) { return e.disposeFileOutputDevice(0); }, -1);
    // A volume call looks for the device and does not report the missing init: the answer is -200
    // for an unknown id, not -1.
    row("volume of no device", false,
        [](ORXCoreEngine &e, const Ids &) { return e.setDeviceVolumeLevel(123456, 50); }, -200);
    row("devices log level works before init", false,
        [](ORXCoreEngine &e, const Ids &) { return e.setDevicesDebugLevel(LOG_INFO); }, 0);
    // This call and the next two answer -500 on an engine that is down, not the -1 that the
    // connection calls give there.
    row("raw network link", false,
        [](ORXCoreEngine &e, const Ids &) { return e.connectDeviceToRawNetwork(0, 0); }, -500);
    row("network client device", false,
        [](ORXCoreEngine &e, const Ids &) {
            return e.getNetworkClientDevice(NETWORK_PROTOCOL_UDP, 4000, QStringLiteral("127.0.0.1"));
        },
        -500);
    row("noise reduction", false,
        [](ORXCoreEngine &e, const Ids &) { return e.enableDeviceNoiseReduction(true, 0); }, -500);
    row("skip raw network audio", false,
        [](ORXCoreEngine &e, const Ids &) { return e.skipRawNetworkOutgoingMilliSecs(0, 20); }, -200);

    row("connect to unknown output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.connectDevices(ids.player, 987654); }, -200);
    row("connect unknown input", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.connectDevices(987654, ids.recorder); }, -200);
    // A negative id, such as a failed creation call returns, is treated like any other unknown id.
    row("connect negative input", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.connectDevices(-1, ids.recorder); }, -200);
    // The input comes first and the output second. Both ids exist here, but each has the wrong
    // role, and that counts as not found.
    row("connect recorder as input", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.connectDevices(ids.recorder, ids.player); }, -200);
    // Two valid devices without a connection give -1, while an id that is no device, as in the
    // next row, gives -200.
    row("disconnect pair never connected", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.disconnectDevices(ids.player, ids.recorder); }, -1);
    row("disconnect negative output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.disconnectDevices(ids.player, -3); }, -200);
    row("dispose player as recorder", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.disposeFileOutputDevice(ids.player); }, -200);
    row("dispose recorder as player", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.disposeFileInputDevice(ids.recorder); }, -200);
    // The three ways a file can fail have codes of their own: -210 for a missing input, -60 for a
    // file that is not WAV, and -211 for a recording that cannot be created.
    row("missing file", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.getFileInputDevice(ids.folder + "none.wav", true, 1); },
        -210);
    row("not a wav file", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.getFileInputDevice(ids.folder + "text.wav", false, 0); },
        -60);
    row("recorder in missing folder", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.getFileOutputDevice(ids.folder + "no/such/rec.wav"); },
        -211);
    row("vad power above range", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.setDeviceVadPowerThreshold(101, ids.player); }, -3);
    row("vad power in range", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.setDeviceVadPowerThreshold(50, ids.player); }, 0);
    // The value 50 is in range, so the refusal comes from the device: the threshold belongs to
    // inputs. The plain VAD switch two rows below accepts an output.
    row("vad power on an output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.setDeviceVadPowerThreshold(50, ids.recorder); }, -200);
    row("vad time negative", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.setDeviceVadTimeThreshold(-1, ids.player); }, -3);
    row("vad switch on an output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.enableDeviceVad(true, ids.recorder); }, 0);
    // Gain control is for inputs and the experimental switch for outputs. Each has one row for the
    // device it accepts and one for the device it refuses.
    row("gain on an output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.enableDeviceAgc(true, ids.recorder); }, -200);
    row("gain on an input", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.enableDeviceAgc(true, ids.player); }, 0);
    row("experimental switch on an input", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.enableExpFeature(true, ids.player); }, -200);
    row("experimental switch on an output", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.enableExpFeature(true, ids.recorder); }, 0);
    row("peak of unknown device", true,
        [](ORXCoreEngine &e, const Ids &) { return e.getDevicePeakLevel(987654, AUDIO_CHANNEL_LEFT); }, -200);
    row("peak of an idle player", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.getDevicePeakLevel(ids.player, AUDIO_CHANNEL_LEFT); }, 0);
    row("pause unknown device", true,
        [](ORXCoreEngine &e, const Ids &) { return e.pauseDevice(true, 987654); }, -200);
    // The query answers -200 even though this player exists. The line queries used in
    // lineSwitchesAndLevels() do answer 0 or 1.
    row("pause query answers no device", true,
        [](ORXCoreEngine &e, const Ids &ids) { return e.isDevicePaused(ids.player); }, -200);
    row("log level of unknown device", true,
        [](ORXCoreEngine &e, const Ids &) { return e.setDeviceDebugLevel(LOG_DEBUG, 987654); }, -200);
    row("module above all", true,
        [](ORXCoreEngine &e, const Ids &) { return e.setModuleDebugLevel(LOG_INFO, ModuleNameType(6)); }, -300);
    row("negative log file size", true, [](ORXCoreEngine &e, const Ids &) { return e.setLogfileMaxSize(-1); },
        -300);
    row("no log file rotation", true, [](ORXCoreEngine &e, const Ids &) { return e.setLogfileRotationRange(0); },
        -300);
}

// Runs one row. The fixture always initialises the engine first; for rows that are not ready it is
// shut down again, so the "before init" rows in fact see an engine that has been up and has come
// down. Both input files are written in either case, so that a refusal before init cannot be
// caused by a missing file.
void TestDevApi::refusals()
{
    QFETCH(bool, ready);
    QFETCH(Operation, operation);
    QFETCH(int, expected);

    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    Ids ids;
    ids.folder = fixture.folder();
    QVERIFY(writeFile(fixture.path(QStringLiteral("in.wav")), wav8k(testSignal())));
    QVERIFY(writeFile(fixture.path(QStringLiteral("text.wav")), "this is not a sound file at all, only text"));
    if (ready) {
        ids.player = fixture.engine().getFileInputDevice(fixture.path(QStringLiteral("in.wav")), false, 0);
        ids.recorder = fixture.engine().getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));
        QVERIFY(ids.player >= 0);
        QVERIFY(ids.recorder >= 0);
    } else {
        QCOMPARE(fixture.shutdown(), 0);
    }
    // The fixture shuts the engine down afterwards, so a row may leave its devices as they are.
    QCOMPARE(operation(fixture.engine(), ids), expected);
}

// A percentage is limited to 0..100 and then scaled to 0..64, rounding to the nearest step. For
// example, 1 gives 0.64 and so 1, 99 gives 63.36 and so 63, and 150 is first cut to 100 and gives
// 64.
void TestDevApi::volumeIsScaledToTheDeviceRange_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("deviceValue");
    QTest::newRow("above 100") << 150 << 64;
    QTest::newRow("negative") << -10 << 0;
    QTest::newRow("half") << 50 << 32;
    QTest::newRow("one percent rounds up") << 1 << 1;
    QTest::newRow("full") << 100 << 64;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("rounds to nearest") << 99 << 63;
}

void TestDevApi::volumeIsScaledToTheDeviceRange()
{
    QFETCH(int, percent);
    QFETCH(int, deviceValue);
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));
    QVERIFY(recorder >= 0);
    // A new device starts at 63, one step below the full 64. The getter answers on this device
    // scale, not in the percent that the setter takes, so a value read back must not be passed to
    // the setter as it is.
    QCOMPARE(engine.getDeviceVolumeLevel(recorder), 63);
    QCOMPARE(engine.setDeviceVolumeLevel(recorder, percent), 0);
    QCOMPARE(engine.getDeviceVolumeLevel(recorder), deviceValue);
}

// Follows a sound from file to file: a player is connected to a recorder, the recording is left to
// grow, and its samples are then compared with the source. On the way it pins the codes for
// connecting twice, disposing while connected, disconnecting twice and disposing twice.
void TestDevApi::playerIntoRecorderThroughTheEngine()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const std::vector<int> signal = testSignal();
    QVERIFY(writeFile(fixture.path(QStringLiteral("in.wav")), wav8k(signal)));
    const QString recording = fixture.path(QStringLiteral("out.wav"));

    const int player = engine.getFileInputDevice(fixture.path(QStringLiteral("in.wav")), false, 0);
    const int recorder = engine.getFileOutputDevice(recording);
    QVERIFY(player >= 0);
    QVERIFY(recorder >= 0);
    QVERIFY(player != recorder);

    // The spy exists before the connection, which sets the player going, so the end of the file
    // cannot be missed.
    QSignalSpy finished(&engine, &ORXCoreEngine::sigFileReadingFinished);
    QCOMPARE(engine.connectDevices(player, recorder), 0);
    // A pair that is already connected answers -201, and neither side can be disposed of
    // meanwhile: both answer -42.
    QCOMPARE(engine.connectDevices(player, recorder), -201);
    QCOMPARE(engine.disposeFileInputDevice(player), -42);
    QCOMPARE(engine.disposeFileOutputDevice(recorder), -42);

    // The player's end is announced with its id, in this thread.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), player);
    // The player preloads 80 ms, plays 300 ms and then stays silent; the
    // recording grows by one packet every 20 ms.
    const qint64 enough = 44 + 2 * qint64(signal.size() + 8000);
    QTRY_VERIFY(QFileInfo(recording).size() >= enough);
    // More than a second of recording has passed by now, and the end was still announced just
    // once.
    QCOMPARE(finished.count(), 1);

    QCOMPARE(engine.disconnectDevices(player, recorder), 0);
    QCOMPARE(engine.disconnectDevices(player, recorder), -1);
    QCOMPARE(engine.disposeFileInputDevice(player), 0);
    QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
    // A disposed device's id is unknown from then on.
    QCOMPARE(engine.disposeFileOutputDevice(recorder), -200);

    const QByteArray bytes = readFile(recording);
    QVERIFY(bytes.size() >= enough);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // Bytes 40 to 43 of the header hold the size of the sound data, lowest byte first: 20800 would
    // be stored as 40 51 00 00 in hexadecimal. The cast to quint8 matters because a char of 128 or
    // more may be negative and would set the higher bits. The size must match the file, so the
    // file is read after the recorder is disposed of.
    const quint32 dataSize = quint32(quint8(bytes[40])) | quint32(quint8(bytes[41])) << 8
        | quint32(quint8(bytes[42])) << 16 | quint32(quint8(bytes[43])) << 24;
    QCOMPARE(qint64(dataSize), qint64(bytes.size() - 44));

    const std::vector<int> got = samplesAfterHeader(bytes);
    // How much silence precedes the sound depends on when the threads start, so the comparison
    // begins at the first sample that is not zero. The signal's first sample, 5000, is still 4844
    // after both volumes and marks the start reliably.
    const auto first = std::find_if(got.begin(), got.end(), [](int s) { return s != 0; });
    QVERIFY(first != got.end());
    const size_t start = size_t(first - got.begin());
    // Makes sure that the whole signal was recorded, and keeps the index in the loop below inside
    // the vector.
    QVERIFY(got.size() - start >= signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        QCOMPARE(got[start + i], throughTwoVolumes(signal[i]));
}

// An output mixes at most five inputs. The sixth gets -202, and the refusal must leave no trace on
// its player, which can therefore be disposed of at once, without a disconnection.
void TestDevApi::sixthInputIsRefusedAndItsPlayerStaysFree()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    QVERIFY(writeFile(fixture.path(QStringLiteral("in.wav")), wav8k(testSignal())));
    const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));
    QVERIFY(recorder >= 0);
    QList<int> players;
    for (int i = 0; i < 6; ++i) {
        players.append(engine.getFileInputDevice(fixture.path(QStringLiteral("in.wav")), true, 0));
        QVERIFY(players.last() >= 0);
    }
    for (int i = 0; i < 5; ++i)
        QCOMPARE(engine.connectDevices(players[i], recorder), 0);
    QCOMPARE(engine.connectDevices(players[5], recorder), -202);
    // Nothing keeps the refused player busy.
    QCOMPARE(engine.disposeFileInputDevice(players[5]), 0);

    // All five connections are undone first, as a device that is still connected cannot be
    // disposed of.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(engine.disconnectDevices(players[i], recorder), 0);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(engine.disposeFileInputDevice(players[i]), 0);
    QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
}

// Fills the engine up to its total of 500 connections and checks that the 501st is refused, and
// that a place given back can be used exactly once.
void TestDevApi::connectionLimit()
{
    // 100 recorders with five players each make 500 connections; the same
    // five players feed every recorder.
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    QVERIFY(writeFile(fixture.path(QStringLiteral("in.wav")), wav8k(testSignal())));
    QList<int> players;
    for (int i = 0; i < 5; ++i) {
        players.append(engine.getFileInputDevice(fixture.path(QStringLiteral("in.wav")), true, 0));
        QVERIFY(players.last() >= 0);
    }
    QList<int> recorders;
    for (int r = 0; r < 100; ++r) {
        recorders.append(engine.getFileOutputDevice(fixture.path(QStringLiteral("rec%1.wav").arg(r))));
        QVERIFY(recorders.last() >= 0);
        for (int player : qAsConst(players))
            QCOMPARE(engine.connectDevices(player, recorders.last()), 0);
    }

    // Both devices of this pair are new and have no connection, so the refusal with -204 can only
    // come from the total and not from the five slots of one recorder, which would answer -202.
    const int extraPlayer = engine.getFileInputDevice(fixture.path(QStringLiteral("in.wav")), false, 0);
    const int extraRecorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("extra.wav")));
    QCOMPARE(engine.connectDevices(extraPlayer, extraRecorder), -204);
    // Refused before either device was touched: both are still idle.
    QCOMPARE(engine.disposeFileOutputDevice(extraRecorder), 0);

    // Undoing one connection makes room for one more.
    QCOMPARE(engine.disconnectDevices(players[0], recorders[0]), 0);
    const int lastRecorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("last.wav")));
    QCOMPARE(engine.connectDevices(extraPlayer, lastRecorder), 0);
    QCOMPARE(engine.connectDevices(players[0], recorders[0]), -204);

    // A disconnection refused because the output's stream no longer runs (a
    // line whose call ended, a failed sound card) still gives its place back.
    VirtualOutputDevice *stopped = VirtualOutputDevice::findById(recorders[1]);
    QVERIFY(stopped);
    // A stream that was started several times must be stopped as many times, so the loop goes on
    // until the counter is down to zero.
    while (stopped->getStreamStartCounter() > 0)
        stopped->stopStream();
    // The first call reports the stopped stream with -2 but removes the connection all the same,
    // which the -1 of the second call shows.
    QCOMPARE(engine.disconnectDevices(players[0], recorders[1]), -2);
    QCOMPARE(engine.disconnectDevices(players[0], recorders[1]), -1);
    const int oneMore = engine.getFileOutputDevice(fixture.path(QStringLiteral("one-more.wav")));
    QCOMPARE(engine.connectDevices(extraPlayer, oneMore), 0);
    // The failed disconnection gave back one place and no more: oneMore has taken it, and the
    // total is full again.
    QCOMPARE(engine.connectDevices(players[0], recorders[0]), -204);
}

// dumpConnections() writes to the debug output and returns an empty text, so the lines are read
// through a DebugCapture. With true it also lists the empty slots, with false only the used ones.
void TestDevApi::dumpListsEachRecorderWithItsSlots()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    const QString rec = fixture.path(QStringLiteral("rec.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, true, 0);
    const int recorder = engine.getFileOutputDevice(rec);
    QCOMPARE(engine.connectDevices(player, recorder), 0);

    QStringList lines;
    {
        // The capture covers little more than the dump itself, and its lines are copied out before
        // it is destroyed and the previous message handler returns.
        DebugCapture capture;
        QCOMPARE(engine.dumpConnections(true), QString());
        lines = capture.lines();
    }
    const int header = lines.indexOf(QStringLiteral("VOD %1 (%2) is connected with the following VIDs")
                                         .arg(recorder)
                                         .arg(rec));
    QVERIFY2(header >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
    // Five lines follow the header, one for each input slot of the recorder, numbered from 0. With
    // a single player, slot 0 is taken and the other four are empty.
    QCOMPARE(lines.mid(header + 1, 5),
             (QStringList{QStringLiteral("\tConnection 0: %1 (%2)").arg(player).arg(in),
                          QStringLiteral("\tConnection 1: NOT CONNECTED"),
                          QStringLiteral("\tConnection 2: NOT CONNECTED"),
                          QStringLiteral("\tConnection 3: NOT CONNECTED"),
                          QStringLiteral("\tConnection 4: NOT CONNECTED")}));

    {
        DebugCapture capture;
        engine.dumpConnections(false);
        lines = capture.lines();
    }
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("NOT CONNECTED")));
    QVERIFY(lines.contains(QStringLiteral("\tConnection 0: %1 (%2)").arg(player).arg(in)));
    QCOMPARE(engine.disconnectDevices(player, recorder), 0);
}

// The written column says whether the pause line must reach the log at that threshold. A device
// whose threshold is warning or critical drops the line, while debug and info let it through.
void TestDevApi::deviceLogThreshold_data()
{
    // Pausing a device logs at level 1000.
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("written");
    QTest::newRow("off") << int(LOG_OFF) << false;
    QTest::newRow("debug") << int(LOG_DEBUG) << true;
    QTest::newRow("info") << int(LOG_INFO) << true;
    QTest::newRow("warning") << int(LOG_WARNING) << false;
    QTest::newRow("critical") << int(LOG_CRITICAL) << false;
    QTest::newRow("off and erase is info for one device") << int(LOG_OFF_AND_ERASE) << true;
    QTest::newRow("unknown level is info") << 42 << true;
}

// To show that a line was not written, the test needs to know when to stop waiting. A second
// device, the marker, always logs at debug level and is paused after the player, so its line in
// the file proves that the player's line would have been there before it.
void TestDevApi::deviceLogThreshold()
{
    QFETCH(int, level);
    QFETCH(bool, written);
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    const QString marker = fixture.path(QStringLiteral("marker.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, false, 0);
    const int markerDevice = engine.getFileOutputDevice(marker);
    QCOMPARE(engine.setDeviceDebugLevel(LogLevelType(level), player), 0);
    QCOMPARE(engine.setDeviceDebugLevel(LOG_DEBUG, markerDevice), 0);

    // The player has to be paused before the marker. The other way round, the marker's line would
    // say nothing about the player's.
    QCOMPARE(engine.pauseDevice(true, player), 0);
    QCOMPARE(engine.pauseDevice(true, markerDevice), 0);
    // The writer keeps the order of the lines: once the marker's line is in
    // the file, the player's line is there too when it was written at all.
    const QString log = fixture.path(QStringLiteral("VDLog-1.txt"));
    const QString markerLine = QStringLiteral("[%1]").arg(marker);
    QTRY_VERIFY(QString::fromUtf8(readFile(log)).contains(markerLine));
    const QString text = QString::fromUtf8(readFile(log));
    // The marker's pause logs as well, so it is the player's path in brackets that tells whose
    // line it is.
    const bool playerLine = text.contains(QStringLiteral("[%1]").arg(in))
        && text.contains(QStringLiteral("Changed Audio Pause to 1"));
    QCOMPARE(playerLine, written);
}

void TestDevApi::devicesLogOffAndEraseRemovesTheDevicesLog()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, false, 0);
    QCOMPARE(engine.setDeviceDebugLevel(LOG_DEBUG, player), 0);
    QCOMPARE(engine.pauseDevice(true, player), 0);
    const QString log = fixture.path(QStringLiteral("VDLog-1.txt"));
    // Wait until the log really exists with a line in it; otherwise its absence further down would
    // prove nothing.
    QTRY_VERIFY(QString::fromUtf8(readFile(log)).contains(QStringLiteral("Changed Audio Pause")));

    QCOMPARE(engine.setDevicesDebugLevel(LOG_OFF_AND_ERASE), 0);
    // Checked without waiting: the file has to be gone when the call returns.
    QVERIFY(!QFileInfo::exists(log));
    QCOMPARE(engine.pauseDevice(false, player), 0);
    // The pause above would write a line if logging were still on. There is no event to wait for
    // when nothing should happen, so the writer gets a fixed 300 ms to bring the file back.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(log));
}

// Shuts the engine down while one player still feeds three recorders. The recordings must end up
// as complete WAV files, the devices must be gone, and the same engine object must be able to
// start again.
void TestDevApi::shutdownUndoesConnectionsAndClosesRecordings()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, true, 0);
    QStringList recordings;
    for (int r = 0; r < 3; ++r) {
        recordings.append(fixture.path(QStringLiteral("rec%1.wav").arg(r)));
        const int recorder = engine.getFileOutputDevice(recordings.last());
        QCOMPARE(engine.connectDevices(player, recorder), 0);
    }
    // 3200 bytes are 1600 samples, or 200 ms of sound. The wait is on the recorder that was
    // connected last.
    QTRY_VERIFY(QFileInfo(recordings.last()).size() > 44 + 3200);

    QCOMPARE(fixture.shutdown(), 0);
    // The player was not disposed of by the test; the shutdown has done it, so its id is no longer
    // found.
    QCOMPARE(engine.getDeviceVolumeLevel(player), -200);
    for (const QString &recording : qAsConst(recordings)) {
        const QByteArray bytes = readFile(recording);
        QVERIFY(bytes.size() > 44);
        const quint32 dataSize = quint32(quint8(bytes[40])) | quint32(quint8(bytes[41])) << 8
            | quint32(quint8(bytes[42])) << 16 | quint32(quint8(bytes[43])) << 24;
        // The size in the header equals the data in the file, so the shutdown completed the header
        // as well as stopping the recorder.
        QCOMPARE(qint64(dataSize), qint64(bytes.size() - 44));
    }

    // The next start begins with no connection and no device.
    QCOMPARE(engine.init(), 0);
    QCOMPARE(engine.disposeFileInputDevice(player), -200);
    const int again = engine.getFileInputDevice(in, false, 0);
    const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("again.wav")));
    QCOMPARE(engine.connectDevices(again, recorder), 0);
    QCOMPARE(engine.disconnectDevices(again, recorder), 0);
}

// Checks that ORXEngine takes the bytes of a path as UTF-8. The same file name is written once as
// Unicode text for Qt and once as raw bytes for the engine, and both must lead to the same file.
void TestDevApi::stdFacadeCarriesUtf8Paths()
{
    // ORXEngine reads "orx.ini" from the current folder.
    QTemporaryDir dir;
    QVERIFY(writeIni(dir.path()));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString name = QStringLiteral("citt\u00e0 \u20ac.wav");
    QVERIFY(writeFile(dir.filePath(name), wav8k(testSignal())));
    {
        ORXEngine engine;
        // The file exists already, so the -1 comes from the missing init and not from the path.
        QCOMPARE(engine.getFileInputDevice(dir.filePath(name).toStdString(), false, 0), -1);
        QCOMPARE(engine.init(), 0);
        const std::string utf8Path = (dir.path() + QLatin1Char('/')).toStdString() + "citt\xc3\xa0 \xe2\x82\xac.wav";
        const int player = engine.getFileInputDevice(utf8Path, false, 0);
        QVERIFY(player >= 0);
        const int recorder = engine.getFileOutputDevice(dir.path().toStdString() + "/r\xc3\xa9.wav");
        QVERIFY(recorder >= 0);
        // Looked up by its Unicode name: bytes decoded in another way would have created a file
        // with a different name.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("r\u00e9.wav"))));
        QCOMPARE(engine.dumpConnections(true), std::string());
        QCOMPARE(engine.disposeFileInputDevice(player), 0);
        QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
        QCOMPARE(engine.shutdown(), 0);
    }
    QVERIFY(QDir::setCurrent(previous));
}

// The pool has ten lines, 0 to 9, and the test limits the usable ones to three, 0 to 2. So 10 lies
// outside the pool, while 3 is inside it but above the limit; both get -41, the same as a negative
// number.
void TestDevApi::lineRefusals_data()
{
    QTest::addColumn<bool>("ready");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("expected");
    QTest::newRow("before init") << false << 0 << -1;
    QTest::newRow("negative line") << true << -1 << -41;
    QTest::newRow("past the pool") << true << 10 << -41;
    QTest::newRow("past the usable lines") << true << 3 << -41;
}

void TestDevApi::lineRefusals()
{
    // Every operation that names a line refuses it the same way.
    QFETCH(bool, ready);
    QFETCH(int, line);
    QFETCH(int, expected);

    QTemporaryDir dir;
    QVERIFY(writeIni(dir.path()));
    // The engine is built here and not by ReadyEngine because the limit is set between
    // construction and init(), which ReadyEngine does in one go.
    ORXCoreEngine engine(dir.path() + QLatin1Char('/'));
    QCOMPARE(engine.setMaxUsableLines(3), 0);
    if (ready)
        QCOMPARE(engine.init(), 0);
    const QString in = dir.filePath(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    // Without init no device can be made, so 0 and 1 merely fill the parameters. In the other rows
    // the devices are real, which leaves the line number as the one reason for a refusal.
    const int player = ready ? engine.getFileInputDevice(in, true, 0) : 0;
    const int recorder = ready ? engine.getFileOutputDevice(dir.filePath(QStringLiteral("r.wav"))) : 1;

    const QList<std::function<int()>> operations{
        [&] { return engine.connectLineToDevice(line, recorder); },
        [&] { return engine.connectDeviceToLine(player, line); },
        [&] { return engine.connectLineToLine(line, 0); },
        [&] { return engine.connectLineToLine(0, line); },
        [&] { return engine.disconnectLineFromDevice(line, recorder); },
        [&] { return engine.disconnectDeviceFromLine(player, line); },
        [&] { return engine.disconnectLineFromLine(line, 0); },
        [&] { return engine.disconnectLineFromLine(0, line); },
        [&] { return engine.setLineIncomingVolumeLevel(line, 50); },
        [&] { return engine.getLineIncomingVolumeLevel(line); },
        [&] { return engine.getLineIncomingPeakLevel(line, AUDIO_CHANNEL_LEFT); },
        [&] { return engine.getLineOutgoingPeakLevel(line, AUDIO_CHANNEL_LEFT); },
        [&] { return engine.pauseLineIncomingAudio(true, line); },
        [&] { return engine.pauseLineOutgoingAudio(true, line); },
        [&] { return engine.isIncomingAudioLinePaused(line); },
        [&] { return engine.isOutgoingAudioLinePaused(line); },
        [&] { return engine.enableIncomingLineVad(true, line); },
        [&] { return engine.enableOutgoingLineVad(true, line); },
        [&] { return engine.enableIncomingLineAgc(true, line); },
    };
    // The message gives the position in the list, counted from 0: "operation 8" is
    // setLineIncomingVolumeLevel().
    for (int i = 0; i < operations.size(); ++i)
        QVERIFY2(operations[i]() == expected, qPrintable(QStringLiteral("operation %1").arg(i)));
    if (ready)
        QCOMPARE(engine.shutdown(), 0);
    // The tests that follow count on all ten lines, so the limit is put back before leaving.
    QCOMPARE(engine.setMaxUsableLines(10), 0);
}

// Runs through the switches of the first and the last line of the pool. The two directions must be
// independent: pausing the incoming sound leaves the outgoing one alone, and resuming it does not
// resume the other.
void TestDevApi::lineSwitchesAndLevels()
{
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    for (int line : {0, 9}) {
        QCOMPARE(engine.isIncomingAudioLinePaused(line), 0);
        QCOMPARE(engine.pauseLineIncomingAudio(true, line), 0);
        QCOMPARE(engine.isIncomingAudioLinePaused(line), 1);
        QCOMPARE(engine.isOutgoingAudioLinePaused(line), 0);
        QCOMPARE(engine.pauseLineOutgoingAudio(true, line), 0);
        QCOMPARE(engine.isOutgoingAudioLinePaused(line), 1);
        QCOMPARE(engine.pauseLineIncomingAudio(false, line), 0);
        QCOMPARE(engine.isIncomingAudioLinePaused(line), 0);
        QCOMPARE(engine.isOutgoingAudioLinePaused(line), 1);

        // A line uses the same scale as a device: it starts at 63, 50 percent gives 32, and 250
        // percent is cut to the full 64.
        QCOMPARE(engine.getLineIncomingVolumeLevel(line), 63);
        QCOMPARE(engine.setLineIncomingVolumeLevel(line, 50), 0);
        QCOMPARE(engine.getLineIncomingVolumeLevel(line), 32);
        QCOMPARE(engine.setLineIncomingVolumeLevel(line, 250), 0);
        QCOMPARE(engine.getLineIncomingVolumeLevel(line), 64);

        QCOMPARE(engine.getLineIncomingPeakLevel(line, AUDIO_CHANNEL_LEFT), 0);
        QCOMPARE(engine.getLineOutgoingPeakLevel(line, AUDIO_CHANNEL_LEFT), 0);
        QCOMPARE(engine.enableIncomingLineVad(true, line), 0);
        QCOMPARE(engine.enableOutgoingLineVad(true, line), 0);
        QCOMPARE(engine.enableIncomingLineAgc(true, line), 0);
    }
    // Line 0's switches are its own.
    QCOMPARE(engine.isIncomingAudioLinePaused(1), 0);
    QCOMPARE(engine.getLineIncomingVolumeLevel(1), 63);
}

void TestDevApi::lineWithoutCodecRefusesItsStreamsAndStaysFree()
{
    // Before a call binds a codec to the line, its RTP devices cannot open
    // their streams: the connection is undone and can be tried again.
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, true, 0);
    const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));
    QCOMPARE(engine.getNumberOfFreeLines(), 10);

    // The second attempt must fail with the same codes. A connection left over from the first
    // would show up as -201, the answer for a pair that is already connected.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The code names the side whose stream failed: -205 for the input, here the line's
        // receiving device, and -206 for the output, its sending device. Between two lines without
        // codecs the input's failure is the one reported.
        QCOMPARE(engine.connectLineToDevice(0, recorder), -205);
        QCOMPARE(engine.connectDeviceToLine(player, 0), -206);
        QCOMPARE(engine.connectLineToLine(1, 2), -205);
    }
    // A failed connection must not leave its line marked as in use.
    QCOMPARE(engine.getNumberOfFreeLines(), 10);
    // With nothing connected the answer is -1, not a refusal of the line or the device.
    QCOMPARE(engine.disconnectLineFromDevice(0, recorder), -1);
    QCOMPARE(engine.disconnectDeviceFromLine(player, 0), -1);

    // The failures left the two WAV devices idle and usable.
    QCOMPARE(engine.connectDevices(player, recorder), 0);
    QCOMPARE(engine.disconnectDevices(player, recorder), 0);
    QCOMPARE(engine.disposeFileInputDevice(player), 0);
    QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
}

void TestDevApi::lineWithCodecCarriesAudioAndHoldsMedia()
{
    // What a call does before the engine's caller connects the sound: the
    // negotiated codec bound to both RTP devices of the line (no peer here,
    // so the sender mixes and encodes but has nowhere to send).
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    // PCMU at 8000 Hz with 20 ms packets has 160 samples in a packet. Payload type 0 is its fixed
    // number in RTP.
    CodecParams params;
    params.clockRate = 8000;
    params.ptime = 20;
    params.payloadType = 0;
    params.codecName = QStringLiteral("PCMU");
    for (int line : {0, 1}) {
        const QSharedPointer<AudioCodec> codec = CodecFactory::createCodec(params);
        QVERIFY(codec);
        MoIpLine *moip = MoIpLineManager::instance()->getLine(line);
        QCOMPARE(moip->getNetworkReader()->setCodec(codec, params), 0);
        QCOMPARE(moip->getNetworkWriter()->setCodec(codec, params), 0);
    }
    const QString in = fixture.path(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    const int player = engine.getFileInputDevice(in, true, 0);
    const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));

    QCOMPARE(engine.connectDeviceToLine(player, 0), 0);
    // A line with media attached is not free, even without a call.
    QCOMPARE(engine.getNumberOfFreeLines(), 9);
    QCOMPARE(engine.connectDeviceToLine(player, 0), -201);
    QCOMPARE(engine.connectLineToDevice(0, recorder), 0);
    QCOMPARE(engine.connectLineToLine(0, 1), 0);
    QCOMPARE(engine.getNumberOfFreeLines(), 8);
    // The level rises only after the sending thread has mixed some packets, and falls to 0 some
    // time after the pause, so both are awaited.
    QTRY_VERIFY(engine.getLineOutgoingPeakLevel(0, AUDIO_CHANNEL_LEFT) > 10);
    QCOMPARE(engine.pauseLineOutgoingAudio(true, 0), 0);
    QTRY_COMPARE(engine.getLineOutgoingPeakLevel(0, AUDIO_CHANNEL_LEFT), 0);
    QCOMPARE(engine.pauseLineOutgoingAudio(false, 0), 0);

    // The connections are undone before the two WAV devices are disposed of; repeating the last
    // disconnection gives -1 because the pair is gone.
    QCOMPARE(engine.disconnectLineFromLine(0, 1), 0);
    QCOMPARE(engine.disconnectLineFromDevice(0, recorder), 0);
    QCOMPARE(engine.disconnectDeviceFromLine(player, 0), 0);
    QCOMPARE(engine.disconnectDeviceFromLine(player, 0), -1);
    QCOMPARE(engine.disposeFileInputDevice(player), 0);
    QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
}

// Checks that ORXQtEngine passes device and line calls on with their parameters and result codes
// unchanged, and repeats the engine's end-of-file signal as one of its own. The codes before init,
// for a line past the pool and for the raw network are the ones the engine itself gives.
void TestDevApi::qtFacadeForwardsAndRelaysThePlayersEnd()
{
    QTemporaryDir dir;
    QVERIFY(writeIni(dir.path()));
    ORXQtEngine engine(dir.path() + QLatin1Char('/'));
    const QString in = dir.filePath(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    QCOMPARE(engine.getFileInputDevice(in, false, 0), -1);
    QCOMPARE(engine.connectLineToDevice(0, 0), -1);
    QCOMPARE(engine.init(), 0);

    // Connected by its text signature, so a change of the signal's name or parameter would leave
    // the spy without any signals.
    QSignalSpy finished(&engine, SIGNAL(sigFileReadingFinished(int)));
    const int player = engine.getFileInputDevice(in, false, 0);
    const int recorder = engine.getFileOutputDevice(dir.filePath(QStringLiteral("rec.wav")));
    QVERIFY(player >= 0 && recorder >= 0);
    QCOMPARE(engine.setDeviceVolumeLevel(player, 50), 0);
    QCOMPARE(engine.getDeviceVolumeLevel(player), 32);
    QCOMPARE(engine.connectDevices(player, recorder), 0);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), player);
    // The player has to be disconnected before it can be disposed of. The recorder is left for
    // shutdown().
    QCOMPARE(engine.disconnectDevices(player, recorder), 0);
    QCOMPARE(engine.disposeFileInputDevice(player), 0);
    QCOMPARE(engine.getLineIncomingVolumeLevel(10), -41);
    QCOMPARE(engine.connectRawNetworkToLine(0, 0), -500);
    QCOMPARE(engine.dumpConnections(false), QString());
    QCOMPARE(engine.shutdown(), 0);
}


void TestDevApi::levelsReadWhileDevicesAreDisposed()
{
    // Another thread polls levels and switches of devices that this thread
    // keeps creating and disposing: every call either finds a whole device
    // or answers -200, never one being deleted (the sanitizer build checks).
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));

    std::atomic<bool> stop{false};
    // The value -1 means that there is no device yet, and the poller skips it. Later the poller
    // may well hold the id of a device that has just been disposed of; that overlap is what the
    // test is after.
    std::atomic<int> lastPlayer{-1};
    std::atomic<int> lastRecorder{-1};
    std::atomic<long> calls{0};
    std::unique_ptr<QThread> poller(QThread::create([&] {
        while (!stop.load()) {
            for (int id : {lastPlayer.load(), lastRecorder.load()}) {
                if (id < 0)
                    continue;
                // The results are ignored on purpose: the device may vanish between any two of
                // these calls, so both success and -200 are right.
                engine.getDevicePeakLevel(id, AUDIO_CHANNEL_LEFT);
                engine.setDeviceVolumeLevel(id, 80);
                engine.getDeviceVolumeLevel(id);
                engine.pauseDevice(false, id);
                engine.enableDeviceVad(false, id);
                engine.setDeviceVadPowerThreshold(10, id);
                ++calls;
            }
        }
    }));
    poller->start();
    for (int round = 0; round < 40; ++round) {
        const int player = engine.getFileInputDevice(in, true, 0);
        const int recorder = engine.getFileOutputDevice(fixture.path(QStringLiteral("rec.wav")));
        QVERIFY(player >= 0 && recorder >= 0);
        // The ids are published before the pair is connected, so the poller reaches the devices
        // while they are being connected, disconnected and disposed of.
        lastPlayer = player;
        lastRecorder = recorder;
        QCOMPARE(engine.connectDevices(player, recorder), 0);
        QCOMPARE(engine.disconnectDevices(player, recorder), 0);
        QCOMPARE(engine.disposeFileInputDevice(player), 0);
        QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
    }
    // The poller uses the engine and locals of this function by reference, so it has to be
    // finished before they are destroyed.
    stop = true;
    poller->wait();
    // Without this check the test would also pass if the poller had never reached a device.
    QVERIFY(calls.load() > 0);
}

// The code depends on the side that is late: -205 when the player's thread does not come up, and
// -206 when the recorder's does not.
void TestDevApi::threadThatComesUpTooLateEnds_data()
{
    QTest::addColumn<bool>("playerLate");
    QTest::addColumn<int>("refusal");
    QTest::newRow("the player's thread") << true << -205;
    QTest::newRow("the recorder's thread") << false << -206;
}

void TestDevApi::threadThatComesUpTooLateEnds()
{
    // The engine refuses a connection whose device thread has not come up
    // after a few seconds. When the system runs that thread later, it ends
    // at once: it does not run on with nothing to do, which would also keep
    // the device from being disposed of for good.
    QFETCH(bool, playerLate);
    QFETCH(int, refusal);
    // The fixture is declared before late, so late is destroyed first, even when a failed check
    // returns early. That keeps the order described below.
    ReadyEngine fixture;
    QVERIFY(fixture.isReady());
    ORXCoreEngine &engine = fixture.engine();
    const QString in = fixture.path(QStringLiteral("in.wav"));
    const QString out = fixture.path(QStringLiteral("rec.wav"));
    QVERIFY(writeFile(in, wav8k(testSignal())));
    // Made by the test and found by the engine by its id; deleted before the
    // engine's shutdown, which deletes the devices it finds.
    std::unique_ptr<ThreadStartGate> late;
    int player = -1;
    int recorder = -1;
    if (playerLate) {
        auto device = std::make_unique<HeldAtStart<FileReaderThread>>(in);
        // The id is read before the move, which leaves the device pointer empty.
        player = device->getId();
        late = std::move(device);
        recorder = engine.getFileOutputDevice(out);
    } else {
        player = engine.getFileInputDevice(in, false, 0);
        auto device = std::make_unique<HeldAtStart<FileWriterThread>>(out);
        recorder = device->getId();
        late = std::move(device);
    }
    QVERIFY(player >= 0 && recorder >= 0);

    // Both ids are valid and the other device is an ordinary one, so the refusal is due to the
    // held thread. The call returns after the engine has given up waiting for it.
    QCOMPARE(engine.connectDevices(player, recorder), refusal);
    // Make sure the thread has arrived at the gate before it is released; from then on it runs
    // with the connection already refused.
    QVERIFY(late->waitUntilHeld(TestWaits::kEventMs));
    late->letRun();
    // The outcome is stored before endThread() is called. A thread that ran on is then stopped so
    // that its device can be deleted, and the check below still reports the failure.
    const bool ended = late->device()->wait(TestWaits::kEventMs);
    if (!ended)
        late->endThread();
    QVERIFY2(ended, "the thread ran on after the engine had given up on it");
    QVERIFY(!late->device()->isDeviceRunning());
    // The engine's own device of the pair is free as well.
    if (playerLate)
        QCOMPARE(engine.disposeFileOutputDevice(recorder), 0);
    else
        QCOMPARE(engine.disposeFileInputDevice(player), 0);
}

// Runs the tests with a QCoreApplication: an event loop for signals and timers, but no display
// needed.
QTEST_GUILESS_MAIN(TestDevApi)
#include "tst_devapi.moc"
