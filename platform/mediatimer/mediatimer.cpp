/*
 * Hands out one shared Linux timer, which callers must not delete.
 */
#include "mediatimer.h"

#include "linuxmediatimer.h"

MediaTimer::~MediaTimer() = default;

MediaTimer* MediaTimer::system()
{
    static LinuxMediaTimer timer;
    return &timer;
}
