/*
 * Turns call descriptions into SQLite databases that a CDR reader can open. The row builders take
 * an entry time plus durations in seconds and turn them into the text columns through timeText, so
 * built times share one format. The writer then replaces the file at the given path with a fresh
 * table and inserts the rows in one transaction. Month paths are built from the home folder at the
 * moment of the call, so HOME has to be set before a path is asked for.
 */
#include "cdrfixture.h"

#include <QDir>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>

CdrRow CdrRow::served(int queue, int op, const QDateTime &enter, int waitSecs, int convSecs)
{
    CdrRow row;
    row.queue = queue;
    row.exitCause = QStringLiteral("NCC");
    row.enterTime = CdrFixture::timeText(enter);
    // Entered 09:00:00 with waitSecs 30 and convSecs 120, the call is answered at 09:00:30 and
    // ends at 09:02:30.
    row.answerTime = CdrFixture::timeText(enter.addSecs(waitSecs));
    row.exitTime = CdrFixture::timeText(enter.addSecs(waitSecs + convSecs));
    row.waitingTime = waitSecs;
    row.op = op;
    return row;
}

CdrRow CdrRow::lost(int queue, const QDateTime &enter, int waitSecs)
{
    // The answer time stays a null string, which write() stores as SQL NULL.
    CdrRow row;
    row.queue = queue;
    row.exitCause = QStringLiteral("CANCELED");
    row.enterTime = CdrFixture::timeText(enter);
    row.exitTime = CdrFixture::timeText(enter.addSecs(waitSecs));
    row.waitingTime = waitSecs;
    return row;
}

QString CdrFixture::timeText(const QDateTime &time)
{
    // The PBX writes ASCII digits, whatever the locale of the machine that
    // reads the file.
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString CdrFixture::monthPath(const QString &month)
{
    return QDir::homePath() + QStringLiteral("/ZCti/db/call_center_cdr_") + month + QStringLiteral(".db");
}

bool CdrFixture::write(const QString &path, const QList<CdrRow> &rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Without this, a second write to the same path would fail at CREATE TABLE.
    QFile::remove(path);
    const QString name = QStringLiteral("cdrfixture_") + path;
    bool ok = false;
    {
        // The inner block destroys the handle and the query before removeDatabase(), which needs a
        // connection nobody uses any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral(
                "CREATE TABLE call_details (id INTEGER PRIMARY KEY, uniqueid TEXT, caller_id TEXT, "
                "destination_id INTEGER, exit_cause TEXT, enter_time TEXT, answer_time TEXT, exit_time TEXT, "
                "waiting_time INTEGER, operator INTEGER)"));
            ok = ok && db.transaction();
            // One list per column: execBatch() takes row i from position i of each list, so all
            // lists grow together and are bound in the order of the INSERT's columns.
            QVariantList uid, caller, queue, cause, enter, answer, exit, waiting, op;
            for (int i = 0; i < rows.size(); ++i) {
                const CdrRow &r = rows.at(i);
                uid << QStringLiteral("1700000000.%1").arg(i);
                caller << QStringLiteral("0612345%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
                queue << r.queue;
                cause << r.exitCause;
                enter << r.enterTime;
                answer << (r.answerTime.isNull() ? QVariant(QVariant::String) : QVariant(r.answerTime));
                exit << r.exitTime;
                waiting << r.waitingTime;
                op << (r.exitCause == QLatin1String("NCC") ? QVariant(r.op) : QVariant(QVariant::Int));
            }
            if (ok && !rows.isEmpty()) {
                ok = query.prepare(QStringLiteral(
                    "INSERT INTO call_details (uniqueid, caller_id, destination_id, exit_cause, enter_time, "
                    "answer_time, exit_time, waiting_time, operator) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                for (const QVariantList &column : {uid, caller, queue, cause, enter, answer, exit, waiting, op})
                    query.addBindValue(column);
                ok = ok && query.execBatch();
            }
            // After a failed step the commit is skipped and write() returns false.
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
