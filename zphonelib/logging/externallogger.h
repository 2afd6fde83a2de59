#ifndef EXTERNALLOGGER_H
#define EXTERNALLOGGER_H

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// A log writer: a thread of its own that owns one log file. Producers only
// append lines to its queue; the thread writes them, numbers its files
// (name-1.txt, name-2.txt, ...) and moves to the next number when the file
// has grown past the size limit, deleting the file that falls out of the
// rotation range.
class ExternalLogger : public QThread
{
    Q_OBJECT

public:
    // The three writers of the process, created by the engine object.
    enum Role { Devices, Codecs, General };

    explicit ExternalLogger(QObject *parent = nullptr);
    ~ExternalLogger() override;

    // Queues a line; refused once the writer was asked to stop. While the
    // writer has no file, at most MaxWaitingLines lines wait: later ones
    // are dropped and counted, and the count is logged once a file opens.
    void append(const QString &line);
    static constexpr int MaxWaitingLines = 5000;

    // Uses path as the base of the numbered names and opens the file with
    // the current number (truncating it).
    void setFileName(const QString &path);
    QString fileName() const;

    // Size limit in units of 1,000,000 bytes; 0 or less: no rotation.
    void setMaxFileSize(int units);
    int maxFileSize() const;
    // How many numbered files are kept.
    void setRotationRange(int files);
    int rotationRange() const;
    // Pause between two passes of the writer, in milliseconds.
    void setPollInterval(int milliseconds);

    // Stops the writer (queued lines are still written) and waits for its
    // thread; when removeFile is true, deletes the current numbered file.
    void eraseLogFiles(bool removeFile);

    // Name of the file with that number; 0 means the current number.
    QString numberedFileName(int number = 0) const;
    // Name of the file that falls out of the rotation, or empty text.
    QString expiredFileName() const;
    int currentNumber() const;

    // The process-wide writer of a role (null when none was set).
    static ExternalLogger *processWriter(Role role);
    static void setProcessWriter(Role role, ExternalLogger *writer);

protected:
    void run() override;

private:
    static QString timeStamp();
    bool openLogFile(const QString &path);
    // Writes every queued line; m_fileMutex must be held, m_mutex not.
    void writeQueuedLocked();
    void checkRotation();

    // Lock order: m_fileMutex before m_mutex. Producers take only m_mutex,
    // so they never wait for the disk.
    mutable QMutex m_fileMutex;  // the file and the numbered names
    mutable QMutex m_mutex;      // queue and flags
    QWaitCondition m_wake;
    QStringList m_queue;
    QFile m_file;
    QString m_baseFileName = QStringLiteral("logfile.txt");
    int m_currentNumber = 1;
    std::atomic<int> m_maxSize{1};
    std::atomic<int> m_rotationRange{2};
    std::atomic<int> m_pollInterval{1000};
    bool m_fileOpen = false;
    bool m_stop = false;
    // Lines dropped while no file took them.
    qint64 m_dropped = 0;
};

#endif // EXTERNALLOGGER_H
