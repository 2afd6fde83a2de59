/*
 * Turns a queue key into its number: "queue_12" gives 12.
 */
#include "queuestatsrecord.h"

int queueIdFromString(const QString &queueKey)
{
    return QString(queueKey).remove(QStringLiteral("queue_")).toInt();
}
