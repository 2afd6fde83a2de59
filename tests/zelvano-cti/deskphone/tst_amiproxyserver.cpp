// The AMI-style call-request server with a plain TCP client on loopback:
// greeting, LOGIN, ORIGINATE with its reply and events, one client at a
// time, and the message reader's framing and field rules.
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "devices/amiproxyserver.h"

namespace {

// Sent by the server as soon as a client connects. Tests take it off first, or it would stand in
// front of the reply they compare.
const QByteArray kGreeting = "Asterisk Call Manager/1.1\r\n\r\n";
// The user and secret are those init() gives the server. ActionID 17 has to come back in kLoginOk.
const QByteArray kLogin = "Action: Login\r\nUsername: dialer\r\nSecret: s3cret\r\nActionID: 17\r\n\r\n";
// Two messages: the reply proper, then an event that the server adds unasked after a successful
// login.
const QByteArray kLoginOk = "Response: Success\r\nActionID: 17\r\nMessage: Authentication accepted\r\n\r\n"
                            "Event: FullyBooted\r\nPrivilege: system,all\r\nStatus: Fully Booted\r\n\r\n";
// The channel names extension 201, the local user set in init(), which is what makes the request
// acceptable. Exten is the number to dial. The action id is spelled ActionId here but comes back
// as ActionID.
const QByteArray kOriginate = "Action: Originate\r\nChannel: Local/201@from-internal\r\nExten: 5551234\r\n"
                              "Context: from-internal\r\nActionId: a-9\r\nCallerid: Front Desk <201>\r\n\r\n";

// A client of the server, read without blocking the thread the server
// runs in.
class AmiClient
{
public:
    explicit AmiClient(quint16 port)
    {
        // The connection is only begun here. Connecting readyRead afterwards loses nothing, since
        // the signal is delivered once the event loop runs.
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { m_received += m_socket.readAll(); });
    }

    bool waitConnected()
    {
        // qWaitFor() keeps the event loop running while it polls, so the server in this same
        // thread can accept and answer. The blocking waitFor calls of QTcpSocket would keep it
        // from doing so.
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                               TestWaits::kEventMs);
    }
    void send(const QByteArray &bytes)
    {
        // The flush hands the bytes to the system at once, without waiting for the event loop, so
        // that half a message really goes out ahead of its rest.
        m_socket.write(bytes);
        m_socket.flush();
    }
    // Waits until at least n bytes arrived; returns and removes them all.
    QByteArray take(int n, int timeoutMs = TestWaits::kEventMs)
    {
        (void)QTest::qWaitFor([&] { return m_received.size() >= n; }, timeoutMs);
        // A timeout is not reported here. Whatever arrived is returned, possibly more than n
        // bytes, and the caller's comparison fails with the real text in view.
        const QByteArray out = m_received;
        m_received.clear();
        return out;
    }
    // Tests the end of what has arrived, not whether the tail occurs in it. Unexpected bytes that
    // come in together with the reply therefore make it wait out the time and return them too, and
    // the comparison fails.
    QByteArray takeUntil(const QByteArray &tail, int timeoutMs = TestWaits::kEventMs)
    {
        (void)QTest::qWaitFor([&] { return m_received.endsWith(tail); }, timeoutMs);
        const QByteArray out = m_received;
        m_received.clear();
        return out;
    }
    // Lets the server work for a moment and returns whatever arrived.
    QByteArray quiet(int ms = 150)
    {
        // Takes the full time whatever happens: that nothing is sent can only be shown by waiting.
        // The event loop runs meanwhile, so the server does read what it was sent.
        QTest::qWait(ms);
        const QByteArray out = m_received;
        m_received.clear();
        return out;
    }
    bool waitClosed(int timeoutMs = TestWaits::kEventMs)
    {
        return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    // Bytes received since the last call that took them. Each of those calls empties it, so one
    // reply cannot leak into the next comparison.
    QByteArray m_received;
};

// The events after a reply, split at their empty lines.
QList<QByteArray> events(const QByteArray &text)
{
    // Each part comes without its closing empty line, so its last line has no line end.
    // "A\r\n\r\nB\r\n\r\n" gives A and B; a tail with no empty line behind it is dropped.
    QList<QByteArray> out;
    int from = 0;
    for (;;) {
        const int end = text.indexOf("\r\n\r\n", from);
        if (end < 0)
            break;
        out << text.mid(from, end - from);
        from = end + 4;
    }
    return out;
}

