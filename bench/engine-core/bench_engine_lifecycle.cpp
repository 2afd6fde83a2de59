#include "orxcoreengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString writeIni(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("orx.ini")));
    if (file.open(QIODevice::WriteOnly))
        file.write("[LOG]\nlogpath=" + dir.path().toUtf8() + "/\nloglevel=LOG_OFF\n");
    return dir.path() + QLatin1Char('/');
}

} // namespace

// One init and one shutdown of a constructed engine: thread start, settings
// read, line pool, sound-card listing, signal channel, and the polled waits.
static void BM_InitShutdownCycle(benchmark::State &state)
{
    QTemporaryDir dir;
    ORXCoreEngine engine(writeIni(dir));
    for (auto _ : state) {
        if (engine.init() != 0 || engine.shutdown() != 0)
            state.SkipWithError("engine did not start or stop");
    }
}
BENCHMARK(BM_InitShutdownCycle)->Unit(benchmark::kMillisecond)->Iterations(10);

// Construction and destruction without init: the three log writers.
static void BM_ConstructDestroy(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = writeIni(dir);
    for (auto _ : state) {
        ORXCoreEngine engine(folder);
        benchmark::DoNotOptimize(&engine);
    }
}
BENCHMARK(BM_ConstructDestroy)->Unit(benchmark::kMillisecond);

static void BM_ErrorMessage(benchmark::State &state)
{
    QTemporaryDir dir;
    ORXCoreEngine engine(writeIni(dir));
    int code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.getErrorMessage(code));
        code = code == -901 ? 0 : code - 1;
    }
}
BENCHMARK(BM_ErrorMessage);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
