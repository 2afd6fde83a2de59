#ifndef QUEUESTATSRECORD_H
#define QUEUESTATSRECORD_H

#include "supervisor/queueuserstatus.h"

#include <QMap>
#include <QString>

// One PBX queue in the supervisor panel's live model.
struct QueueStatsRecord
{
    QString name;
    // Calls waiting in the queue now.
    int currentCalls = 0;
    // Member counts by what the member can do now.
    int available = 0;
    int paused = 0;
    int busy = 0;
    int notRegistered = 0;
    // Members by extension number.
    QMap<int, QueueUserStatus> operators;
};

// The queue number of a CTI queue key: every "queue_" removed, the rest read
// as a number (0 when it is none).
int queueIdFromString(const QString &queueKey);

#endif // QUEUESTATSRECORD_H
