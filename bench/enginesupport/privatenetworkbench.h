#pragma once

#include <QStringList>

// The start of a benchmark program that runs in a network namespace of its
// own (run by hand as root): the namespace with the loopback interface and
// the extra addresses, made before any thread exists, then the application
// object and the benchmarks.
class PrivateNetworkBench
{
public:
    // What main() returns: 1 when the namespace could not be made.
    static int run(int argc, char **argv, const QStringList &addresses);
};
