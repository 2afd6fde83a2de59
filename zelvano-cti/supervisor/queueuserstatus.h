#ifndef QUEUEUSERSTATUS_H
#define QUEUEUSERSTATUS_H

#include <QDateTime>
#include <QString>

// One member (extension) of one PBX queue, as the supervisor panel keeps it.
struct QueueUserStatus
{
    // 0 static member, 1 dynamic member.
    int op_type = 0;
    int extenNum = 0;
    // Display name from the main window's extension record.
    QString name;
    // Never changed by the model: the cards get their served-call counts
    // from the CDR figures.
    int callsTaken = 0;
    // Local time of the member's last answered call.
    QDateTime lastcall;
    bool paused = false;
    // Milliseconds since the member's last state change, as the PBX reported.
    qulonglong stateChangeAge = 0;
    // When that age was reported, on the supervisor panel's own clock
    // (milliseconds): the age keeps growing from then on, so a card made or
    // rewritten later shows the age of now, not the one of the report.
    qint64 stateAgeTakenAt = 0;
};

// Writes the member to the debug output, one field a line.
void dumpQueueUserStatus(const QueueUserStatus &status);

#endif // QUEUEUSERSTATUS_H
