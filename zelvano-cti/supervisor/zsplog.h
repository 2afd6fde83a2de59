#ifndef ZSPLOG_H
#define ZSPLOG_H

#include "logger.h"
#include "rvnl.h"

// Log lines of the queue panels, written to the main program's file logger
// ("ZelvanoPhone" of the "Default RavinLogger", ~/ZCti/zphoneLog.txt, module
// "ZPHONE"): the logging library hands out the same logger for the same
// name, so these lines land in the program's one log.
class ZspLog
{
public:
    // Starts a line with its priority and the calling function.
    static Logger &line(RVNL::LogMessagePriorityType priority, const char *function);
};

#endif // ZSPLOG_H
