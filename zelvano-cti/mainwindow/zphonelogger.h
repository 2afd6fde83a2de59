#pragma once

#include "logger.h"
#include "rvnl.h"

// The main program's one file logger ("ZelvanoPhone", module "ZPHONE",
// ~/ZCti/zphoneLog.txt). Every log line of the program goes through line():
//
//     ZPhoneLogger::line(RVNL::TracePriority, Q_FUNC_INFO) << "text" << RVNL::EndLine;
class ZPhoneLogger
{
public:
    // Creates the file logger; until then lines go to a logger made on
    // first use with the same file.
    static void init();
    // Starts a line with its priority and the calling function.
    static Logger &line(RVNL::LogMessagePriorityType priority, const char *function);
    // A whole trace line of one text.
    static void trace(const char *function, const QString &text);
    // The file logger made by init(), or null before it or when it failed.
    static Logger *logger() { return s_logger; }

private:
    static Logger *s_logger;
};
