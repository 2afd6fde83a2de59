// The queue statistics message read into queues and members, with the
// operator filter on the own extension's exact member tag.
#include "supervisor/queuestatsparser.h"
#include "supervisor/queuestatsrecord.h"

#include <QTest>

namespace {

// The texts go into the XML as given, with nothing escaped, so a test can pass malformed numbers
// such as "x" or "old", but a name holding "&" or "<" would break the document.
QString member(const QString &name, const QString &lastCall, const QString &membership, const QString &paused,
               const QString &age)
{
    return QStringLiteral("<operator><name>%1</name><lastCall>%2</lastCall><membership>%3</membership>"
                          "<paused>%4</paused><statusAge>%5</statusAge></operator>")
        .arg(name, lastCall, membership, paused, age);
}

QString queue(const QString &id, const QString &name, const QString &calls, const QStringList &members)
{
    // One arg() call fills all four places in a single pass, so a "%" inside a queue's name or its
    // members' XML is never taken for a placeholder. An empty member list joins to nothing and
    // leaves a queue without operators.
    return QStringLiteral("<QueueStats><Id>%1</Id><Name>%2</Name><currentCalls>%3</currentCalls>%4</QueueStats>")
        .arg(id, name, calls, members.join(QString()));
}

// An empty list still gives a well-formed message, the bare QueuesStatsList element, which the "no
// queues" row relies on.
QString message(const QStringList &queues)
{
    return QStringLiteral("<QueuesStatsList>") + queues.join(QString()) + QStringLiteral("</QueuesStatsList>");
}

// Two queues: only the second lists the own extension 201.
QString twoQueues()
{
    // 201 stands second in its queue, behind 203, so a filter that looked at the first member
    // alone would miss it.
    return message({queue(QStringLiteral("queue_3"), QStringLiteral("Vendite"), QStringLiteral("2"),
                          {member(QStringLiteral("SIP/202"), QStringLiteral("0"), QStringLiteral("static"),
                                  QStringLiteral("0"), QStringLiteral("1000"))}),
                    queue(QStringLiteral("queue_7"), QStringLiteral("Assistenza"), QStringLiteral("5"),
                          {member(QStringLiteral("SIP/203"), QStringLiteral("1426000000"), QStringLiteral("dynamic"),
                                  QStringLiteral("1"), QStringLiteral("65000")),
                           member(QStringLiteral("SIP/201"), QStringLiteral("1426000100"), QStringLiteral("Static"),
                                  QStringLiteral("0"), QStringLiteral("90061000"))})});
}

} // namespace

// The parser is called directly on strings built by the helpers above, with no server session or
// widget. Qt Test runs each slot ending in _data first, then the slot of the same name once per
// row.
class TestQueueStatsParser : public QObject
{
    Q_OBJECT

private slots:
    void operatorSeesOwnQueuesOnly_data();
    void operatorSeesOwnQueuesOnly();
    void membersKeepTheirValues();
    void missingAndBadValuesBecomeZero();
    void queueKeys_data();
    void queueKeys();
};

void TestQueueStatsParser::operatorSeesOwnQueuesOnly_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("ownExten");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("operator: own queue only") << twoQueues() << 201 << false << QStringList {QStringLiteral("Assistenza")};
    // The supervisor flag switches the filter off: "Vendite" stays although 201 is not in it.
    QTest::newRow("supervisor: all in message order")
        << twoQueues() << 201 << true << QStringList {QStringLiteral("Vendite"), QStringLiteral("Assistenza")};
    // "SIP/2010" begins with "SIP/201", so a prefix or substring search would wrongly keep this
    // queue.
    QTest::newRow("operator 2010 is not 201")
        << message({queue(QStringLiteral("queue_1"), QStringLiteral("A"), QStringLiteral("0"),
                          {member(QStringLiteral("SIP/2010"), QStringLiteral("0"), QStringLiteral("static"),
                                  QStringLiteral("0"), QStringLiteral("0"))})})
        << 201 << false << QStringList();
    QTest::newRow("operator not a member anywhere") << twoQueues() << 999 << false << QStringList();
    // Read as a supervisor, so the empty result comes from the message and not from the filter.
    QTest::newRow("no queues") << message({}) << 201 << true << QStringList();
}

