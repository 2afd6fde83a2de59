#ifndef QUEUESTATSPARSER_H
#define QUEUESTATSPARSER_H

#include <QList>
#include <QString>

// Reads the PBX's queue statistics message (the text holding
// <QueuesStatsList>) into plain values. The message is searched as text, tag
// by tag, with the tags' exact case: <Name> of a queue and <name> of a member
// are different tags, and a value ends at the first closing tag.
class QueueStatsParser
{
public:
    struct Member
    {
        // <name> without every "SIP/", as an unsigned number (0 when none).
        int extenNum = 0;
        // <lastCall>: seconds since 1970-01-01 UTC (0 when not a number).
        uint lastCallSecs = 0;
        // <membership> as received: exactly "static" is a static member.
        QString membership;
        // <paused> as received: a non-zero number is paused.
        QString pausedText;
        // <statusAge>: milliseconds since the last state change.
        qulonglong statusAge = 0;

        bool isPaused() const { return pausedText.toInt() != 0; }
        bool isStatic() const { return membership == QLatin1String("static"); }
    };

    struct Queue
    {
        // <Id> as received ("queue_" + number).
        QString idText;
        int queueId = 0;
        QString name;
        int currentCalls = 0;
        QList<Member> members;
    };

    // The queues of the message in message order. Unless supervisor is true,
    // only queues whose text holds "<name>SIP/" + ownExten + "</name>" are
    // kept: an operator sees the queues the own extension belongs to.
    static QList<Queue> parse(const QString &xml, int ownExten, bool supervisor);
};

#endif // QUEUESTATSPARSER_H
