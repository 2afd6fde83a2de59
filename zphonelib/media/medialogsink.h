#pragma once

#include <cstdarg>

// Where the engine's Qt-free media code sends its lines: the owning device's
// engine log (with a level) and the developer's debug output. Both may be
// unset, and then the lines are dropped.
class MediaLogSink
{
public:
    virtual ~MediaLogSink();

    virtual void log(int level, const char* text) = 0;
    virtual void debug(const char* text) = 0;

    // printf-style helpers that also accept a null sink.
    static void logf(MediaLogSink* sink, int level, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void debugf(MediaLogSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
};
