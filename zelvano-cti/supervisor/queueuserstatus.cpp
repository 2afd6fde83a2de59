/*
 * Prints one queue member to the supervisor debug category as labelled lines, closed by a dashed
 * line that sets it apart from the next dump.
 */
#include "queueuserstatus.h"

#include "app/debugtraces.h"


void dumpQueueUserStatus(const QueueUserStatus &status)
{
    // qCDebug evaluates its arguments only while the category is enabled, so a switched-off dump
    // formats nothing.
    qCDebug(DebugTraces::supervisor) << "op_type:" << status.op_type;
    qCDebug(DebugTraces::supervisor) << "extenNum:" << status.extenNum;
    qCDebug(DebugTraces::supervisor) << "name:" << status.name;
    qCDebug(DebugTraces::supervisor) << "callsTaken:" << status.callsTaken;
    qCDebug(DebugTraces::supervisor) << "lastcall:" << status.lastcall;
    qCDebug(DebugTraces::supervisor) << "paused:" << status.paused;
    qCDebug(DebugTraces::supervisor) << "stateChangeAge:" << status.stateChangeAge;
    qCDebug(DebugTraces::supervisor) << "stateAgeTakenAt:" << status.stateAgeTakenAt;
    qCDebug(DebugTraces::supervisor) << "-----------------------";
}
