#ifndef WRITERCONFIG_H
#define WRITERCONFIG_H

#include <QtGlobal>

// How a file logger writes its file. Callers start from the defaults and
// usually set only maxFileSizeMiB.
struct WriterConfig
{
    // Lines whose priority number is larger than this are left out.
    qint32 maxPriority = 1000;
    // Rotated files kept beside the log: name.1 (newest) to name.N.
    qint32 keptFiles = 1;
    // Permission bits of a log file the logger creates (owner-only: logs
    // carry phone numbers and user names).
    qint32 fileMode = 0600;
    // The file is rotated once it reaches this size; 0 never rotates.
    qint32 maxFileSizeMiB = 0;
};

#endif // WRITERCONFIG_H