// Returns the value of the first line that starts with the key, a colon and a blank. Splitting at
// '\n' leaves a '\r' at the end, which trimmed() removes. A missing key gives "<absent>", so it
// cannot pass for a field that is there but empty.
QByteArray field(const QByteArray &event, const QByteArray &key)
{
    for (const QByteArray &line : event.split('\n')) {
        if (line.startsWith(key + ": "))
            return line.mid(key.size() + 2).trimmed();
    }
    return "<absent>";
}

} // namespace

// Qt Test runs init() before and cleanup() after every test function and every data row, so each
// starts with a fresh server, nobody logged in and an empty call spy. The clients are local
// variables of the tests and are gone before cleanup() deletes the server. Server and clients
// share one thread, which is why waiting goes through AmiClient and its running event loop.
class TestAmiProxyServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void greeting();
    void login_data();
    void login();
    void emptyConfiguredCredentialsRefuseLogin();
    void failedLoginSilencesClient();
    void originateEventsInOrder();
    void originateRefused_data();
    void originateRefused();
    void originateWithoutActionId();
    void fieldsInAnyOrderAndCase();
    void actionLineNeedsBlank();
    void framing();
    void malformedMessageIgnored();
    void oversizedMessageDropsClient();
    void secondClientReplacesFirst();
    void newClientStartsWithEmptyBuffer();
    void stopWithoutClient();
    void portTaken();
    void readField_data();
    void readField();

private:
    AmiProxyServer *m_server = nullptr;
    // Records the call requests of m_server, so it lives no longer than the server does.
    QSignalSpy *m_calls = nullptr;
};

void TestAmiProxyServer::init()
{
    // Port 0 lets the system choose a free port, which the clients then ask for with serverPort().
    // No fixed port has to be free on the test machine.
    m_server = new AmiProxyServer(QStringLiteral("dialer"), QStringLiteral("s3cret"), 0);
    // The only extension for which this server accepts an Originate. originateRefused() tries
    // others, among them a prefix of it.
    m_server->setLocalUser(QStringLiteral("201"));
    m_server->startServer();
    QVERIFY(m_server->serverPort() != 0);
    m_calls = new QSignalSpy(m_server, &AmiProxyServer::sigNewCallRequested);
}

void TestAmiProxyServer::cleanup()
{
    // The spy goes first, as it watches the server. Resetting both pointers matters when the next
    // init() stops at its check before making a spy: deleting a null pointer does nothing,
    // deleting an old one twice would crash.
    delete m_calls;
    m_calls = nullptr;
    delete m_server;
    m_server = nullptr;
}

void TestAmiProxyServer::greeting()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    QCOMPARE(client.take(kGreeting.size()), kGreeting);
    // After the greeting the server has to wait for the client, so nothing more may arrive.
    QCOMPARE(client.quiet(), QByteArray());
}

void TestAmiProxyServer::login_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("right, with action id") << kLogin << kLoginOk;
    // Without an action id the reply leaves the whole ActionID line out. The reply to an Originate
    // differs: it keeps the line with an empty value, as originateWithoutActionId() shows.
    QTest::newRow("right, without action id")
        << QByteArray("Action: Login\r\nUsername: dialer\r\nSecret: s3cret\r\n\r\n")
        << QByteArray("Response: Success\r\nMessage: Authentication accepted\r\n\r\n"
                      "Event: FullyBooted\r\nPrivilege: system,all\r\nStatus: Fully Booted\r\n\r\n");
    // Only the case of one letter is wrong, so the secret is compared exactly, while field names
    // may be in any case.
    QTest::newRow("wrong secret")
        << QByteArray("Action: Login\r\nUsername: dialer\r\nSecret: S3cret\r\nActionID: 4\r\n\r\n")
        << QByteArray("Response: Error\r\nActionID: 4\r\nMessage: Authentication failed\r\n\r\n");
    QTest::newRow("wrong user, no action id")
        << QByteArray("Action: Login\r\nUsername: dialer2\r\nSecret: s3cret\r\n\r\n")
        << QByteArray("Response: Error\r\nMessage: Authentication failed\r\n\r\n");
    // A field that is not there counts as a wrong one, and gets the same answer.
    QTest::newRow("secret missing")
        << QByteArray("Action: Login\r\nUsername: dialer\r\n\r\n")
        << QByteArray("Response: Error\r\nMessage: Authentication failed\r\n\r\n");
}

