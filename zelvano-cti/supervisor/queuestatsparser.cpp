/*
 * Cuts the message into queue blocks and each block into operator blocks, copying their tag values
 * into Queue and Member values. Text that is no number becomes 0 instead of stopping the parse.
 */
#include "queuestatsparser.h"

#include "supervisor/queuestatsrecord.h"
#include "zctilib.h"

#include <QStringList>

QList<QueueStatsParser::Queue> QueueStatsParser::parse(const QString &xml, int ownExten, bool supervisor)
{
    // The closing tag makes the match exact: extension 20 does not match a member "SIP/201".
    const QString ownTag = QLatin1String("<name>SIP/") + QString::number(ownExten) + QLatin1String("</name>");
    const QStringList blocks = ZCtiLib::getTagsValues(xml, QStringLiteral("<QueueStats>"));

    QList<Queue> queues;
    for (const QString &block : blocks) {
        if (!supervisor && !block.contains(ownTag))
            continue;
        Queue queue;
        queue.idText = ZCtiLib::getTagValue(block, QStringLiteral("<Id>"));
        queue.queueId = queueIdFromString(queue.idText);
        queue.name = ZCtiLib::getTagValue(block, QStringLiteral("<Name>"));
        queue.currentCalls = ZCtiLib::getTagValue(block, QStringLiteral("<currentCalls>")).toInt();

        const QStringList operators = ZCtiLib::getTagsValues(block, QStringLiteral("<operator>"));
        for (const QString &op : operators) {
            Member member;
            member.extenNum = static_cast<int>(
                ZCtiLib::getTagValue(op, QStringLiteral("<name>")).remove(QStringLiteral("SIP/")).toUInt());
            member.lastCallSecs = ZCtiLib::getTagValue(op, QStringLiteral("<lastCall>")).toUInt();
            member.membership = ZCtiLib::getTagValue(op, QStringLiteral("<membership>"));
            member.pausedText = ZCtiLib::getTagValue(op, QStringLiteral("<paused>"));
            // Read as 64 bits, since a 32-bit count of milliseconds would overflow after about 49
            // days in one state.
            member.statusAge = ZCtiLib::getTagValue(op, QStringLiteral("<statusAge>")).toULongLong();
            queue.members.append(member);
        }
        // A supervisor also gets queues without operators, with an empty member list.
        queues.append(queue);
    }
    return queues;
}
