#include "scriptedctiserver.h"
#include "zctiframer.h"
#include "zctilib.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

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
    void burstIsHandedOnInTurns();
    void messagesBeforeTheCloseComeFirst_data();
    void messagesBeforeTheCloseComeFirst();
    void commandsDoNotWaitForTheBacklog_data();
    void commandsDoNotWaitForTheBacklog();
    void smallReadsAreHeldCompactly_data();
    void smallReadsAreHeldCompactly();

private:
    static void splitsGiveTheSameMessages(const QByteArray &stream, const QList<QByteArray> &whole);
    // Logs lib in to the server as bob, and tells whether the server heard
    // the login.
    static bool logIn(ZCtiLib &lib, ScriptedCtiServer &server);

    QTemporaryDir m_home;
};

namespace {

// A chat message: each one that reaches the dispatcher is told by a signal
// carrying its text.
QByteArray probe(const QString &payload)
{
    return ScriptedCtiServer::message(QStringLiteral("<NewMessage><From>305</From><Message>") + payload
                                      + QStringLiteral("</Message></NewMessage>"));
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
        for (;;) {
            const bool taken = framer.takeMessage(message, &droppedNow);
            if (dropped)
                *dropped += droppedNow;
            if (!taken)
                break;
            messages.append(message.toUtf8());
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
    QTest::addColumn<int>("dropped");

    const QByteArray one = probe(QStringLiteral("one"));
    const QByteArray two = probe(QStringLiteral("two"));
    const QByteArray accented = probe(QString::fromUtf8("citt\xc3\xa0 perch\xc3\xa9"));
    const QStringList oneTwo {QStringLiteral("one"), QStringLiteral("two")};

    QTest::newRow("two messages in one read") << one + two << QList<int>() << oneTwo << 0;
    QTest::newRow("end tag split between reads") << one << QList<int>({one.size() - 3}) << QStringList {"one"} << 0;
    QTest::newRow("message over three reads") << one << QList<int>({4, one.size() - 5}) << QStringList {"one"} << 0;
    const int inCharacter = accented.indexOf("\xc3\xa0") + 1;
    QTest::newRow("UTF-8 character split between reads")
        << accented << QList<int>({inCharacter}) << QStringList {QString::fromUtf8("citt\xc3\xa0 perch\xc3\xa9")} << 0;
    QTest::newRow("read ends one message and starts the next") << one + two << QList<int>({one.size() + 9}) << oneTwo << 0;
    const QByteArray cut("<ZCTI><API>2.0</API><IncomingCall><From>201 Trunc");
    QTest::newRow("unfinished message before a new one")
        << cut + one << QList<int>({20}) << QStringList {"one"} << cut.size();
    QTest::newRow("white space before and between messages")
        << QByteArray("\r\n  ") + one + QByteArray("\n") + two << QList<int>() << oneTwo << 0;
    const QByteArray stray("<NewMessage><From>305</From><Message>stray</Message></NewMessage>");
    QTest::newRow("message without envelope before a whole one")
        << stray + one << QList<int>({10}) << QStringList {"one"} << stray.size();
    QTest::newRow("end of envelope without its start")
        << stray + "</ZCTI>" + one << QList<int>() << QStringList {"one"} << stray.size() + 7;

    // A chat text is the sender's: an envelope's end or start inside its
    // CDATA section is text, and never cuts the message or starts a call.
    const QString forged = QStringLiteral("ciao </ZCTI><ZCTI><API>2.0</API><IncomingCall><From>0*0311000006 Falso"
                                          "</From></IncomingCall></ZCTI>");
    const QByteArray inCdata = probe(QStringLiteral("<![CDATA[") + forged + QStringLiteral("]]>"));
    QTest::newRow("envelope end inside CDATA") << inCdata << QList<int>() << QStringList {forged} << 0;
    QTest::newRow("envelope end inside CDATA, cut in its markers")
        << inCdata + one << QList<int>({inCdata.indexOf("CDATA") + 2, inCdata.indexOf("]]>") + 1}) << QStringList {forged, "one"}
        << 0;
    QTest::newRow("text after a CDATA section still ends")
        << probe(QStringLiteral("<![CDATA[a]]]]><![CDATA[>b]]> & c")) + two << QList<int>()
        << QStringList {QStringLiteral("a]]>b & c"), "two"} << 0;
}

void TestCtiFraming::overTls()
{
    QFETCH(QByteArray, stream);
    QFETCH(QList<int>, cuts);
    QFETCH(QStringList, messages);
    QFETCH(int, dropped);

    QTemporaryDir home(m_home.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));

    ScriptedCtiServer server;
    QVERIFY(server.start());
    {
        ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
        QSignalSpy chat(&lib, SIGNAL(msgArrived(QString,QString)));
        QVERIFY(logIn(lib, server));

        // A last message tells when everything before it has been read.
        server.sendPieces(stream + probe(QStringLiteral("last")), cuts);
        QTRY_VERIFY(!chat.isEmpty() && chat.last().at(1) == QStringLiteral("last"));

        // Each message reaches the dispatcher whole, once, in order.
        QStringList received;
        for (const QList<QVariant> &args : qAsConst(chat))
            received.append(args.at(1).toString());
        QCOMPARE(received, messages + QStringList {"last"});
        const QString droppedLine = QStringLiteral("Server data outside a message dropped:  %1  characters.").arg(dropped);
        QCOMPARE(logText(home.path()).contains(QStringLiteral("Server data outside a message dropped:")), dropped > 0);
        if (dropped > 0)
            QVERIFY2(logText(home.path()).contains(droppedLine), qPrintable(droppedLine));
    }
    QTest::qWait(0);
}

void TestCtiFraming::everySplitGivesTheSameMessages()
{
    const QByteArray stream = QByteArray("xx") + probe(QString::fromUtf8("\xc3\xa8")) + probe(QStringLiteral("b"))
        + QByteArray("</ZCTI") + ScriptedCtiServer::message(QString()) + QByteArray("<ZCTI>tail");
    const QList<QByteArray> whole = cutAll({stream});
    QCOMPARE(whole.size(), 3);
    QCOMPARE(whole.at(0), probe(QString::fromUtf8("\xc3\xa8")));
    QCOMPARE(whole.at(2), QByteArray("<ZCTI></ZCTI>"));
    splitsGiveTheSameMessages(stream, whole);
    if (QTest::currentTestFailed())
        return;

    // An envelope inside a CDATA section belongs to the message around it,
    // and the ends of sections split between reads are found.
    const QByteArray withCdata = probe(QStringLiteral("<![CDATA[x </ZCTI><ZCTI> ]] ]]]>"))
        + probe(QStringLiteral("<![CDATA[</ZCTI>]]>")) + QByteArray("<!<![<ZCTI>]]></ZCTI>");
    const QList<QByteArray> cdataWhole = cutAll({withCdata});
    QCOMPARE(cdataWhole.size(), 3);
    QCOMPARE(cdataWhole.at(0), probe(QStringLiteral("<![CDATA[x </ZCTI><ZCTI> ]] ]]]>")));
    QCOMPARE(cdataWhole.at(1), probe(QStringLiteral("<![CDATA[</ZCTI>]]>")));
    QCOMPARE(cdataWhole.at(2), QByteArray("<ZCTI>]]></ZCTI>"));
    splitsGiveTheSameMessages(withCdata, cdataWhole);
}

void TestCtiFraming::splitsGiveTheSameMessages(const QByteArray &stream, const QList<QByteArray> &whole)
{
    for (int first = 0; first <= stream.size(); ++first) {
        for (int second = first; second <= stream.size(); second += 3) {
            const QList<QByteArray> parts = cutAll(
                {stream.left(first), stream.mid(first, second - first), stream.mid(second)});
            QCOMPARE(parts, whole);
        }
    }
}

bool TestCtiFraming::logIn(ZCtiLib &lib, ScriptedCtiServer &server)
{
    lib.init();
    // The server answers no login: the library's wait for the answer must
    // not end in the middle of a slow run, nor its keep-alive count among
    // the commands a test checks.
    lib.setAnswerTimeout(ScriptedCtiServer::kClientAnswerTimeoutMs);
    server.setIgnoresKeepAlives(true);
    lib.setZelvanoAddress(server.address());
    lib.ignoreSslErrors(true);
    lib.connectToZelvano(QStringLiteral("bob"), QStringLiteral("secret"));
    return server.waitForCommands(1);
}

// Only what stands between a start of envelope and its end is a message:
// the text before the last start is dropped (counted in characters, white
// space not counted), and text that ends an envelope never started is
// dropped whole, whatever way the stream is cut into reads.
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
    QTest::newRow("white space before a start")
        << QByteArray("\r\n") + one << QList<QByteArray>({one}) << 0;
    const QByteArray headless("<IncomingCall><From>0299999992</From></IncomingCall>");
    QTest::newRow("message without a start before a whole one")
        << headless + one << QList<QByteArray>({one}) << headless.size();
    QTest::newRow("text between two messages")
        << one + QByteArray("junk") + two << QList<QByteArray>({one, two}) << 4;
    QTest::newRow("end of envelope without its start")
        << headless + "</ZCTI>" + one << QList<QByteArray>({one}) << headless.size() + 7;
    QTest::newRow("ends only") << QByteArray("a</ZCTI></ZCTI>") << QList<QByteArray>() << 15;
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

// A burst of messages in one read goes to its handlers in turns, with the
// program's other events served in between (two thousand ringing calls in
// one read held the window for seconds), each message once and in order.
void TestCtiFraming::burstIsHandedOnInTurns()
{
    QTemporaryDir home(m_home.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedCtiServer server;
    QVERIFY(server.start());
    ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
    QVERIFY(logIn(lib, server));

    // Each message keeps its handler busy for a while, as a ringing call's
    // line keeps the window's.
    QStringList received;
    int ticksDuring = 0;
    QTimer tick;
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, [&] { ticksDuring += received.isEmpty() || received.size() == 60 ? 0 : 1; });
    connect(&lib, &ZCtiLib::msgArrived, [&](const QString &, const QString &text) {
        received << text;
        QThread::msleep(5);
    });
    QByteArray burst;
    for (int i = 0; i < 60; ++i)
        burst += probe(QString::number(i));
    tick.start();
    server.send(burst);
    QVERIFY(QTest::qWaitFor([&] { return received.size() == 60; }, TestWaits::kEventMs));
    QTest::qWait(20);
    QStringList expected;
    for (int i = 0; i < 60; ++i)
        expected << QString::number(i);
    QCOMPARE(received, expected);
    QVERIFY2(ticksDuring > 0, "the event loop was not served while the burst was handed on");
}

// The server sends a burst and closes the connection at once (a server
// restarting while the user's laptop slept): every message read before the
// close reaches its handler, in order, before the end of the connection is
// told. Handlers take their time, as the window's do, so the messages go
// on in several turns after the socket has closed; one handler waits in an
// event loop of its own, as the window does while it asks the desk phone,
// and the socket, which tells of new data once at a time, holds the rest.
void TestCtiFraming::messagesBeforeTheCloseComeFirst_data()
{
    QTest::addColumn<int>("statuses");
    QTest::addColumn<int>("handlerMicroseconds");
    QTest::addColumn<bool>("waitingHandler");
    QTest::addColumn<bool>("tlsOnly");
    QTest::addColumn<bool>("clientWrites");

    QTest::newRow("3000 statuses, 0.3 ms each") << 3000 << 300 << false << false << false;
    QTest::newRow("3000 statuses, no cost") << 3000 << 0 << false << false << false;
    QTest::newRow("a handler waits in an event loop") << 1500 << 100 << true << false << false;
    QTest::newRow("TLS closed, TCP left open") << 1500 << 300 << false << true << false;
    QTest::newRow("the client writes meanwhile") << 3000 << 300 << false << false << true;
    QTest::newRow("the client writes meanwhile, no cost") << 3000 << 0 << false << false << true;
}

void TestCtiFraming::messagesBeforeTheCloseComeFirst()
{
    QFETCH(int, statuses);
    QFETCH(int, handlerMicroseconds);
    QFETCH(bool, waitingHandler);
    QFETCH(bool, tlsOnly);
    QFETCH(bool, clientWrites);

    QTemporaryDir home(m_home.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedCtiServer server;
    QVERIFY(server.start());
    ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
    QVERIFY(logIn(lib, server));

    // What the handlers hear, in order: "s<n>" per status, the chat's text,
    // "error" and "disconnected".
    QStringList heard;
    connect(&lib, &ZCtiLib::extenStatusUpdated, [&](const ExtenStatus &status) {
        heard << QStringLiteral("s") + status.exten;
        if (handlerMicroseconds > 0)
            QThread::usleep(handlerMicroseconds);
    });
    connect(&lib, &ZCtiLib::msgArrived, [&](const QString &, const QString &text) {
        heard << text;
        if (text == QLatin1String("wait")) {
            // Until the connection has closed under it.
            QVERIFY(QTest::qWaitFor([&] { return !lib.isConnected(); }, TestWaits::kEventMs));
        }
    });
    connect(&lib, &ZCtiLib::unloggedFromZelvano, [&] { heard << QStringLiteral("error"); });
    connect(&lib, &ZCtiLib::disconnectedFromZelvano, [&] { heard << QStringLiteral("disconnected"); });

    QByteArray burst;
    QStringList expected;
    if (waitingHandler) {
        burst += probe(QStringLiteral("wait"));
        expected << QStringLiteral("wait");
    }
    for (int i = 0; i < statuses; ++i) {
        const QString exten = QString::number(10000 + i);
        burst += ScriptedCtiServer::message(QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>true</CTILogged>"
                                                           "<State>0</State><blfContext></blfContext></ExtensionStatus>")
                                                .arg(exten));
        expected << QStringLiteral("s") + exten;
    }
    burst += probe(QStringLiteral("ciao, il server riparte"));
    expected << QStringLiteral("ciao, il server riparte");
    // The program's timers, overdue after a sleep, send their requests
    // whenever the event loop comes round.
    QTimer requests;
    requests.setInterval(0);
    connect(&requests, &QTimer::timeout, &lib, [&lib] { lib.getPeerData(QStringLiteral("201")); });
    if (clientWrites)
        requests.start();
    server.perform({ScriptedCtiServer::Action::send(burst),
                    tlsOnly ? ScriptedCtiServer::Action::closeTlsOnly() : ScriptedCtiServer::Action::close()});

    QVERIFY(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("disconnected")); }, TestWaits::kEventMs));
    const int firstEnd = qMin(heard.indexOf(QStringLiteral("error")) < 0 ? heard.size() : heard.indexOf(QStringLiteral("error")),
                              heard.indexOf(QStringLiteral("disconnected")));
    QCOMPARE(firstEnd, expected.size());
    QCOMPARE(heard.mid(0, firstEnd), expected);
    // After the end only the end is told: the socket's errors (it may
    // report the TLS session's end and the connection's), and the
    // disconnection once.
    QCOMPARE(heard.mid(firstEnd).filter(QRegularExpression(QStringLiteral("^(?!error$|disconnected$)"))), QStringList());
    QCOMPARE(heard.count(QStringLiteral("disconnected")), 1);
}