void TestAmiProxyServer::login()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    QCOMPARE(client.take(kGreeting.size()), kGreeting);
    client.send(request);
    QCOMPARE(client.takeUntil(reply), reply);
}

void TestAmiProxyServer::emptyConfiguredCredentialsRefuseLogin()
{
    // A server of its own, as the one from init() has credentials. The client sends an empty user
    // and secret, which equal the configured ones, and must still be refused: a server without
    // credentials lets nobody in.
    AmiProxyServer server(QString(), QString(), 0);
    server.startServer();
    AmiClient client(server.serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    client.send("Action: Login\r\nUsername: \r\nSecret: \r\n\r\n");
    const QByteArray refused = "Response: Error\r\nMessage: Authentication failed\r\n\r\n";
    QCOMPARE(client.takeUntil(refused), refused);
}

void TestAmiProxyServer::failedLoginSilencesClient()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    // The right login in the same write as the wrong one is not answered
    // either.
    client.send("Action: Login\r\nUsername: dialer\r\nSecret: nope\r\n\r\n" + kLogin);
    const QByteArray refused = "Response: Error\r\nMessage: Authentication failed\r\n\r\n";
    // Exactly one refusal. An answer to the second login may come a moment later, and would then
    // turn up in the quiet() check below.
    QCOMPARE(client.takeUntil(refused), refused);
    client.send(kLogin);
    client.send(kOriginate);
    // Covers the login from the first write as well as the two messages just sent. After one
    // failure even right credentials no longer help on this connection.
    QCOMPARE(client.quiet(), QByteArray());
    QCOMPARE(m_calls->size(), 0);
}

void TestAmiProxyServer::originateEventsInOrder()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    client.send(kLogin);
    QCOMPARE(client.takeUntil(kLoginOk), kLoginOk);

    // Lower bound for the time in the first call id, so it has to be read before the request goes
    // out.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    client.send(kOriginate);
    // Dialstring is the last line of the last event, so this waits for the whole sequence.
    const QByteArray text = client.takeUntil("Dialstring: 5551234\r\n\r\n");
    QCOMPARE(m_calls->size(), 1);
    // The signal gives the local extension first and the number to dial second.
    QCOMPARE(m_calls->at(0).at(0).toString(), QStringLiteral("201"));
    QCOMPARE(m_calls->at(0).at(1).toString(), QStringLiteral("5551234"));

    const QList<QByteArray> parts = events(text);
    // One reply and nine events.
    QCOMPARE(parts.size(), 10);
    QCOMPARE(parts.at(0), QByteArray("Response: Success\r\nActionID: a-9\r\nMessage: Originate successfully queued"));
    // The order is part of what is tested. Part 0 is the reply, so event i is found in part i + 1.
    const QList<QByteArray> names = {"Newchannel", "Newchannel", "NewCallerid", "Newstate", "Newstate",
                                     "Newstate", "Newstate", "OriginateResponse", "Dial"};
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(field(parts.at(i + 1), "Event"), names.at(i));
        QCOMPARE(field(parts.at(i + 1), "Privilege"), QByteArray("call,all"));
    }

    // The call has two legs with an id each: the Local channel's comes from the first event, the
    // SIP channel's from the first Newstate.
    const QByteArray id1 = field(parts.at(1), "Uniqueid");
    const QByteArray id2 = field(parts.at(4), "Uniqueid");
    QVERIFY(id1.endsWith(".00"));
    // An id is a time in milliseconds followed by ".00". Without those 3 characters
    // 1700000000000.00 becomes the number 1700000000000. The second leg has that number plus 1,
    // and the dialled one further down plus 100.
    QVERIFY(id1.chopped(3).toLongLong() >= before);
    QCOMPARE(id2.chopped(3).toLongLong(), id1.chopped(3).toLongLong() + 1);

    // The caller fields are still empty at this stage. Context is the server's own from_local and
    // not the from-internal of the request, and Exten is the local extension, not the number
    // dialled.
    QCOMPARE(parts.at(1), "Event: Newchannel\r\nPrivilege: call,all\r\nChannel: Local/201@from-internal\r\nState: 0\r\n"
                          "ChannelStateDesc: Down\r\nCallerIDNum: \r\nCallerIDName: \r\nAccountCode: \r\nExten: 201\r\n"
                          "Context: from_local\r\nUniqueid: " + id1);
    // Here "Front Desk <201>" from the request appears cut into name and number. The expected text
    // has no final line end, because events() removes it.
    QCOMPARE(parts.at(3), "Event: NewCallerid\r\nPrivilege: call,all\r\nChannel: Local/201@from-internal\r\n"
                          "CallerIDNum: 201\r\nCallerIDName: Front Desk\r\nUniqueid: " + id1
                              + "\r\nCID-CallingPres: 0 (Presentation Allowed, Not Screened");
    // The same channel text with SIP in place of Local, carrying the second id. The connected line
    // repeats the caller's own number and name.
    QCOMPARE(parts.at(4), "Event: Newstate\r\nPrivilege: call,all\r\nChannel: SIP/201@from-internal\r\nChannelState: 5\r\n"
                          "ChannelStateDesc: Ringing\r\nCallerIDNum: 201\r\nCallerIDName: Front Desk\r\n"
                          "ConnectedLineNum: 201\r\nConnectedLineName: Front Desk\r\nUniqueid: " + id2);
    QCOMPARE(field(parts.at(5), "Channel"), QByteArray("Local/201@from-internal"));
    QCOMPARE(field(parts.at(6), "ChannelStateDesc"), QByteArray("Up"));
    QCOMPARE(field(parts.at(6), "Channel"), QByteArray("SIP/201@from-internal"));
    QCOMPARE(field(parts.at(7), "Uniqueid"), id1);
    // Goes back to the first id and repeats the action id, by which a client can match the event
    // to its request.
    QCOMPARE(parts.at(8), "Event: OriginateResponse\r\nPrivilege: call,all\r\nActionID: a-9\r\nResponse: Success\r\n"
                          "Channel: Local/201@from-internal\r\nContext: from_local\r\nExten: 201\r\nReason: 4\r\n"
                          "Uniqueid: " + id1 + "\r\nCallerIDNum: 201\r\nCallerIDName: Front Desk");
    // Only this event names the dialled number, once as a SIP destination and once bare.
    const QByteArray dial = parts.at(9);
    QCOMPARE(field(dial, "SubEvent"), QByteArray("Begin"));
    QCOMPARE(field(dial, "Destination"), QByteArray("SIP/5551234"));
    QCOMPARE(field(dial, "Uniqueid"), id1);
    QCOMPARE(field(dial, "DestUniqueID").chopped(3).toLongLong(), id1.chopped(3).toLongLong() + 100);
    QCOMPARE(field(dial, "Dialstring"), QByteArray("5551234"));
}

