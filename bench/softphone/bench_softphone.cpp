// The softphone wrapper as the program uses it, against the real engine with
// kamailio as registrar and baresip as caller, a PulseAudio null sink as
// sound card, in a network namespace of the benchmark's own (run by hand as
// root). The tone files are written beside the program. The connection
// check reads the engine's debug output: run it without a logging rule that
// turns debug messages off.
//
//   BM_StartToRegistered: construction of the wrapper (engine start), init
//     (devices, tone players, account) until the registration is reported.
//   BM_DeviceChangeDuringCall: setupDevices with the microphone, speaker and
//     ring device switched between two devices while a call is routed, until
//     it returns with the call's audio on the new devices.
#include "baresipcontrol.h"
#include "devices/zpengine.h"
#include "softphonetestbed.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace SoftphoneTestBed;

namespace {

bool waitRegistered(ZPEngine &engine, QSignalSpy &registered)
{
    return QTest::qWaitFor([&]() { return !registered.isEmpty(); }, 10000) && engine.isRegistered();
}

void BM_StartToRegistered(benchmark::State &state)
{
    Bed bed;
    if (!bed.startSound() || !bed.startKamailio() || !bed.writeOrxIni()) {
        state.SkipWithError("no sound server or registrar");
        return;
    }
    QMap<QString, QString> codes;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto engine = std::make_unique<ZPEngine>(&codes);
        QSignalSpy registered(engine.get(), &ZPEngine::sigRegistrationOk);
        if (!engine->init() || !waitRegistered(*engine, registered)) {
            state.SkipWithError("not registered");
            return;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        engine.reset();
    }
}
BENCHMARK(BM_StartToRegistered)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeviceChangeDuringCall(benchmark::State &state)
{
    const QString devices[] = {QStringLiteral("pulse"), QStringLiteral("default")};
    Bed bed;
    if (!bed.startSound() || !bed.startKamailio() || !bed.writeOrxIni(devices[0], devices[0], devices[0])) {
        state.SkipWithError("no sound server or registrar");
        return;
    }
    QMap<QString, QString> codes;
    ZPEngine engine(&codes);
    QSignalSpy registered(&engine, &ZPEngine::sigRegistrationOk);
    QSignalSpy incoming(&engine, &ZPEngine::sigIncomingAudioCall);
    QSignalSpy established(&engine, &ZPEngine::sigCallEstablished);
    if (!engine.init() || !waitRegistered(engine, registered) || !bed.startBaresip(false)) {
        state.SkipWithError("no wrapper or no baresip");
        return;
    }
    bed.control()->command(QStringLiteral("dial"), QStringLiteral("sip:100@%1").arg(QLatin1String(kRegistrarIp)));
    if (!QTest::qWaitFor([&]() { return !incoming.isEmpty(); }, 10000)) {
        state.SkipWithError("no call");
        return;
    }
    const int line = static_cast<int>(incoming.at(0).at(0).toULongLong());
    engine.answerAudioCall(line);
    if (!QTest::qWaitFor([&]() { return !established.isEmpty(); }, 10000)) {
        state.SkipWithError("call not established");
        return;
    }

    int next = 1;
    for (auto _ : state) {
        bed.writeOrxIni(devices[next], devices[next], devices[next]);
        QElapsedTimer clock;
        clock.start();
        const bool ok = engine.setupDevices();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!ok || linesPlayingOn(engine.engine(), engine.speakerDeviceId()) != 1
            || linesFedBy(engine.engine(), engine.micDeviceId()) != 1) {
            state.SkipWithError("the call's audio did not move");
            return;
        }
        next = 1 - next;
    }
    engine.hangupAudioCall(line);
}
BENCHMARK(BM_DeviceChangeDuringCall)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!enterNetwork())
        return 1;
    QCoreApplication app(argc, argv);
    if (!writeTones())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
