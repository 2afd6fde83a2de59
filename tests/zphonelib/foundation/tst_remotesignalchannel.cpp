/*
 * Exercises RemoteSignalChannel from both ends of a loopback TCP connection, and its record format
 * without a socket. On the way out, buildRecord turns a type, a line and a text into XML, and
 * encodeRecord makes that one enciphered Base64 line; ChannelClient and parse undo these steps, so
 * that the values sent can be compared with those received. The channel and the client sockets
 * live in the test's own thread, so waits have to keep the event loop running. Tests that expect a
 * record open the channel, connect, and wait until the channel has taken the client before they
 * send.
 */
#include "externallogger.h"
#include "internallogger.h"
#include "remotesignalchannel.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QTest>

#include <nettle/blowfish.h>

#include <memory>

namespace {

// Both ends must use the same key: the channel or encodeRecord is handed this one, and decipher
// sets up its cipher from it.
const QByteArray Key("QWERTYUIOP");

// The other end of the channel, as a program on the same machine would
// write it: reads CR LF lines, decodes Base64, deciphers with the key.
class ChannelClient
{
public:
    explicit ChannelClient(int port)
    {
        // This only starts the connection; connected() has to be called before the socket is of
        // use.
        m_socket.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), quint16(port));
    }

    // True means that the TCP handshake is done, which the operating system can complete before
    // the channel has seen the connection. That is why the tests go on to wait for hasClient().
    bool connected() { return m_socket.waitForConnected(5000); }
    QTcpSocket &socket() { return m_socket; }

    // Waits for one whole line; empty when none arrives in time.
    QByteArray nextLine(int timeoutMs = TestWaits::kEventMs)
    {
        QElapsedTimer timer;
        timer.start();
        // One long blocking wait would starve the channel, which needs this thread's event loop to
        // accept clients and to pass on records from other threads. So the loop alternates steps
        // of at most about 10 ms between the event loop and the socket. The check for a whole line
        // comes before the timeout check, so a line that is already buffered is returned even when
        // the time is up.
        while (!m_socket.canReadLine()) {
            if (timer.hasExpired(timeoutMs))
                return {};
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            m_socket.waitForReadyRead(10);
        }
        return m_socket.readLine();
    }

    // Reverses encodeRecord but leaves the zero padding in place, so that padding() can check it.
    // The result is empty when the line end is missing or the data is not a whole number of cipher
    // blocks; the empty line of a timed-out nextLine() fails the first of these checks.
    static QByteArray decipher(const QByteArray &wireLine)
    {
        if (!wireLine.endsWith("\r\n"))
            return {};
        const QByteArray enciphered = QByteArray::fromBase64(wireLine.chopped(2));
        if (enciphered.size() % BLOWFISH_BLOCK_SIZE != 0)
            return {};
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, size_t(Key.size()), reinterpret_cast<const uint8_t *>(Key.constData()));
        QByteArray plain(enciphered.size(), '\0');
        // nettle takes whole blocks only, which the size check above has ensured. Each block of 8
        // bytes is deciphered by itself, so nothing has to be carried over from one line to the
        // next.
        blowfish_decrypt(&ctx, size_t(enciphered.size()), reinterpret_cast<uint8_t *>(plain.data()),
                         reinterpret_cast<const uint8_t *>(enciphered.constData()));
        return plain;
    }

private:
    QTcpSocket m_socket;
};

// The fields of one record as read back. The defaults stay in place when parse gives up early, so
// look at valid before trusting a 0.
struct Event
{
    int type = 0;
    int line = 0;
    int sipCode = 0;
    QString message;
    bool valid = false;
};

Event parse(const QByteArray &plain)
{
    Event e;
    QByteArray text = plain;
    // A record ends in a line feed, so this takes off the padding and stops there.
    while (text.endsWith('\0'))
        text.chop(1);
    // Turns away empty input, cut-off records and text deciphered with a wrong key before the XML
    // reader sees them.
    if (!text.endsWith("</ORXEventSignal>\r\n"))
        return e;
    QXmlStreamReader xml(text);
    int fields = 0;
    while (xml.readNextStartElement()) {
        // Going on without reading the root's text makes the next call step to its first child.
        // After a child's readElementText() the reader stands on that child's end tag, so the next
        // call finds its sibling, or returns false at the end of the root.
        if (xml.name() == QLatin1String("ORXEventSignal"))
            continue;
        const QString name = xml.name().toString();
        const QString value = xml.readElementText();
        // Counted up for every child and down again in the last branch for an unknown name, so
        // four known fields and one unknown one still give 4.
        ++fields;
        if (name == QLatin1String("EventType"))
            e.type = value.toInt();
        else if (name == QLatin1String("OrxLine"))
            e.line = value.toInt();
        else if (name == QLatin1String("SipCode"))
            e.sipCode = value.toInt();
        else if (name == QLatin1String("SipMessage"))
            e.message = value;
        else
            --fields;
    }
    e.valid = !xml.hasError() && fields == 4;
    return e;
}

} // namespace

