#include "scriptedctiserver.h"
#include "zctiframer.h"
#include "zctilib.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Cutting the server's stream into messages: through ZCtiLib over real TLS
// (each message reaches the dispatcher, which logs it), and the cutting
// itself at every possible split.
class TestCtiFraming : public QObject
{
    Q_OBJECT

private slots:
    void overTls_data();
    void overTls();
    void everySplitGivesTheSameMessages();
    void unfinishedMessageIsDropped_data();
    void unfinishedMessageIsDropped();
    void bytesWithoutEndTagWait();

private:
    QTemporaryDir m_home;
};

namespace {

QByteArray probe(const QString &payload)
{
    return ScriptedCtiServer::message(QStringLiteral("<FrameProbe>") + payload + QStringLiteral("</FrameProbe>"));
}

QString logText(const QString &home)
{
    QFile file(home + QStringLiteral("/ZCti/zctiLibLog.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<QByteArray> cutAll(const QList<QByteArray> &reads, int *dropped = nullptr)
{
    ZCtiFramer framer;
    QList<QByteArray> messages;
    QString message;
    int droppedNow = 0;
    if (dropped)
        *dropped = 0;
    for (const QByteArray &read : reads) {
        framer.append(read);
        while (framer.takeMessage(message, &droppedNow)) {
            messages.append(message.toUtf8());
            if (dropped)
                *dropped += droppedNow;
        }
    }
    return messages;
}

} // namespace

void TestCtiFraming::overTls_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<int>>("cuts");
    QTest::addColumn<QStringList>("messages");

    const QByteArray one = probe(QStringLiteral("one"));
    const QByteArray two = probe(QStringLiteral("two"));
    const QByteArray accented = probe(QString::fromUtf8("citt\xc3\xa0 perch\xc3\xa9"));

    QTest::newRow("two messages in one read")
        << one + two << QList<int>() << QStringList({QString::fromUtf8(one), QString::fromUtf8(two)});
    QTest::newRow("end tag split between reads")
        << one << QList<int>({one.size() - 3}) << QStringList({QString::fromUtf8(one)});
    QTest::newRow("message over three reads")
        << one << QList<int>({4, one.size() - 5}) << QStringList({QString::fromUtf8(one)});
    const int inCharacter = accented.indexOf("\xc3\xa0") + 1;
    QTest::newRow("UTF-8 character split between reads")
        << accented << QList<int>({inCharacter}) << QStringList({QString::fromUtf8(accented)});
    QTest::newRow("read ends one message and starts the next")
        << one + two << QList<int>({one.size() + 9})
        << QStringList({QString::fromUtf8(one), QString::fromUtf8(two)});
    QTest::newRow("unfinished message before a new one")
        << QByteArray("<ZCTI><API>2.0</API><IncomingCall><From>201 Trunc") + one << QList<int>({20})
        << QStringList({QString::fromUtf8(one)});
    QTest::newRow("bytes before the first message")
        << QByteArray("\r\n  ") + one + two << QList<int>()
        << QStringList({QStringLiteral("\r\n  ") + QString::fromUtf8(one), QString::fromUtf8(two)});
}

void TestCtiFraming::overTls()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<int>, cuts);
    QFETCH(QStringList, messages);

    QTemporaryDir home(m_home.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));

    ScriptedCtiServer server;
    QVERIFY(server.start());
    {
        ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
        lib.init();
        lib.setZelvanoAddress(server.address());
        lib.ignoreSslErrors(true);
        lib.connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
        QVERIFY(server.waitForCommands(1));

        server.sendPieces(stream, cuts);
        const QString last = QStringLiteral("received: ") + messages.last() + QLatin1Char('\n');
        QVERIFY(QTest::qWaitFor([&] { return logText(home.path()).contains(last); }, 5000));

        // Each message reaches the dispatcher whole, once, in order.
        const QString log = logText(home.path());
        int from = 0;
        for (const QString &message : qAsConst(messages)) {
            const int at = log.indexOf(QStringLiteral("received: ") + message + QLatin1Char('\n'), from);
            QVERIFY2(at >= from, qPrintable(message));
            from = at + 1;
        }
        QCOMPARE(log.count(QStringLiteral("received: ")), messages.size());
        const bool cut = QByteArray(QTest::currentDataTag()).startsWith("unfinished");
        QCOMPARE(log.contains(QStringLiteral("characters dropped: a new message started before its end")), cut);
    }
    QTest::qWait(0);
}