// The user's click-to-call, answer or hang-up goes to the server as soon as
// it is asked for, while a backlog of statuses (a wake-up, a reconnection
// to a big PBX, a server that never pauses) is still being handed to
// handlers that take their time, as a window's lamps do. The server then
// closes: what it sent before still reaches the handlers before the end
// of the connection is told.
void TestCtiFraming::commandsDoNotWaitForTheBacklog_data()
{
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("statusesPerSend");
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("askEveryMs");

    QTest::newRow("a burst of 5,000 statuses") << 1 << 5000 << 0 << 20;
    // More each time than a turn of the handlers gets through: the backlog
    // grows for as long as the server sends.
    QTest::newRow("a stream of 250 statuses every 50 ms") << 40 << 250 << 50 << 250;
}

void TestCtiFraming::commandsDoNotWaitForTheBacklog()
{
    QFETCH(int, sends);
    QFETCH(int, statusesPerSend);
    QFETCH(int, gapMs);
    QFETCH(int, askEveryMs);

    QTemporaryDir home(m_home.filePath(QStringLiteral("XXXXXX")));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
    ScriptedCtiServer server;
    QVERIFY(server.start());
    ZCtiLib lib(2, QStringLiteral("2.1.643.0"));
    QVERIFY(logIn(lib, server));

    const int statuses = sends * statusesPerSend;
    int handled = 0;
    QStringList heard;
    connect(&lib, &ZCtiLib::extenStatusUpdated, [&](const ExtenStatus &) {
        ++handled;
        QThread::usleep(300);
    });
    connect(&lib, &ZCtiLib::msgArrived, [&](const QString &, const QString &text) { heard << text; });
    connect(&lib, &ZCtiLib::unloggedFromZelvano, [&] { heard << QStringLiteral("error"); });
    int handledAtTheEnd = -1;
    connect(&lib, &ZCtiLib::disconnectedFromZelvano, [&] {
        heard << QStringLiteral("disconnected");
        handledAtTheEnd = handled;
    });

    // The user dials a few numbers while the statuses come in, as a click
    // does, between two turns of the handlers.
    const int calls = 5;
    QStringList asked;
    QList<int> handledWhenAsked;
    QTimer clicks;
    clicks.setInterval(askEveryMs);
    connect(&clicks, &QTimer::timeout, [&] {
        if (handled == 0)
            return;
        asked << QString::number(3000 + asked.size());
        handledWhenAsked << handled;
        lib.click2call(asked.last());
        if (asked.size() == calls)
            clicks.stop();
    });
    // How far the handlers had got when each command reached the server.
    QStringList dialled;
    QList<int> handledWhenReceived;
    connect(&server, &ScriptedCtiServer::commandReceived, [&](const QString &command) {
        dialled << ZCtiLib::getTagValue(command, QStringLiteral("<Number2Call>"));
        handledWhenReceived << handled;
    });
    // Once the last call has been asked for, the server says goodbye and
    // closes.
    for (int i = 0; i < calls; ++i) {
        server.expect(QString(), i + 1 < calls ? QList<ScriptedCtiServer::Action>()
                                                : QList<ScriptedCtiServer::Action>{
                                                      ScriptedCtiServer::Action::send(probe(QStringLiteral("bye"))),
                                                      ScriptedCtiServer::Action::close()});
    }

    QList<ScriptedCtiServer::Action> stream;
    for (int s = 0; s < sends; ++s) {
        QByteArray bytes;
        for (int i = 0; i < statusesPerSend; ++i) {
            bytes += ScriptedCtiServer::message(
                QStringLiteral("<ExtensionStatus><EName>%1</EName><CTILogged>true</CTILogged>"
                               "<State>0</State><blfContext></blfContext></ExtensionStatus>")
                    .arg(10000 + s * statusesPerSend + i));
        }
        stream << ScriptedCtiServer::Action::send(bytes);
        if (gapMs > 0 && s + 1 < sends)
            stream << ScriptedCtiServer::Action::delay(gapMs);
    }
    clicks.start();
    server.perform(stream);

    QVERIFY(QTest::qWaitFor([&] { return heard.contains(QStringLiteral("disconnected")); }, TestWaits::kEventMs));
    // Every call reached the server, in the order asked, while statuses
    // still waited for their handlers.
    QCOMPARE(dialled, asked);
    for (int i = 0; i < calls; ++i) {
        QVERIFY2(handledWhenReceived.at(i) < statuses,
                 qPrintable(QStringLiteral("call %1, asked after %2 statuses, reached the server after %3 of %4")
                                .arg(i)
                                .arg(handledWhenAsked.at(i))
                                .arg(handledWhenReceived.at(i))
                                .arg(statuses)));
    }
    // The close still came after everything the server had sent.
    QCOMPARE(heard.first(), QStringLiteral("bye"));
    QCOMPARE(heard.count(QStringLiteral("disconnected")), 1);
    QCOMPARE(handledAtTheEnd, statuses);
    QVERIFY(server.mismatches().isEmpty());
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
    // An end without a start is no message.
    framer.append("</ZCTI>");
    int dropped = 0;
    QVERIFY(!framer.takeMessage(message, &dropped));
    QCOMPARE(dropped, 11);
    QCOMPARE(framer.pendingSize(), qint64(0));
    framer.append("<ZCTI>x</ZCTI>");
    QVERIFY(framer.takeMessage(message, &dropped));
    QCOMPARE(message, QStringLiteral("<ZCTI>x</ZCTI>"));
    QCOMPARE(dropped, 0);
}

