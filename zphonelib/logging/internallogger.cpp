/*
 * Filters printf-style messages by level, formats them and hands the stamped line to the attached
 * writers. Lower numbers are more severe, and a message passes when its level is not above the
 * threshold. The threshold is atomic, so log() rejects a message without locking, while one mutex
 * guards the tag, the time format and the writer list.
 */
#include "internallogger.h"

#include "externallogger.h"
#include "logtypes.h"

#include <QLocale>
#include <QTime>

#include <cstdarg>
#include <cstdio>

InternalLogger::InternalLogger(QObject *parent)
    : QObject(parent)
{
}

void InternalLogger::log(int level, const char *format, ...)
{
    if (level > m_threshold.load(std::memory_order_relaxed))
        return;

    // A buffer per call: one logger may serve several threads at once.
    char buffer[MaxMessageBytes];
    buffer[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        // A negative result is a formatting error and leaves the text empty; a message that is too
        // long returns its full length and stays cut.
        if (written < 0)
            buffer[0] = '\0';
    }

    QString tag;
    {
        // The lock must end before writeLine(), which takes the same non-recursive mutex and would
        // deadlock.
        QMutexLocker lock(&m_mutex);
        tag = m_moduleName;
    }
    writeLine(tag + prefixForLevel(level) + QString::fromUtf8(buffer));
}

void InternalLogger::setDebugLevel(int threshold)
{
    m_threshold.store(threshold, std::memory_order_relaxed);
}

int InternalLogger::debugLevel() const
{
    return m_threshold.load(std::memory_order_relaxed);
}

void InternalLogger::setModuleName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    // The brackets are stored too, so moduleName() returns "[name] " and not the bare name.
    m_moduleName = QLatin1Char('[') + name + QStringLiteral("] ");
}

QString InternalLogger::moduleName() const
{
    QMutexLocker lock(&m_mutex);
    return m_moduleName;
}

void InternalLogger::setTimeFormat(const QString &format)
{
    QMutexLocker lock(&m_mutex);
    m_timeFormat = format;
}

QString InternalLogger::timeFormat() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeFormat;
}

void InternalLogger::addExternalLogger(ExternalLogger *writer)
{
    QMutexLocker lock(&m_mutex);
    m_writers.append(writer);
}

void InternalLogger::clearExternalLoggers()
{
    QMutexLocker lock(&m_mutex);
    m_writers.clear();
}

void InternalLogger::writeLine(const QString &line)
{
    // The writers are called under our lock so that clearExternalLoggers()
    // cannot return while a line is still being handed to a writer.
    QMutexLocker lock(&m_mutex);
    // ASCII digits whatever the system's locale, as in every other log.
    const QString stamped = QLatin1Char('[') + QLocale::c().toString(QTime::currentTime(), m_timeFormat)
        + QStringLiteral("] ") + line;
    for (ExternalLogger *writer : qAsConst(m_writers)) {
        if (writer)
            writer->append(stamped);
    }
}

int InternalLogger::thresholdForLogLevel(int logLevel)
{
    switch (logLevel) {
    case LOG_OFF_AND_ERASE:
    case LOG_OFF:
        // -1 lies below Critical (0), so even critical messages are held back.
        return -1;
    case LOG_DEBUG:
        return Debug;
    case LOG_INFO:
        return Info;
    case LOG_WARNING:
        return Warning;
    case LOG_CRITICAL:
        return Critical;
    default:
        return Info;
    }
}

QString InternalLogger::prefixForLevel(int level)
{
    // Tested from the highest number down, so a level in between takes the named one below it: 500
    // gets "[WARNING] ".
    if (level >= Debug)
        return QStringLiteral(" ");
    if (level >= Info)
        return QStringLiteral("[INFO] ");
    if (level >= Warning)
        return QStringLiteral("[WARNING] ");
    if (level >= Critical)
        return QStringLiteral("[CRITICAL] ");
    return QString();
}