void TestCtiFraming::everySplitGivesTheSameMessages()
{
    const QByteArray stream = QByteArray("xx") + probe(QString::fromUtf8("\xc3\xa8")) + probe(QStringLiteral("b"))
        + ScriptedCtiServer::message(QString()) + QByteArray("<ZCTI>tail");
    const QList<QByteArray> whole = cutAll({stream});
    QCOMPARE(whole.size(), 3);
    QVERIFY(whole.at(0).startsWith("xx<ZCTI>"));
    QCOMPARE(whole.at(2), QByteArray("<ZCTI></ZCTI>"));

    for (int first = 0; first <= stream.size(); ++first) {
        for (int second = first; second <= stream.size(); second += 3) {
            const QList<QByteArray> parts = cutAll(
                {stream.left(first), stream.mid(first, second - first), stream.mid(second)});
            QCOMPARE(parts, whole);
        }
    }
}

// A second start of envelope before an end tag: the text before it is
// dropped (counted in characters), whatever way the stream is cut into
// reads.
void TestCtiFraming::unfinishedMessageIsDropped_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<int>("dropped");

    const QByteArray cut("<ZCTI><API>2.0</API><IncomingCall><From>201 Trunc");
    const QByteArray one = probe(QStringLiteral("one"));
    const QByteArray two = probe(QString::fromUtf8("d\xc3\xbc" "e"));
    QTest::newRow("cut message, then a whole one")
        << cut + one << QList<QByteArray>({one}) << cut.size();
    QTest::newRow("two cut messages")
        << cut + cut + one + two << QList<QByteArray>({one, two}) << 2 * cut.size();
    QTest::newRow("bytes before a cut message go with it")
        << QByteArray("\r\n") + cut + one << QList<QByteArray>({one}) << cut.size() + 2;
    QTest::newRow("cut message after a whole one")
        << one + cut + two << QList<QByteArray>({one, two}) << cut.size();
    QTest::newRow("bytes before a single start stay")
        << QByteArray("\r\n") + one << QList<QByteArray>({QByteArray("\r\n") + one}) << 0;
}

void TestCtiFraming::unfinishedMessageIsDropped()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(int, dropped);

    for (int first = 0; first <= stream.size(); ++first) {
        for (int second = first; second <= stream.size(); second += 5) {
            int droppedBytes = -1;
            const QList<QByteArray> parts = cutAll(
                {stream.left(first), stream.mid(first, second - first), stream.mid(second)}, &droppedBytes);
            QCOMPARE(parts, messages);
            QCOMPARE(droppedBytes, dropped);
        }
    }
}

void TestCtiFraming::bytesWithoutEndTagWait()
{
    ZCtiFramer framer;
    framer.append("<ZCTI><Phonebook>no end yet</ZCTI");
    QString message;
    QVERIFY(!framer.takeMessage(message));
    QCOMPARE(framer.pendingSize(), qint64(33));
    framer.append(">rest");
    QVERIFY(framer.takeMessage(message));
    QCOMPARE(message, QStringLiteral("<ZCTI><Phonebook>no end yet</ZCTI>"));
    QCOMPARE(framer.pendingSize(), qint64(4));
    QVERIFY(!framer.takeMessage(message));
    framer.append("</ZCTI>");
    QVERIFY(framer.takeMessage(message));
    QCOMPARE(message, QStringLiteral("rest</ZCTI>"));
    QCOMPARE(framer.pendingSize(), qint64(0));
}

QTEST_GUILESS_MAIN(TestCtiFraming)
#include "tst_ctiframing.moc"