class TestRemoteSignalChannel : public QObject
{
    Q_OBJECT

    static void drain(QTcpSocket &socket)
    {
        // One read would miss a record that is still on its way. On a quiet connection the ten
        // waits add up to about 100 ms.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            socket.waitForReadyRead(10);
            socket.readAll();
        }
    }

private slots:
    void record_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sipCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("wellFormed");
        // A single #*# splits the text: 486 in front of it becomes the SipCode, Busy Here after it
        // the SipMessage.
        QTest::newRow("status and phrase") << "486#*#Busy Here" << 486 << "Busy Here" << true;
        QTest::newRow("empty phrase") << "486#*#" << 486 << "" << true;
        // Being well formed depends on the separator, not on the status, which reads as 0 when it
        // is no number.
        QTest::newRow("status not a number") << "abc#*#x" << 0 << "x" << true;
        // Without exactly one separator the code is -1 and the whole text, separators included,
        // becomes the message.
        QTest::newRow("two separators") << "486#*#Busy#*#Here" << -1 << "486#*#Busy#*#Here" << false;
        QTest::newRow("no separator") << "sip:201@pbx" << -1 << "sip:201@pbx" << false;
        QTest::newRow("empty text") << "" << -1 << "" << false;
        // This column holds the raw XML, so the escapes show; the > is left as it is.
        QTest::newRow("< and & are escaped") << "<a> & b" << -1 << "&lt;a> &amp; b" << false;
    }

    // What an XML reader takes out of the record is the text that went in.
    void recordReadsBackUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The text already contains entities, so their ampersands have to be escaped once more, or
        // the reader would turn them into angle brackets.
        QTest::newRow("entity text") << "486#*#Busy &lt;here&gt;" << "Busy &lt;here&gt;";
        QTest::newRow("markup") << "<b>x</b> & y" << "<b>x</b> & y";
        QTest::newRow("escaped ampersand") << "200#*#a &amp; b" << "a &amp; b";
        QTest::newRow("character reference") << "&#60;" << "&#60;";
    }

    void recordReadsBackUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QString record = RemoteSignalChannel::buildRecord(7, 2, text);
        const Event event = parse(ChannelClient::decipher(RemoteSignalChannel::encodeRecord(record, Key)));
        QVERIFY2(event.valid, qPrintable(record));
        QCOMPARE(event.message, message);
    }

    void record()
    {
        QFETCH(QString, text);
        QFETCH(int, sipCode);
        QFETCH(QString, message);
        QFETCH(bool, wellFormed);
        // Starts as the opposite of the expected value, so the comparison fails if buildRecord
        // never writes to it.
        bool formed = !wellFormed;
        const QString record = RemoteSignalChannel::buildRecord(666, 3, text, &formed);
        QCOMPARE(formed, wellFormed);
        // Compares the record to the last character: the spaces after the XML declaration, single
        // line feeds inside, and CR LF only at the end.
        QCOMPARE(record, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>     <ORXEventSignal>\n"
                                        "<EventType>666</EventType>\n<OrxLine>3</OrxLine>\n<SipCode>")
                     + QString::number(sipCode) + QStringLiteral("</SipCode>\n<SipMessage>") + message
                     + QStringLiteral("</SipMessage>\n</ORXEventSignal>\r\n"));
    }

    // Padding: whole blocks only, 0 to 7 zero bytes, nothing for a record
    // that fills its last block.
    void padding()
    {
        bool sawExact = false;
        bool sawPadded = false;
        // Sixteen lengths in a row meet each remainder modulo 8 twice, whatever the length of the
        // fixed part of the record.
        for (int n = 0; n < 16; ++n) {
            const QString record = RemoteSignalChannel::buildRecord(1, 0, QString(n, QLatin1Char('x')));
            const QByteArray wire = RemoteSignalChannel::encodeRecord(record, Key);
            const QByteArray plain = ChannelClient::decipher(wire);
            const int length = record.toLatin1().size();
            // Rounds up to a multiple of 8: a length of 17 gives 24 / 8 * 8 = 24, while 16 gives
            // 23 / 8 * 8 = 16 and so no padding.
            const int padded = (length + 7) / 8 * 8;
            QCOMPARE(plain.size(), padded);
            QCOMPARE(plain.left(length), record.toLatin1());
            QCOMPARE(plain.mid(length), QByteArray(padded - length, '\0'));
            (padded == length ? sawExact : sawPadded) = true;
        }
        QVERIFY(sawExact && sawPadded);
    }

    void latin1OnTheWire()
    {
        const QString record = RemoteSignalChannel::buildRecord(1, 0, QStringLiteral("Nicolò"));
        const QByteArray plain = ChannelClient::decipher(RemoteSignalChannel::encodeRecord(record, Key));
        // The ò must be the single byte F2; in UTF-8 it would take two bytes.
        QVERIFY(plain.contains("<SipMessage>Nicol\xf2</SipMessage>"));
    }

    void openAndClose()
    {
        RemoteSignalChannel channel(nullptr, Key);
        // The negative results tell which call did not fit the state: port() gives -506 and
        // close() -505 while the channel is closed, open() -504 while it is already open. The
        // refused second open() leaves the channel open, as the close() after it still returns 0.
        QCOMPARE(channel.port(), -506);
        QCOMPARE(channel.close(), -505);
        QCOMPARE(channel.open(), 0);
        QVERIFY(channel.port() > 0);
        QCOMPARE(channel.open(), -504);
        QCOMPARE(channel.close(), 0);
        QCOMPARE(channel.port(), -506);
        QCOMPARE(channel.close(), -505);
    }

    void clientReceivesRecords()
    {
        RemoteSignalChannel channel(nullptr, Key);
        QCOMPARE(channel.open(), 0);
        ChannelClient client(channel.port());
        QVERIFY(client.connected());
        QTRY_VERIFY(channel.hasClient());

        // All three go out before the first is read, so they may arrive in one piece; nextLine()
        // separates them by their line ends.
        channel.sendRemoteSignal(666, 2, QStringLiteral("486#*#Busy Here"));
        channel.sendRemoteSignal(0, 1, QStringLiteral("\"Mario\" <sip:201@pbx>"));
        channel.sendRemoteSignal(4, 1, QStringLiteral("R&D"));

        const Event first = parse(ChannelClient::decipher(client.nextLine()));
        QVERIFY(first.valid);
        QCOMPARE(first.type, 666);
        QCOMPARE(first.line, 2);
        QCOMPARE(first.sipCode, 486);
        QCOMPARE(first.message, QStringLiteral("Busy Here"));

        const Event second = parse(ChannelClient::decipher(client.nextLine()));
        QVERIFY(second.valid);
        QCOMPARE(second.type, 0);
        QCOMPARE(second.sipCode, -1);
        QCOMPARE(second.message, QStringLiteral("\"Mario\" <sip:201@pbx>"));

        // An ampersand goes out escaped, and an XML reader gets it back.
        const QByteArray third = ChannelClient::decipher(client.nextLine());
        // Looks at the text before XML parsing, since parse() would hide whether the ampersand was
        // escaped.
        QVERIFY(third.contains("<EventType>4</EventType>\n<OrxLine>1</OrxLine>\n<SipCode>-1</SipCode>\n"
                               "<SipMessage>R&amp;D</SipMessage>\n</ORXEventSignal>\r\n"));
        QCOMPARE(parse(third).message, QStringLiteral("R&D"));
    }

    void newestClientTakesOver()
    {
        RemoteSignalChannel channel(nullptr, Key);
        QCOMPARE(channel.open(), 0);
        ChannelClient older(channel.port());
        QVERIFY(older.connected());
        QTRY_VERIFY(channel.hasClient());
        channel.sendRemoteSignal(7, 0, QStringLiteral("200#*#OK"));
        // Shows that the older client was really being served before the newer one connects.
        QCOMPARE(parse(ChannelClient::decipher(older.nextLine())).type, 7);

        ChannelClient newer(channel.port());
        // hasClient() is already true because of the older client and cannot show the takeover. So
        // the wait below sends a record on each try until one turns up at the newer socket, which
        // can leave several records of type 8 behind.
        QVERIFY(newer.connected());
        // The newer connection is taken once the server has seen it.
        QTRY_VERIFY((channel.sendRemoteSignal(8, 0, QStringLiteral("200#*#OK")),
                                  newer.socket().bytesAvailable() > 0 || newer.socket().waitForReadyRead(20)));
        QCOMPARE(parse(ChannelClient::decipher(newer.nextLine())).type, 8);
        // Records sent while waiting for the takeover may have reached either
        // client; after it the older one gets nothing more.
        drain(newer.socket());
        drain(older.socket());
        channel.sendRemoteSignal(9, 0, QStringLiteral("200#*#OK"));
        // A record of type 8 left over from the wait would be read here instead of the 9, hence
        // the draining above.
        QCOMPARE(parse(ChannelClient::decipher(newer.nextLine())).type, 9);
        // Nothing is expected, so this wait runs its full length and is kept short.
        QVERIFY(older.nextLine(200).isEmpty());
        QCOMPARE(older.socket().state(), QAbstractSocket::ConnectedState);

        // The older one leaving does not disturb the newer one.
        older.socket().disconnectFromHost();
        // A fixed wait, as there is no change to poll for: hasClient() stays true through the
        // newer client.
        QTest::qWait(50);
        channel.sendRemoteSignal(10, 0, QStringLiteral("200#*#OK"));
        QCOMPARE(parse(ChannelClient::decipher(newer.nextLine())).type, 10);
        QVERIFY(channel.hasClient());

        // The newest leaving: records are dropped until the next client.
        newer.socket().disconnectFromHost();
        QTRY_VERIFY(!channel.hasClient());
        channel.sendRemoteSignal(11, 0, QStringLiteral("200#*#OK"));
    }

    void noClientOnlyLogs()
    {
        // Locals are destroyed in reverse order, and this order matters: the channel goes before
        // the logger it writes to, the logger before its writer, and the folder last.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ExternalLogger writer;
        writer.setPollInterval(5);
        writer.setFileName(dir.filePath(QStringLiteral("orxlog.txt")));
        InternalLogger core;
        core.setModuleName(QStringLiteral("CORE"));
        core.setDebugLevel(10000);
        core.addExternalLogger(&writer);

        RemoteSignalChannel channel(&core, Key);
        QCOMPARE(channel.open(), 0);
        channel.sendRemoteSignal(3, 1, QStringLiteral("hello"));
        writer.eraseLogFiles(false);

        // The writer puts a number between the base name and the extension it was given.
        QFile f(dir.filePath(QStringLiteral("orxlog-1.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString log = QString::fromLatin1(f.readAll());
        QVERIFY(log.contains(QLatin1String("[CORE] [INFO] Opened Remote signaling server")));
        QVERIFY(log.contains(QLatin1String(
            "[CORE] [WARNING] The message to be sent via remote signal socket was malformed, sending as is: hello")));
        // The logged size is that of the encoded line, CR LF included. The same text and key give
        // the same line, so encoding the record again yields the number to look for.
        const QByteArray wire = RemoteSignalChannel::encodeRecord(
            RemoteSignalChannel::buildRecord(3, 1, QStringLiteral("hello")), Key);
        const QString expected = QStringLiteral("[CORE]  The message (%1 bytes) to be sent via remote signal socket is: ")
                                     .arg(wire.size());
        QVERIFY2(log.contains(expected), qPrintable(log));
    }

    // Events raised in another thread reach the socket through the
    // channel's own thread.
    void sendFromAnotherThread()
    {
        RemoteSignalChannel channel(nullptr, Key);
        QCOMPARE(channel.open(), 0);
        ChannelClient client(channel.port());
        QVERIFY(client.connected());
        QTRY_VERIFY(channel.hasClient());
        QScopedPointer<QThread> worker(QThread::create([&channel] {
            for (int i = 0; i < 20; ++i)
                channel.sendRemoteSignal(15, i, QStringLiteral("201#*#sip:201@10.0.0.5"));
        }));
        worker->start();
        // This blocks the channel's own thread, so no events are handled meanwhile. The worker can
        // finish in time only if sendRemoteSignal returns without waiting for that thread. The
        // wait also keeps the channel, captured by reference, alive until the worker is done.
        QVERIFY(worker->wait(TestWaits::kEventMs));
        for (int i = 0; i < 20; ++i) {
            const Event e = parse(ChannelClient::decipher(client.nextLine()));
            QVERIFY(e.valid);
            // The line number doubles as a sequence number, so this checks that no record is lost
            // or overtaken.
            QCOMPARE(e.line, i);
            QCOMPARE(e.sipCode, 201);
        }
    }

    void closeDropsClients()
    {
        RemoteSignalChannel channel(nullptr, Key);
        QCOMPARE(channel.open(), 0);
        ChannelClient client(channel.port());
        QVERIFY(client.connected());
        QTRY_VERIFY(channel.hasClient());
        QCOMPARE(channel.close(), 0);
        QVERIFY(!channel.hasClient());
        // The channel forgets its client at once, but the client's socket learns of the closing
        // only through the event loop.
        QTRY_COMPARE(client.socket().state(), QAbstractSocket::UnconnectedState);
        // Sending on a closed channel must do no harm, and the channel must open again afterwards.
        channel.sendRemoteSignal(1, 0, QStringLiteral("x"));
        QCOMPARE(channel.open(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRemoteSignalChannel)
#include "tst_remotesignalchannel.moc"
