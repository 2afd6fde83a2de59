// Start-up cost of the settings: reading a large "zcti.ini" (many actions
// and favourites) with the dialog built around it, a full save, the engine
// file write, and password scrambling.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "settings/passwordscramble.h"
#include "settings/zsettingsdialog.h"

namespace {
// Lays down the file the dialog is built from. The target is truncated, so what an earlier call
// left under the same home does not add up.
void writeLargeFile(const QString &home, int actions, int favourites)
{
    QDir().mkpath(home + QStringLiteral("/ZCti"));
    QFile f(home + QStringLiteral("/ZCti/zcti.ini"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray text = "[CTI]\nZaddress=10.0.0.5\nuser=mario\npassword=mbK5ubgy\n\n[ACTIONS]\n";
    // Keys count from 1, and the doubled backslash puts a single one in the file. The remainders
    // vary the entries: i = 4 gives "4\event=1" and "4\actionType=0".
    for (int i = 1; i <= actions; ++i)
        text += QByteArray::number(i) + "\\event=" + QByteArray::number(i % 3) + "\n"
                + QByteArray::number(i) + "\\actionType=" + QByteArray::number(i % 2) + "\n"
                + QByteArray::number(i) + "\\actionText=http://crm.example/?n=<callernum>&id="
                + QByteArray::number(i) + "\n";
    text += "\n[FAVOURITES]\n";
    for (int i = 1; i <= favourites; ++i)
        text += QByteArray::number(i) + "\\contact=" + QByteArray::number(200 + i) + "\n";
    f.write(text);
}

// Points HOME at a fresh directory that is deleted with this object, so it has to be declared
// before the dialog and outlive it.
struct Home
{
    Home() { qputenv("HOME", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};

// Building and destroying the dialog are both inside the timed loop. Arg(20) means 20 actions and
// 40 favourites (contacts 201 to 240); Arg(0) leaves just the section headings, as a baseline.
void BM_ConstructFromFile(benchmark::State &state)
{
    Home home;
    writeLargeFile(home.dir.path(), int(state.range(0)), int(state.range(0)) * 2);
    for (auto _ : state) {
        ZSettingsDialog settings{QString(), QString(), QString()};
        benchmark::DoNotOptimize(settings.hasActionForEvent(1));
    }
}
BENCHMARK(BM_ConstructFromFile)->Arg(0)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The dialog is built once, ahead of the loop, so reading the file is not counted in the save
// time.
void BM_SaveSettings(benchmark::State &state)
{
    Home home;
    writeLargeFile(home.dir.path(), int(state.range(0)), 0);
    ZSettingsDialog settings{QString(), QString(), QString()};
    for (auto _ : state)
        settings.saveSettings();
}
BENCHMARK(BM_SaveSettings)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_WriteEngineSettings(benchmark::State &state)
{
    Home home;
    writeLargeFile(home.dir.path(), 0, 0);
    ZSettingsDialog settings{QString(), QString(), QString()};
    for (auto _ : state)
        settings.writeEngineSettings(QStringLiteral("mario"), QStringLiteral("201"),
                                     QStringLiteral("secret"), QStringLiteral("192.0.2.7"));
}
BENCHMARK(BM_WriteEngineSettings)->Unit(benchmark::kMicrosecond);

void BM_ScrambleRoundTrip(benchmark::State &state)
{
    // Two characters lie outside ASCII, so the round trip covers more than plain letters and
    // digits.
    const QString password = QStringLiteral("Pa\u00dfw\u00f6rd-2026!");
    for (auto _ : state)
        benchmark::DoNotOptimize(unscramblePassword(scramblePassword(password)));
}
BENCHMARK(BM_ScrambleRoundTrip);
} // namespace

int main(int argc, char **argv)
{
    // Has to precede the QApplication, whose constructor picks the platform plugin; with
    // "offscreen" the widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
