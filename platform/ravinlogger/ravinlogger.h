#ifndef RAVINLOGGER_H
#define RAVINLOGGER_H

#include "logger.h"
#include "rvnl.h"
#include "writerconfig.h"

#include <QChar>
#include <QHash>
#include <QMutex>
#include <QString>

// A named set of file loggers sharing one line layout.
//
// Every line reads
//   [time stamp] [priority] [module] [function] item item ...
// with the encasing characters around the first four parts and the spacing
// character between all parts and items. Instances and loggers live for the
// whole process: callers keep the pointers and never delete them.
class RavinLogger
{
public:
    // The shared instance of that name, created on first use.
    static RavinLogger *instance(const QString &name);

    void setEncasingChars(const QChar &open, const QChar &close);
    void setSpacingChar(const QChar &spacing);

    // The logger of that name, writing to fileName. Asking again for a name
    // returns the same logger, now writing to the new file with the new
    // configuration. The file and its missing folders are made on the first
    // line written (folders owner-only); nothing here ever fails.
    Logger *createFileLogger(const QString &name, const QString &fileName, const WriterConfig &config);

    RavinLogger(const RavinLogger &) = delete;
    RavinLogger &operator=(const RavinLogger &) = delete;

private:
    friend class Logger;

    struct Layout
    {
        QChar open;
        QChar close;
        QChar spacing;
    };

    RavinLogger() = default;
    ~RavinLogger() = default;

    Layout layout() const;

    mutable QMutex m_mutex;
    Layout m_layout {QLatin1Char('['), QLatin1Char(']'), QLatin1Char(' ')};
    QHash<QString, Logger *> m_loggers;
};

#endif // RAVINLOGGER_H
