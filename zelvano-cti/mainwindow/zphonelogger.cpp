/*
 * Creates one file logger and starts the program's log lines on it. trace() goes through line(),
 * which calls init() while the shared static pointer is null, writes the priority and function
 * name, and returns the logger, so that the caller adds the text and ends the line with EndLine.
 */
#include "mainwindow/zphonelogger.h"

#include "ravinlogger.h"
#include "writerconfig.h"

#include <QDir>
#include <QString>
#include <QVariant>

Logger *ZPhoneLogger::s_logger = nullptr;

void ZPhoneLogger::init()
{
    RavinLogger *ravin = RavinLogger::instance(QStringLiteral("Default RavinLogger"));
    ravin->setEncasingChars(QLatin1Char('['), QLatin1Char(']'));
    ravin->setSpacingChar(QLatin1Char(' '));
    WriterConfig config;
    config.maxFileSizeMiB = 10;
    // While the new logger is being made, logger() gives null rather than one from an earlier
    // init().
    s_logger = nullptr;
    s_logger = ravin->createFileLogger(QStringLiteral("ZelvanoPhone"),
                                       QDir::homePath() + QStringLiteral("/ZCti/zphoneLog.txt"), config);
    if (!s_logger)
        return;
    s_logger->setModuleName(QStringLiteral("ZPHONE"));
    *s_logger << RVNL::TracePriority << QVariant(QString::fromLatin1(Q_FUNC_INFO))
              << "Starting application - Logger initialization." << RVNL::EndLine;
}

Logger &ZPhoneLogger::line(RVNL::LogMessagePriorityType priority, const char *function)
{
    if (!s_logger)
        init();
    return *s_logger << priority << QVariant(QString::fromLatin1(function));
}

void ZPhoneLogger::trace(const char *function, const QString &text)
{
    line(RVNL::TracePriority, function) << text << RVNL::EndLine;
}