void TestQueueStatsParser::operatorSeesOwnQueuesOnly()
{
    QFETCH(QString, xml);
    QFETCH(int, ownExten);
    QFETCH(bool, supervisor);
    QFETCH(QStringList, names);

    QStringList got;
    for (const QueueStatsParser::Queue &q : QueueStatsParser::parse(xml, ownExten, supervisor))
        got.append(q.name);
    // Comparing whole lists checks the order and the number of queues too, not just that the
    // expected names occur.
    QCOMPARE(got, names);
}

void TestQueueStatsParser::membersKeepTheirValues()
{
    const QList<QueueStatsParser::Queue> queues = QueueStatsParser::parse(twoQueues(), 201, true);
    // A failed QCOMPARE leaves the test function, so the size checks here and below keep at()
    // within its range.
    QCOMPARE(queues.size(), 2);
    const QueueStatsParser::Queue &q = queues.at(1);
    QCOMPARE(q.idText, QStringLiteral("queue_7"));
    QCOMPARE(q.queueId, 7);
    QCOMPARE(q.currentCalls, 5);
    QCOMPARE(q.members.size(), 2);

    const QueueStatsParser::Member &first = q.members.at(0);
    QCOMPARE(first.extenNum, 203);
    QCOMPARE(first.lastCallSecs, 1426000000u);
    QVERIFY(first.isPaused());
    QVERIFY(!first.isStatic());
    QCOMPARE(first.statusAge, 65000ull);

    // "Static" with a capital S is a dynamic member.
    const QueueStatsParser::Member &own = q.members.at(1);
    QCOMPARE(own.extenNum, 201);
    QVERIFY(!own.isPaused());
    QVERIFY(!own.isStatic());
    QCOMPARE(own.statusAge, 90061000ull);

    // The counterpart of the two negative checks: the lower-case "static" is recognised, so
    // isStatic() is not simply false for everyone.
    QVERIFY(queues.at(0).members.at(0).isStatic());
}

void TestQueueStatsParser::missingAndBadValuesBecomeZero()
{
    // Written by hand because queue() always puts in an Id element. The message is read as a
    // supervisor, since without a member 201 the operator filter would drop the queue before its
    // values could be checked.
    const QString xml = message({QStringLiteral("<QueueStats><Name>Senza id</Name><currentCalls>x</currentCalls>")
                                 + member(QStringLiteral("IAX/abc"), QStringLiteral("-5"), QString(),
                                          QStringLiteral("yes"), QStringLiteral("old"))
                                 + QStringLiteral("</QueueStats>")});
    const QList<QueueStatsParser::Queue> queues = QueueStatsParser::parse(xml, 201, true);
    QCOMPARE(queues.size(), 1);
    QCOMPARE(queues.at(0).queueId, 0);
    QCOMPARE(queues.at(0).currentCalls, 0);
    const QueueStatsParser::Member &m = queues.at(0).members.at(0);
    QCOMPARE(m.extenNum, 0);
    // "-5" must give 0 and not wrap round to 4294967291, as a signed value stored in 32 unsigned
    // bits would.
    QCOMPARE(m.lastCallSecs, 0u);
    QVERIFY(!m.isPaused());
    QCOMPARE(m.statusAge, 0ull);
}

void TestQueueStatsParser::queueKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::newRow("key") << QStringLiteral("queue_5") << 5;
    QTest::newRow("bare") << QStringLiteral("5") << 5;
    // The prefix goes wherever it is repeated: taking it off once would leave "queue_5", which is
    // no number and would give 0.
    QTest::newRow("twice") << QStringLiteral("queue_queue_5") << 5;
    QTest::newRow("not a number") << QStringLiteral("queue_x") << 0;
    // The prefix is matched by case, so "Queue_5" keeps it and fails as a number, giving the same
    // 0 as "queue_x".
    QTest::newRow("other case kept") << QStringLiteral("Queue_5") << 0;
}

void TestQueueStatsParser::queueKeys()
{
    QFETCH(QString, key);
    QFETCH(int, id);
    QCOMPARE(queueIdFromString(key), id);
}

// The guiless main makes a QCoreApplication, so this test runs without a display.
QTEST_GUILESS_MAIN(TestQueueStatsParser)
#include "tst_queuestatsparser.moc"