void TestAmiProxyServer::originateRefused_data()
{
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<QByteArray>("channel");

    // The channel is the right one, so the missing login is the sole reason for this refusal.
    QTest::newRow("not logged in") << false << QByteArray("Local/201@from-internal");
    QTest::newRow("another extension") << true << QByteArray("Local/202@from-internal");
    // 201 starts with 20, so a comparison that only looked at the beginning would let this one
    // through.
    QTest::newRow("prefix of the own extension") << true << QByteArray("Local/20@from-internal");
}

void TestAmiProxyServer::originateRefused()
{
    QFETCH(bool, logIn);
    QFETCH(QByteArray, channel);
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    if (logIn) {
        client.send(kLogin);
        QCOMPARE(client.takeUntil(kLoginOk), kLoginOk);
    }
    client.send("Action: Originate\r\nChannel: " + channel + "\r\nExten: 1\r\nActionId: x\r\n\r\n");
    const QByteArray failed = "Response: Error\r\nActionID: x\r\nMessage: Originate failed\r\n\r\n";
    QCOMPARE(client.takeUntil(failed), failed);
    // A refusal is the reply alone: none of the call events follow, and no call is requested.
    QCOMPARE(client.quiet(), QByteArray());
    QCOMPARE(m_calls->size(), 0);
}

void TestAmiProxyServer::originateWithoutActionId()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    client.send(kLogin);
    client.takeUntil(kLoginOk);
    // The channel has no "@" part either, and is accepted all the same.
    client.send("Action: Originate\r\nChannel: Local/201\r\nExten: 300\r\n\r\n");
    const QByteArray text = client.takeUntil("Dialstring: 300\r\n\r\n");
    // The ActionID line stays in the reply with nothing behind its blank.
    QVERIFY(text.startsWith("Response: Success\r\nActionID: \r\nMessage: Originate successfully queued\r\n\r\n"));
    QCOMPARE(m_calls->size(), 1);
}