// The socket hands over each read in a buffer of about 16 KiB however few
// bytes it holds: what the framer keeps must follow the bytes, not the
// number of reads.
void TestCtiFraming::smallReadsAreHeldCompactly_data()
{
    QTest::addColumn<int>("readSize");
    QTest::addColumn<int>("bodySize");

    QTest::newRow("one byte per read") << 1 << 4 * 1024;
    QTest::newRow("ten bytes per read") << 10 << 40 * 1024;
    QTest::newRow("full records") << 16000 << 1600 * 1000;
}

void TestCtiFraming::smallReadsAreHeldCompactly()
{
    QFETCH(int, readSize);
    QFETCH(int, bodySize);

    const QByteArray head("<ZCTI><NewMessage><From>305</From><Message>");
    const QByteArray tail("</Message></NewMessage></ZCTI>");
    const QByteArray stream = head + QByteArray(bodySize, 'x') + tail;
    const auto readLike = [](const char *data, int size) {
        QByteArray read;
        read.reserve(16 * 1024);
        read.append(data, size);
        return read;
    };

    ZCtiFramer framer;
    QString message;
    const int untilTail = stream.size() - tail.size();
    for (int at = 0; at < untilTail; at += readSize)
        framer.append(readLike(stream.constData() + at, qMin(readSize, untilTail - at)));
    QVERIFY(!framer.takeMessage(message));
    QCOMPARE(framer.pendingSize(), qint64(untilTail));
    const qint64 bound = framer.pendingSize() + framer.pendingSize() / 4 + 256 * 1024;
    QVERIFY2(framer.heldSize() <= bound, qPrintable(QString::number(framer.heldSize())));

    framer.append(readLike(tail.constData(), tail.size()));
    QVERIFY(framer.takeMessage(message));
    QCOMPARE(message.toUtf8(), stream);
    QCOMPARE(framer.pendingSize(), qint64(0));
    QCOMPARE(framer.heldSize(), qint64(0));
}

QTEST_GUILESS_MAIN(TestCtiFraming)
#include "tst_ctiframing.moc"
