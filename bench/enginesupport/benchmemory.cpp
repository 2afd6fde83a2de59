/*
 * Takes resident memory from the kernel's status file, and the heap figure and arena count from
 * glibc's malloc_info XML, which is searched as plain text rather than parsed.
 */
#include "benchmemory.h"

#include <QFile>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

double BenchMemory::residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    double kb = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            kb = line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return kb;
}

QByteArray BenchMemory::allocatorReport()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (!out)
        return QByteArray();
    malloc_info(0, out);
    // Closing flushes the stream and settles text and size; the buffer then has to be freed here.
    std::fclose(out);
    const QByteArray report(text, int(size));
    std::free(text);
    return report;
}

double BenchMemory::heapInUseKb()
{
    const QByteArray report = allocatorReport();
    if (report.isEmpty())
        return 0;
    // Arenas carry elements of the same names, so the search starts behind the last one's end.
    const int totals = report.lastIndexOf("</heap>");
    const auto value = [&](const QByteArray &element) {
        const int at = report.indexOf(element, totals);
        const int sizeAt = at < 0 ? -1 : report.indexOf("size=\"", at);
        return sizeAt < 0 ? 0.0 : report.mid(sizeAt + 6, report.indexOf('"', sizeAt + 6) - sizeAt - 6).toDouble();
    };
    const double system = value("<system type=\"current\"");
    const double free = value("<total type=\"fast\"") + value("<total type=\"rest\"");
    const double mapped = value("<total type=\"mmap\"");
    // 1048576 bytes from the system with 262144 free and none mapped give 768 KiB.
    return (system - free + mapped) / 1024.0;
}

int BenchMemory::arenaCount()
{
    return allocatorReport().count("<heap nr=");
}
