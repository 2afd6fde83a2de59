#pragma once

#include <QByteArray>

// The memory this process holds, as the benchmarks report it.
class BenchMemory
{
public:
    // Resident memory (VmRSS), in KiB.
    static double residentKb();
    // The allocator's own XML report of its arenas (malloc_info).
    static QByteArray allocatorReport();
    // What the program holds from the allocator in all its arenas (the
    // engine's threads allocate from arenas of their own, which mallinfo2
    // does not count), in KiB: the memory the arenas took from the system,
    // less what lies free in them, from the totals that close the report.
    static double heapInUseKb();
    // The allocator's arenas (heaps in its report): a thread that
    // allocates may get one of its own, up to eight per core.
    static int arenaCount();
};
