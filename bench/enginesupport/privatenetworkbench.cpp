/*
 * A failed namespace ends the program before Qt or the benchmark library starts; after that the
 * result is 0 regardless of benchmark errors.
 */
#include "privatenetworkbench.h"

#include "sippeers.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

int PrivateNetworkBench::run(int argc, char **argv, const QStringList &addresses)
{
    if (!SipPeers::enterPrivateNetwork(addresses))
        return 1;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
