#ifndef DBHANDLER_H
#define DBHANDLER_H

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Reader of the monthly call-centre CDR databases that the CTI library
// writes into the user's "ZCti/db" folder ("call_center_cdr_yyyy-MM.db").
//
// Lives in a worker thread of its own and is reached only by queued
// signals; its SQLite connection is made and used in that thread only,
// under a name of its own, and opens the files read-only.
//
// A time window is read once per file whatever the number of queues: one
// grouped query per file gives every queue's figures, kept until the files
// or the window change, so the three requests per queue of a refresh cost
// one pass over each file.
class DbHandler : public QObject
{
    Q_OBJECT

public:
    // SQLite ignores host, user, password and port; they are kept and handed
    // to the connection as given. Scans the CDR folder; opens nothing.
    DbHandler(QString dbName, QString user, QString password, QString host, int port,
              QObject *parent = nullptr);
    ~DbHandler() override;

    // The month key of a CDR file name or path: year and month in front of
    // ".db" as one number (…_2015-03.db gives 201503; 0 when none).
    static int monthKeyOfFileName(const QString &fileName);
    // The folder of the CDR files: home directory + "/ZCti/db".
    static QString cdrFolder();

public slots:
    // Records a newly written month file (replacing an earlier path of that
    // month), then announces that the figures may have changed.
    void addCdrDB(QString fileName);
    void getQueueLostCalls(int queueId, QDateTime from, QDateTime to);
    void getQueueCompletedCalls(int queueId, QDateTime from, QDateTime to);
    void getLastHourQueueMWT(int queueId);

signals:
    void sigUpdatedLostCalls(int queueId, int lostCalls);
    // Served calls, and served calls by operator extension.
    void sigUpdatedCompletedCalls(int queueId, int completedCalls, const QMap<int, int> &byOperator);
    // Mean waiting and conversation times in seconds.
    void sigUpdatedMWT(int queueId, float meanWaitingTime);
    void sigUpdatedMCT(int queueId, float meanConversationTime);
    void sigLastHourUpdatedMWT(int queueId, float meanWaitingTime);
    void sigCurrentMonthCdrUpdated();

private:
    struct QueueTotals
    {
        qint64 lost = 0;
        qint64 served = 0;
        double waitingSum = 0;
        double conversationSum = 0;
        QMap<int, int> servedByOperator;
    };
    using WindowTotals = QHash<int, QueueTotals>;

    // Every queue's totals of the calls that entered the queue in the
    // window (an empty `to` has no upper bound), from the files the window
    // can touch; computed on first use and kept until the files change.
    const WindowTotals &windowTotals(const QDateTime &from, const QDateTime &to);
    void readFile(const QString &path, const QString &from, const QString &to, WindowTotals &totals);
    QSqlDatabase &connection();

    QString m_dbHost;
    QString m_dbName;
    QString m_dbUser;
    QString m_dbPassword;
    QMap<int, QString> m_cdrDbFiles;
    QSqlDatabase m_db;
    int m_dbPort;
    QString m_connectionName;
    QMap<QString, WindowTotals> m_windowCache;
};

#endif // DBHANDLER_H
