#include "dbhandler.h"

#include "app/debugtraces.h"
#include "app/wallclock.h"

#include <QDir>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// The cache holds a few windows (the period and the last hour of a refresh
// or two); more means the windows keep moving, so older ones are dropped.
const int kCachedWindows = 8;

// Month key of a date: the year followed by the two-digit month.
int monthKey(const QDate &date)
{
    return date.isValid() ? date.year() * 100 + date.month() : 0;
}

// One pass over a file: the calls that entered in the window, lost or
// served, grouped by queue and operator. The conversation time is the
// difference of answer and exit time; a time not written as
// "yyyy-MM-dd hh:mm:ss" contributes 0. The times are the PBX's local
// times: both go to UTC before they are subtracted, so a conversation
// across a daylight-saving change keeps its real length. A duration below
// zero (an exit before the answer, a negative waiting time) is as
// unreadable as a missing time and contributes 0 too: the call still
// counts, but it no longer pulls the mean down.
QString windowQuery(bool bounded)
{
    const QString timePattern = QStringLiteral(
        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'");
    QString sql = QStringLiteral(
                      "SELECT destination_id, exit_cause, operator, COUNT(*), "
                      "TOTAL(MAX(COALESCE(CAST(waiting_time AS REAL), 0), 0)), "
                      "TOTAL(CASE WHEN answer_time GLOB %1 AND exit_time GLOB %1 "
                      "THEN MAX(COALESCE(strftime('%s', exit_time, 'utc') - strftime('%s', answer_time, 'utc'), 0), 0) "
                      "ELSE 0 END) "
                      "FROM call_details WHERE exit_cause IN ('CANCELED', 'NCC') AND enter_time >= :from")
                      .arg(timePattern);
    if (bounded)
        sql += QLatin1String(" AND enter_time <= :to");
    sql += QLatin1String(" GROUP BY destination_id, exit_cause, operator");
    return sql;
}

float meanOf(double sum, qint64 count)
{
    return count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : 0.0f;
}

} // namespace

DbHandler::DbHandler(QString dbName, QString user, QString password, QString host, int port, QObject *parent)
    : QObject(parent),
      m_dbHost(std::move(host)),
      m_dbName(std::move(dbName)),
      m_dbUser(std::move(user)),
      m_dbPassword(std::move(password)),
      m_dbPort(port),
      m_connectionName(QStringLiteral("zsp_cdr_%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
    const QDir folder(cdrFolder());
    const QStringList names =
        folder.entryList(QStringList {QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        m_cdrDbFiles.insert(monthKeyOfFileName(name), folder.filePath(name));
    qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "CDR files found:" << m_cdrDbFiles.size();
}

DbHandler::~DbHandler()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

int DbHandler::monthKeyOfFileName(const QString &fileName)
{
    if (fileName.size() < 10)
        return 0;
    return fileName.mid(fileName.size() - 10, 7).remove(QLatin1Char('-')).toInt();
}

QString DbHandler::cdrFolder()
{
    return QDir::homePath() + QLatin1String("/ZCti/db");
}

void DbHandler::addCdrDB(QString fileName)
{
    m_cdrDbFiles.insert(monthKeyOfFileName(fileName), fileName);
    m_windowCache.clear();
    emit sigCurrentMonthCdrUpdated();
}

void DbHandler::getQueueLostCalls(int queueId, QDateTime from, QDateTime to)
{
    const QueueTotals totals = windowTotals(from, to).value(queueId);
    emit sigUpdatedLostCalls(queueId, static_cast<int>(totals.lost));
}

void DbHandler::getQueueCompletedCalls(int queueId, QDateTime from, QDateTime to)
{
    const QueueTotals totals = windowTotals(from, to).value(queueId);
    emit sigUpdatedMCT(queueId, meanOf(totals.conversationSum, totals.served));
    emit sigUpdatedMWT(queueId, meanOf(totals.waitingSum, totals.served));
    emit sigUpdatedCompletedCalls(queueId, static_cast<int>(totals.served), totals.servedByOperator);
}

void DbHandler::getLastHourQueueMWT(int queueId)
{
    const QDateTime now = WallClock::now();
    const QueueTotals totals = windowTotals(now.addSecs(-3600), now).value(queueId);
    emit sigLastHourUpdatedMWT(queueId, meanOf(totals.waitingSum, totals.served));
}

const DbHandler::WindowTotals &DbHandler::windowTotals(const QDateTime &from, const QDateTime &to)
{
    // Compared as text with the PBX's times, so in its digits: a system
    // locale with digits of its own (Arabic-Indic ones, say) matched no row.
    const QLocale c = QLocale::c();
    const QString fromText = c.toString(from, QLatin1String(kTimeFormat));
    const QString toText = to.isValid() ? c.toString(to, QLatin1String(kTimeFormat)) : QString();
    const QString key = fromText + QLatin1Char('|') + toText;
    auto cached = m_windowCache.constFind(key);
    if (cached != m_windowCache.constEnd())
        return cached.value();

    if (m_windowCache.size() >= kCachedWindows)
        m_windowCache.clear();
    WindowTotals &totals = m_windowCache[key];

    // The month keys only choose the files: from the start month's file (or
    // the oldest one when that month has none) up to the end month's file
    // (or the newest when it has none). The window bounds the rows.
    const int startKey = monthKey(from.date());
    const int endKey = monthKey(to.date());
    auto it = m_cdrDbFiles.constFind(startKey);
    if (it == m_cdrDbFiles.constEnd())
        it = m_cdrDbFiles.constBegin();
    for (; it != m_cdrDbFiles.constEnd(); ++it) {
        readFile(it.value(), fromText, toText, totals);
        if (it.key() == endKey)
            break;
    }
    return totals;
}

void DbHandler::readFile(const QString &path, const QString &from, const QString &to, WindowTotals &totals)
{
    QSqlDatabase &db = connection();
    db.close();
    db.setDatabaseName(path);
    if (!db.open()) {
        qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "CDR file skipped, cannot be opened:" << path
            << db.lastError().text();
        return;
    }
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const bool bounded = !to.isEmpty();
        if (!query.prepare(windowQuery(bounded))) {
            qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "CDR file skipped, cannot be queried:" << path
                << query.lastError().text();
        } else {
            query.bindValue(QStringLiteral(":from"), from);
            if (bounded)
                query.bindValue(QStringLiteral(":to"), to);
            if (!query.exec()) {
                qCDebug(DebugTraces::supervisor) << Q_FUNC_INFO << "CDR file skipped, query failed:" << path
                    << query.lastError().text();
            } else {
                while (query.next()) {
                    QueueTotals &queue = totals[query.value(0).toInt()];
                    const qint64 calls = query.value(3).toLongLong();
                    if (query.value(1).toString() == QLatin1String("CANCELED")) {
                        queue.lost += calls;
                        continue;
                    }
                    queue.served += calls;
                    queue.servedByOperator[query.value(2).toInt()] += static_cast<int>(calls);
                    queue.waitingSum += query.value(4).toDouble();
                    queue.conversationSum += query.value(5).toDouble();
                }
            }
        }
    }
    db.close();
}

QSqlDatabase &DbHandler::connection()
{
    if (!m_db.isValid()) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        m_db.setHostName(m_dbHost);
        m_db.setDatabaseName(m_dbName);
        m_db.setUserName(m_dbUser);
        m_db.setPassword(m_dbPassword);
        m_db.setPort(m_dbPort);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    return m_db;
}
