#include "queueuserstatus.h"

#include <QDebug>

void dumpQueueUserStatus(const QueueUserStatus &status)
{
    qDebug() << "op_type:" << status.op_type;
    qDebug() << "extenNum:" << status.extenNum;
    qDebug() << "name:" << status.name;
    qDebug() << "callsTaken:" << status.callsTaken;
    qDebug() << "lastcall:" << status.lastcall;
    qDebug() << "paused:" << status.paused;
    qDebug() << "stateChangeAge:" << status.stateChangeAge;
    qDebug() << "-----------------------";
}
