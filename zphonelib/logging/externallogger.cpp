#include "externallogger.h"

#include <QFileInfo>
#include <QLocale>
#include <QTime>

namespace {

constexpr qint64 SizeUnit = 1000000;

std::atomic<ExternalLogger *> g_processWriters[3] = {{nullptr}, {nullptr}, {nullptr}};

int lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

ExternalLogger::ExternalLogger(QObject *parent)
    : QThread(parent)
{
    m_queue.append(timeStamp() + QStringLiteral("[LOGGER] Logger Started"));
}

ExternalLogger::~ExternalLogger()
{
    for (auto &slot : g_processWriters) {
        ExternalLogger *self = this;
        slot.compare_exchange_strong(self, nullptr);
    }
    eraseLogFiles(false);
    QMutexLocker lock(&m_fileMutex);
    m_file.close();
}

QString ExternalLogger::timeStamp()
{
    // ASCII digits whatever the system's locale, as in every other log.
    return QLatin1Char('[') + QLocale::c().toString(QTime::currentTime(), QStringLiteral("hh:mm:ss"))
        + QStringLiteral("] ");
}

void ExternalLogger::append(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    if (m_stop)
        return;
    // Without a file nothing takes the lines away (a log folder that cannot
    // be written, for as long as the process runs): the first ones wait,
    // with the writer's own notice of why, and the rest are only counted.
    if (!m_fileOpen && m_queue.size() >= MaxWaitingLines) {
        ++m_dropped;
        return;
    }
    m_queue.append(line);
}

void ExternalLogger::setFileName(const QString &path)
{
    {
        QMutexLocker lock(&m_fileMutex);
        m_baseFileName = path;
    }
    openLogFile(numberedFileName(0));
}

QString ExternalLogger::fileName() const
{
    QMutexLocker lock(&m_fileMutex);
    return m_baseFileName;
}

void ExternalLogger::setMaxFileSize(int units)
{
    m_maxSize.store(units);
}

int ExternalLogger::maxFileSize() const
{
    return m_maxSize.load();
}

void ExternalLogger::setRotationRange(int files)
{
    m_rotationRange.store(files);
}

int ExternalLogger::rotationRange() const
{
    return m_rotationRange.load();
}

void ExternalLogger::setPollInterval(int milliseconds)
{
    m_pollInterval.store(qMax(1, milliseconds));
}

int ExternalLogger::currentNumber() const
{
    QMutexLocker lock(&m_fileMutex);
    return m_currentNumber;
}

QString ExternalLogger::numberedFileName(int number) const
{
    QString base;
    {
        QMutexLocker lock(&m_fileMutex);
        base = m_baseFileName;
        if (number == 0)
            number = m_currentNumber;
    }
    // The number goes in front of the file's own extension, never into a
    // folder name that happens to hold a dot.
    const int nameStart = lastSeparator(base) + 1;
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('-') + QString::number(number);
    if (dot < nameStart)
        return base + suffix;
    return base.left(dot) + suffix + base.mid(dot);
}

QString ExternalLogger::expiredFileName() const
{
    int current;
    {
        QMutexLocker lock(&m_fileMutex);
        current = m_currentNumber;
    }
    const int expired = current - m_rotationRange.load();
    return expired < 1 ? QString() : numberedFileName(expired);
}

bool ExternalLogger::openLogFile(const QString &path)
{
    QMutexLocker fileLock(&m_fileMutex);
    // Producers wait only while one file is exchanged for the next: what was
    // queued so far, and the closing notice, end the old file, and every
    // file starts with the writer's own lines.
    QMutexLocker lock(&m_mutex);
    if (m_fileOpen) {
        m_queue.append(timeStamp() + QStringLiteral("[LOGGER] Closing previously opened logfile"));
        for (const QString &line : qAsConst(m_queue)) {
            m_file.write(line.toLatin1() + '\n');
            m_file.flush();
        }
        m_queue.clear();
        m_fileOpen = false;
    }
    m_file.close();
    m_file.setFileName(path);
    m_fileOpen = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (m_fileOpen) {
        if (m_dropped > 0) {
            m_queue.append(timeStamp() + QStringLiteral("[LOGGER] %1 lines dropped while no log file was open")
                                             .arg(m_dropped));
            m_dropped = 0;
        }
        m_queue.append(timeStamp() + QStringLiteral("[LOGGER] Opened logfile ") + path
                       + QStringLiteral(" for writing"));
    } else {
        m_file.close();
        m_queue.append(timeStamp() + QStringLiteral("[LOGGER] [CRITICAL] Cannot open logfile ")
                       + path + QStringLiteral(" for writing!"));
    }
    return m_fileOpen;
}

void ExternalLogger::writeQueuedLocked()
{
    QStringList batch;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_fileOpen)
            return;
        batch.swap(m_queue);
    }
    for (const QString &line : qAsConst(batch)) {
        QByteArray bytes = line.toLatin1();
        bytes.append('\n');
        m_file.write(bytes);
        m_file.flush();
    }
}

void ExternalLogger::checkRotation()
{
    const int maxSize = m_maxSize.load();
    if (maxSize <= 0)
        return;
    const qint64 size = QFileInfo(numberedFileName(0)).size();
    if (size / SizeUnit <= maxSize)
        return;
    {
        QMutexLocker lock(&m_fileMutex);
        ++m_currentNumber;
    }
    openLogFile(numberedFileName(0));
    const QString expired = expiredFileName();
    if (!expired.isEmpty())
        QFile::remove(expired);
}

void ExternalLogger::run()
{
    bool open;
    {
        QMutexLocker lock(&m_mutex);
        open = m_fileOpen;
    }
    if (!open)
        setFileName(QStringLiteral("orxlog.txt"));

    for (;;) {
        {
            QMutexLocker fileLock(&m_fileMutex);
            writeQueuedLocked();
        }
        checkRotation();
        QMutexLocker lock(&m_mutex);
        if (m_stop)
            break;
        m_wake.wait(&m_mutex, static_cast<unsigned long>(m_pollInterval.load()));
        if (m_stop)
            break;
    }
    // Lines that were accepted before the stop are written, not dropped.
    QMutexLocker fileLock(&m_fileMutex);
    writeQueuedLocked();
    m_file.close();
    QMutexLocker lock(&m_mutex);
    m_fileOpen = false;
}

void ExternalLogger::eraseLogFiles(bool removeFile)
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
    {
        // A writer that never ran still owes its accepted lines to its file.
        QMutexLocker fileLock(&m_fileMutex);
        writeQueuedLocked();
    }
    if (removeFile)
        QFile::remove(numberedFileName(0));
}

ExternalLogger *ExternalLogger::processWriter(Role role)
{
    return g_processWriters[role].load();
}

void ExternalLogger::setProcessWriter(Role role, ExternalLogger *writer)
{
    g_processWriters[role].store(writer);
}
