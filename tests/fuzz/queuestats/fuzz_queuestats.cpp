// Fuzz target of the queue statistics parser of the supervisor panel. The
// first byte picks the own extension and whether the user is a supervisor;
// the rest is the message text as the CTI library passes it on.
#include "supervisor/queuestatsparser.h"
#include "supervisor/queuestatsrecord.h"
#include "zctilib.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool supervisor = (data[0] & 0x80) != 0;
    const int ownExten = 200 + (data[0] & 0x7f);
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const QList<QueueStatsParser::Queue> all = QueueStatsParser::parse(xml, ownExten, true);
    const QList<QueueStatsParser::Queue> queues = QueueStatsParser::parse(xml, ownExten, supervisor);

    // A supervisor gets one queue per block, an operator at most as many.
    if (all.size() != ZCtiLib::getTagsValues(xml, QStringLiteral("<QueueStats>")).size())
        std::abort();
    if (queues.size() > all.size())
        std::abort();
    const int operators = xml.count(QStringLiteral("<operator>"));
    int members = 0;
    for (const QueueStatsParser::Queue &queue : all) {
        if (queue.queueId != queueIdFromString(queue.idText))
            std::abort();
        // The name as sent, or decoded from a text with a reference.
        if (!queue.name.isEmpty() && !xml.contains(queue.name) && !xml.contains(QLatin1Char('&')))
            std::abort();
        members += queue.members.size();
    }
    // A member is an <operator> element inside a block: never more than the
    // message holds, counted once per block that reaches it.
    if (members > operators * qMax(1, all.size()))
        std::abort();
    // An operator's queues all list the own extension.
    const QString ownTag = QStringLiteral("<name>SIP/%1</name>").arg(ownExten);
    if (!supervisor && !queues.isEmpty() && !xml.contains(ownTag))
        std::abort();
    return 0;
}