void TestAmiProxyServer::fieldsInAnyOrderAndCase()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    // The action line in lower case, fields in any order and case, the
    // secret on the last line, blanks around values.
    client.send("action: login\r\nACTIONID: 5\r\nusername:dialer \r\nSECRET:   s3cret\r\n\r\n");
    const QByteArray ok = "Response: Success\r\nActionID: 5\r\nMessage: Authentication accepted\r\n\r\n"
                          "Event: FullyBooted\r\nPrivilege: system,all\r\nStatus: Fully Booted\r\n\r\n";
    // The action id is echoed under the server's own spelling of the key. "username:dialer " shows
    // that the blank behind the colon may be missing and that one at the end is dropped.
    QCOMPARE(client.takeUntil(ok), ok);
    // A field name inside another line's value does not count.
    client.send("ACTION: ORIGINATE\r\nCallerid: Exten: 999\r\nexten: 42\r\nCHANNEL: Local/201@ctx\r\n\r\n");
    client.takeUntil("Dialstring: 42\r\n\r\n");
    QCOMPARE(m_calls->size(), 1);
    // 999 would mean that the text inside the Callerid line, which stands before the real field,
    // had been taken for it.
    QCOMPARE(m_calls->at(0).at(1).toString(), QStringLiteral("42"));
}

// The action line is stricter than the others: without the blank behind its colon the message is
// not recognised as a login and gets no answer at all, not even a refusal, although its
// credentials are right.
void TestAmiProxyServer::actionLineNeedsBlank()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    client.send("Action:Login\r\nUsername: dialer\r\nSecret: s3cret\r\n\r\n");
    QCOMPARE(client.quiet(), QByteArray());
}

void TestAmiProxyServer::framing()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());

    // Half a message: no reply until its empty line arrives.
    client.send(kLogin.left(20));
    // The first 20 bytes end within "Username", so the cut falls inside a field name and not
    // between lines. The server has to keep them and join the rest on.
    QCOMPARE(client.quiet(), QByteArray());
    client.send(kLogin.mid(20));
    QCOMPARE(client.takeUntil(kLoginOk), kLoginOk);

    // Two messages in one write are handled in order.
    client.send("Action: Originate\r\nChannel: Local/202\r\nActionId: 1\r\n\r\n"
                "Action: Originate\r\nChannel: Local/203\r\nActionId: 2\r\n\r\n");
    // Both are refused because of their extensions, which keeps each answer to one short message.
    // The action ids 1 and 2 show which answer belongs to which request.
    const QByteArray both = "Response: Error\r\nActionID: 1\r\nMessage: Originate failed\r\n\r\n"
                            "Response: Error\r\nActionID: 2\r\nMessage: Originate failed\r\n\r\n";
    QCOMPARE(client.takeUntil(both), both);
}

void TestAmiProxyServer::malformedMessageIgnored()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    // Four messages in one write: an empty one, one of bytes that are no text, an action the
    // server does not answer, and one with no action line. The hex escape \x02 ends before the
    // "g"; a following letter from a to f would be read as part of it.
    client.send("\r\n\r\n\x01\x02garbage\xff\xfe\r\n\r\nAction: Ping\r\n\r\nUsername: dialer\r\n\r\n");
    QCOMPARE(client.quiet(), QByteArray());
    // The client is still served.
    client.send(kLogin);
    QCOMPARE(client.takeUntil(kLoginOk), kLoginOk);
}

void TestAmiProxyServer::oversizedMessageDropsClient()
{
    AmiClient client(m_server->serverPort());
    QVERIFY(client.waitConnected());
    client.take(kGreeting.size());
    // The limit is exceeded with no empty line in sight, so the server must drop the client while
    // the message is still incomplete and not go on collecting.
    client.send("Action: Login\r\nUsername: " + QByteArray(AmiProxyServer::MaxMessageBytes + 10, 'a'));
    QVERIFY(client.waitClosed());

    // A new client is served as usual.
    AmiClient next(m_server->serverPort());
    QVERIFY(next.waitConnected());
    QCOMPARE(next.take(kGreeting.size()), kGreeting);
    next.send(kLogin);
    QCOMPARE(next.takeUntil(kLoginOk), kLoginOk);
}

