#include "ravinlogger.h"

#include <QMutexLocker>

RavinLogger *RavinLogger::instance(const QString &name)
{
    // Never freed, not even at exit: loggers handed out stay valid until the
    // process ends, also for code that logs during static destruction.
    static QMutex registryMutex;
    static auto *registry = new QHash<QString, RavinLogger *>;

    QMutexLocker locker(&registryMutex);
    RavinLogger *&entry = (*registry)[name];
    if (!entry)
        entry = new RavinLogger;
    return entry;
}

void RavinLogger::setEncasingChars(const QChar &open, const QChar &close)
{
    QMutexLocker locker(&m_mutex);
    m_layout.open = open;
    m_layout.close = close;
}

void RavinLogger::setSpacingChar(const QChar &spacing)
{
    QMutexLocker locker(&m_mutex);
    m_layout.spacing = spacing;
}

Logger *RavinLogger::createFileLogger(const QString &name, const QString &fileName, const WriterConfig &config)
{
    Logger *logger = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        Logger *&entry = m_loggers[name];
        if (!entry)
            entry = new Logger(this);
        logger = entry;
    }
    logger->setFile(fileName, config);
    return logger;
}

RavinLogger::Layout RavinLogger::layout() const
{
    QMutexLocker locker(&m_mutex);
    return m_layout;
}
