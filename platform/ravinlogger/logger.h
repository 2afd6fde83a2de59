#ifndef LOGGER_H
#define LOGGER_H

#include "rvnl.h"
#include "writerconfig.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

class RavinLogger;

// One log file. A line is one chain of stream operations ended by
// RVNL::EndLine: the priority and the calling function (the first text of
// the line), in either order, then the items. Each thread builds its own
// line, so lines of different threads never mix; a finished line is written
// and flushed at once. Numbers and flags go in as double, texts as QVariant.
class Logger
{
public:
    void setModuleName(const QString &name);

    Logger &operator<<(const QVariant &item);
    Logger &operator<<(double number);
    Logger &operator<<(const QStringList &items);
    Logger &operator<<(RVNL::LogMessagePriorityType priority);
    Logger &operator<<(RVNL::LogStreamManipType manipulator);

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

private:
    friend class RavinLogger;

    explicit Logger(const RavinLogger *owner);
    ~Logger() = default;

    void setFile(const QString &fileName, const WriterConfig &config);
    void addItem(const QString &text, bool mayBeFunction);
    void endLine();
    void writeLine(int priority, const QString &function, const QStringList &items);
    bool openFile();
    void rotate();

    const RavinLogger *m_owner;
    QMutex m_mutex;
    QString m_moduleName;
    QString m_fileName;
    WriterConfig m_config;
    QFile m_file;
};

#endif // LOGGER_H