void TestAmiProxyServer::secondClientReplacesFirst()
{
    AmiClient first(m_server->serverPort());
    QVERIFY(first.waitConnected());
    first.take(kGreeting.size());
    first.send(kLogin);
    first.takeUntil(kLoginOk);

    AmiClient second(m_server->serverPort());
    QVERIFY(second.waitConnected());
    QCOMPARE(second.take(kGreeting.size()), kGreeting);
    // The newcomer wins: the client already logged in is disconnected, not the one just arriving.
    QVERIFY(first.waitClosed());

    // The second client starts logged out, and the first one's closing has
    // not deafened it.
    second.send(kOriginate);
    const QByteArray failed = "Response: Error\r\nActionID: a-9\r\nMessage: Originate failed\r\n\r\n";
    // The first client's login must not carry over, or this request would start a call.
    QCOMPARE(second.takeUntil(failed), failed);
    second.send(kLogin);
    QCOMPARE(second.takeUntil(kLoginOk), kLoginOk);
    second.send(kOriginate);
    second.takeUntil("Dialstring: 5551234\r\n\r\n");
    // Only the request sent after the second client's own login counts.
    QCOMPARE(m_calls->size(), 1);
}

void TestAmiProxyServer::newClientStartsWithEmptyBuffer()
{
    AmiClient first(m_server->serverPort());
    QVERIFY(first.waitConnected());
    first.take(kGreeting.size());
    first.send("Action: Originate\r\nChannel: Local/201\r\n");
    // Gives the server time to read the half message. Without it the second client could connect
    // before there was anything in the buffer, and the test would prove nothing.
    first.quiet();

    AmiClient second(m_server->serverPort());
    QVERIFY(second.waitConnected());
    second.take(kGreeting.size());
    // Had the first client's half message stayed, this login would read as
    // its end.
    second.send(kLogin);
    QCOMPARE(second.takeUntil(kLoginOk), kLoginOk);
}

// Stopping has to work with nobody connected. cleanup() deletes the server afterwards, so
// destroying one that is already stopped is exercised as well.
void TestAmiProxyServer::stopWithoutClient()
{
    m_server->stopServer();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
    QVERIFY(!probe.waitForConnected(1000));
}

void TestAmiProxyServer::portTaken()
{
    // Asks for the port that the server from init() is holding. The credentials play no part, as
    // it never gets to serve a client.
    AmiProxyServer second(QStringLiteral("a"), QStringLiteral("b"), m_server->serverPort());
    QSignalSpy error(&second, &AmiProxyServer::sigServerListeningError);
    second.startServer();
    // Compared without running the event loop, so the error has to be signalled from within
    // startServer(). The spy is therefore set up before that call.
    QCOMPARE(error.size(), 1);
}

void TestAmiProxyServer::readField_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("middle line") << "Action: Login\r\nUsername: bob\r\nSecret: x" << "Username" << "bob";
    // The value ends with the message, not with a line end. Its inner blank stays and the last one
    // is trimmed.
    QTest::newRow("last line") << "Action: Login\r\nUsername: bob\r\nSecret: x y " << "Secret" << "x y";
    QTest::newRow("any case") << "Action: Login\r\nuSeRnAmE: bob" << "Username" << "bob";
    QTest::newRow("no blank") << "Action: Login\r\nUsername:bob" << "Username" << "bob";
    // The key has to stand at the start of a line, so a name typed into a caller id cannot pass
    // for a field.
    QTest::newRow("inside a value") << "Action: Login\r\nCallerid: Username: eve" << "Username" << "";
    // The colon has to follow the key directly, otherwise Username would match Usernames.
    QTest::newRow("longer key") << "Action: Login\r\nUsernames: eve" << "Username" << "";
    // A missing field reads as empty text, so callers cannot tell it from one that is present
    // without a value.
    QTest::newRow("absent") << "Action: Login" << "Secret" << "";
    // With a repeated key the first line decides, and a later one cannot replace its value.
    QTest::newRow("first of two") << "A: 1\r\nKey: one\r\nKey: two" << "Key" << "one";
    QTest::newRow("bare line feeds") << "A: 1\nKey: v\nB: 2" << "Key" << "v";
}

void TestAmiProxyServer::readField()
{
    QFETCH(QString, message);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(AmiProxyServer::readField(message, key), value);
}

// Runs the tests under a QCoreApplication, which supplies the event loop the sockets need without
// requiring a display.
QTEST_GUILESS_MAIN(TestAmiProxyServer)
#include "tst_amiproxyserver.moc"
