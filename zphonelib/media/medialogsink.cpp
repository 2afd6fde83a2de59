/*
 * Formats printf-style arguments into a stack buffer and hands the text to the sink; a null sink
 * returns before any formatting.
 */
#include "medialogsink.h"

#include <cstdio>

MediaLogSink::~MediaLogSink() = default;

void MediaLogSink::logf(MediaLogSink* sink, int level, const char* format, ...)
{
    if (!sink)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 255 characters plus the terminator.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink->log(level, text);
}

void MediaLogSink::debugf(MediaLogSink* sink, const char* format, ...)
{
    if (!sink)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink->debug(text);
}
