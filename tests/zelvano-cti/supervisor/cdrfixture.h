#ifndef CDRFIXTURE_H
#define CDRFIXTURE_H

#include <QDateTime>
#include <QList>
#include <QString>

// One queued call of a call-centre CDR file.
struct CdrRow
{
    int queue = 0;
    QString exitCause;
    QString enterTime;
    QString answerTime;
    QString exitTime;
    int waitingTime = 0;
    int op = 0;

    // A call served by op: answered after waitSecs, ended convSecs later.
    static CdrRow served(int queue, int op, const QDateTime &enter, int waitSecs, int convSecs);
    // A call the caller gave up after waitSecs.
    static CdrRow lost(int queue, const QDateTime &enter, int waitSecs);
};

// Writes real SQLite CDR files with the table and columns the PBX's files
// have (and a few the reader does not use).
class CdrFixture
{
public:
    static bool write(const QString &path, const QList<CdrRow> &rows);
    // The file's path in HOME's "ZCti/db" folder for a month "yyyy-MM".
    static QString monthPath(const QString &month);
    static QString timeText(const QDateTime &time);
};

#endif // CDRFIXTURE_H
