#ifndef INTERNALLOGGER_H
#define INTERNALLOGGER_H

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class ExternalLogger;

// Per-module logger of the engine: formats a message, drops it when its
// level is above the threshold, and hands the finished line, with time stamp
// and module tag, to every attached writer. Callers never touch a file.
class InternalLogger : public QObject
{
    Q_OBJECT

public:
    // Message levels used across the engine.
    enum Level {
        Critical = 0,
        Warning = 100,
        Info = 1000,
        Debug = 10000,
        Finest = 100000
    };

    explicit InternalLogger(QObject *parent = nullptr);

    // Messages are cut to this many bytes, terminating zero included.
    static constexpr int MaxMessageBytes = 200;

    void log(int level, const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;

    void setDebugLevel(int threshold);
    int debugLevel() const;
    void setModuleName(const QString &name);
    QString moduleName() const;
    void setTimeFormat(const QString &format);
    QString timeFormat() const;

    // Writers are not owned; no check for duplicates.
    void addExternalLogger(ExternalLogger *writer);
    void clearExternalLoggers();

    void writeLine(const QString &line);

    // Threshold that a LogLevelType value of the logging interface sets.
    static int thresholdForLogLevel(int logLevel);
    // Text put between the module tag and the message for a level.
    static QString prefixForLevel(int level);

private:
    std::atomic<int> m_threshold{1000};
    mutable QMutex m_mutex;              // guards the texts and the writer list
    QString m_moduleName = QStringLiteral("Generic Module ");
    QString m_timeFormat = QStringLiteral("hh:mm:ss");
    QList<ExternalLogger *> m_writers;
};

#endif // INTERNALLOGGER_H
