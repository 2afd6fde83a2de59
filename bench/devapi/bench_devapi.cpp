#include "orxcoreengine.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A started engine with count WAV recorders; the last one is the worst case
// of a lookup (inputs are searched first, then outputs in creation order).
struct EngineWithRecorders {
    QTemporaryDir dir;
    std::unique_ptr<ORXCoreEngine> engine;
    int lastRecorder = -1;
    int player = -1;

    explicit EngineWithRecorders(int count)
    {
        QFile ini(dir.filePath(QStringLiteral("orx.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[network]\nlocaludpport=0\n[LOG]\nlogpath=" + dir.path().toUtf8() + "/\nloglevel=LOG_OFF\n");
        ini.close();
        engine = std::make_unique<ORXCoreEngine>(dir.path() + QLatin1Char('/'));
        if (engine->init() != 0)
            return;
        for (int i = 0; i < count; ++i)
            lastRecorder = engine->getFileOutputDevice(dir.filePath(QStringLiteral("r%1.wav").arg(i)));
        // 40 ms of silence, played in a loop.
        QFile wav(dir.filePath(QStringLiteral("in.wav")));
        if (wav.open(QIODevice::WriteOnly)) {
            const QByteArray data(640, '\0');
            QByteArray header("RIFF");
            auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); };
            auto le16 = [](quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); };
            header += le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000)
                + le32(16000) + le16(2) + le16(16) + "data" + le32(quint32(data.size()));
            wav.write(header + data);
        }
        wav.close();
        player = engine->getFileInputDevice(dir.filePath(QStringLiteral("in.wav")), true, 0);
    }
    ~EngineWithRecorders()
    {
        if (engine)
            engine->shutdown();
    }
};

} // namespace

// The level bar of the call widget polls this every few hundred ms.
static void BM_PeakLevelLookup(benchmark::State &state)
{
    EngineWithRecorders fixture(int(state.range(0)));
    if (fixture.lastRecorder < 0) {
        state.SkipWithError("engine or recorders not created");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.engine->getDevicePeakLevel(fixture.lastRecorder, AUDIO_CHANNEL_LEFT));
}
BENCHMARK(BM_PeakLevelLookup)->Arg(2)->Arg(20)->Arg(200)->Unit(benchmark::kNanosecond);

static void BM_VolumeSetLookup(benchmark::State &state)
{
    EngineWithRecorders fixture(int(state.range(0)));
    if (fixture.lastRecorder < 0) {
        state.SkipWithError("engine or recorders not created");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.engine->setDeviceVolumeLevel(fixture.lastRecorder, 50));
}
BENCHMARK(BM_VolumeSetLookup)->Arg(2)->Arg(200)->Unit(benchmark::kNanosecond);

// Connect and disconnect a player and a recorder: thread starts, stream
// opening and the waits for the recorder to take the slot change.
static void BM_ConnectDisconnect(benchmark::State &state)
{
    EngineWithRecorders fixture(1);
    if (fixture.lastRecorder < 0 || fixture.player < 0) {
        state.SkipWithError("engine or devices not created");
        return;
    }
    for (auto _ : state) {
        if (fixture.engine->connectDevices(fixture.player, fixture.lastRecorder) != 0
            || fixture.engine->disconnectDevices(fixture.player, fixture.lastRecorder) != 0) {
            state.SkipWithError("connection cycle failed");
            break;
        }
    }
}
BENCHMARK(BM_ConnectDisconnect)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
