/*
 * Times three of ZCtiLib's command builders on one library object shared by all benchmarks. That
 * object is created at the first call of library(), so main sets HOME and constructs the
 * application before any benchmark runs, and deletes the library while both still exist.
 */
#include "zctilib.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Without a connection sendCmd drops each body at once, so these figures are
// the builders' own work: escaping every value and joining the pieces.

namespace {

ZCtiLib &library()
{
    static ZCtiLib *lib = [] {
        auto *l = new ZCtiLib(2, QStringLiteral("bench"));
        l->init();
        return l;
    }();
    return *lib;
}

void BM_PeerStatus(benchmark::State &state)
{
    QStringList peers;
    for (int i = 0; i < state.range(0); ++i)
        peers << QString::number(200 + i);
    for (auto _ : state)
        library().getPeerStatus(peers);
    // Counts peers, not calls, so the rates for 10, 200 and 2,000 peers can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerStatus)->Arg(10)->Arg(200)->Arg(2000);

void BM_AddPhoneBookContact(benchmark::State &state)
{
    // The ampersand and angle brackets give the escaping something to replace; plain text would
    // leave that work out.
    const QString company = QStringLiteral("Rossi & Figli <Roma> S.r.l.");
    for (auto _ : state) {
        benchmark::DoNotOptimize(library().addPhoneBookContact(QStringLiteral("Anna"), QStringLiteral("Rossi"),
                                                               company, QStringLiteral("Vendite"),
                                                               QStringLiteral("+390612345678"),
                                                               QStringLiteral("anna@example.com")));
    }
}
BENCHMARK(BM_AddPhoneBookContact);

void BM_SendDtmf(benchmark::State &state)
{
    const QList<QChar> digits{'0', '6', '1', '2', '3', '4', '5', '6', '7', '8', '*', '#'};
    for (auto _ : state)
        library().phoneCommandSendDtmf(QStringLiteral("3"), digits);
}
BENCHMARK(BM_SendDtmf);

} // namespace

int main(int argc, char **argv)
{
    // The library's log file goes into a folder of this run.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter selected no benchmark, this call creates the library just to delete it.
    delete &library();
    return 0;
}
