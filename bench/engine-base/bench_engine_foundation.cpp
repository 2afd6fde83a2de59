/*
 * Measures the cost of the engine's logging, its Blowfish cipher and the records of its signal
 * channel, each in isolation. Every benchmark builds its own loggers, cipher or key ahead of the
 * timed loop, so that setup stays out of the figures and no state passes between benchmarks. The
 * BENCHMARK macros register the functions, and main runs them once the Qt application object
 * exists.
 */
#include "blowfish.h"
#include "externallogger.h"
#include "internallogger.h"
#include "remotesignalchannel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A log call below the threshold: what a media thread pays for a message
// that is switched off.
static void BM_LogFiltered(benchmark::State &state)
{
    InternalLogger logger;
    logger.setDebugLevel(1000);
    for (auto _ : state)
        logger.log(10000, "packet %d of line %d", 42, 3);
}
BENCHMARK(BM_LogFiltered);

// A log call that is written: format, stamp and queue on a running writer.
static void BM_LogWritten(benchmark::State &state)
{
    QTemporaryDir dir;
    ExternalLogger writer;
    writer.setPollInterval(50);
    writer.setFileName(dir.filePath(QStringLiteral("VDLog.txt")));
    writer.start();
    InternalLogger logger;
    logger.setTimeFormat(QStringLiteral("hh:mm:ss:zzz"));
    logger.setModuleName(QStringLiteral("ART - Microphone"));
    logger.setDebugLevel(10000);
    // The logger is given the writer's address, so the writer is declared first and destroyed
    // last.
    logger.addExternalLogger(&writer);
    for (auto _ : state)
        logger.log(10000, "read %d bytes from device %d", 320, 7);
    writer.eraseLogFiles(true);
}
BENCHMARK(BM_LogWritten);

static void BM_BlowfishKeySchedule(benchmark::State &state)
{
    const std::uint8_t key[] = "ZELVANOORX";
    Blowfish cipher;
    for (auto _ : state) {
        // Length 10 covers the ten letters and leaves out the literal's terminating zero.
        cipher.setKey(key, 10);
        benchmark::DoNotOptimize(cipher);
    }
}
BENCHMARK(BM_BlowfishKeySchedule);

static void BM_BlowfishEncrypt(benchmark::State &state)
{
    const std::uint8_t key[] = "ZELVANOORX";
    Blowfish cipher;
    cipher.setKey(key, 10);
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5a);
    for (auto _ : state) {
        // The buffer is not refilled, so later passes encrypt the previous pass's output. Both
        // sizes are whole 8-byte Blowfish blocks: 256 bytes make 32.
        cipher.encrypt(buffer.data(), buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BlowfishEncrypt)->Arg(256)->Arg(4096);

// One whole record of the signal channel: XML, key schedule, cipher, Base64.
static void BM_SignalRecord(benchmark::State &state)
{
    const QByteArray key("ZELVANOORX");
    for (auto _ : state) {
        const QByteArray line = RemoteSignalChannel::encodeRecord(
            RemoteSignalChannel::buildRecord(666, 2, QStringLiteral("486#*#Busy Here")), key);
        benchmark::DoNotOptimize(line.constData());
    }
}
BENCHMARK(BM_SignalRecord);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
