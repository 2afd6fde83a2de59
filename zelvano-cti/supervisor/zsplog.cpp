/*
 * Starts a log line for the queue panels: fetches the file logger, streams the priority and
 * function name into it, and returns it so that the caller can append the message.
 */
#include "zsplog.h"

#include "ravinlogger.h"
#include "writerconfig.h"

#include <QDir>
#include <QVariant>

Logger &ZspLog::line(RVNL::LogMessagePriorityType priority, const char *function)
{
    WriterConfig config;
    config.maxFileSizeMiB = 10;
    Logger *logger = RavinLogger::instance(QStringLiteral("Default RavinLogger"))
                         ->createFileLogger(QStringLiteral("ZelvanoPhone"),
                                            QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"), config);
    logger->setModuleName(QStringLiteral("ZPHONE"));
    return *logger << priority << QVariant(QString::fromLatin1(function));
}
