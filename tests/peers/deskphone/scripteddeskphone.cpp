/*
 * Plays a desk phone on both sides of HTTP. As a server it collects bytes per socket, cuts them
 * into requests, records each one and answers according to the switches the test has set. A
 * settings request stores the action URLs, and callBack() later turns them into the GET requests
 * the phone sends as a client, so the settings have to arrive before any event can be reported.
 * start() comes first, because the address it stores is also the source of those calls and the one
 * setDropped() cuts off. Everything runs in one thread, and the waits keep the event loop turning.
 */
#include "scripteddeskphone.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

ScriptedDeskPhone::ScriptedDeskPhone(QObject *parent) : QTcpServer(parent) {}

ScriptedDeskPhone::~ScriptedDeskPhone()
{
    // The packet filter's table belongs to the kernel and would outlive this object, leaving the
    // address dead for later tests in the same namespace.
    if (m_dropped)
        setDropped(false);
}

namespace {

const QByteArray kRealm = "snom";
// One nonce for the whole run: authorised() compares with this constant and keeps no list of the
// challenges given out.
const QByteArray kNonce = "5e1f0c2a9d";

QByteArray md5Hex(const QByteArray &text)
{
    // Digest authentication hashes the hexadecimal text of other hashes, in lower case, which is
    // what toHex() gives.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

// The fields of an Authorization: Digest header, by name.
QHash<QByteArray, QByteArray> digestFields(const QByteArray &header)
{
    // Takes the header without its leading "Digest ". A value is either quoted, and may then
    // contain commas, or bare, and ends at a comma or space: uri="/a,b", nc=00000001 gives uri as
    // /a,b and nc as 00000001. Names are stored in lower case.
    QHash<QByteArray, QByteArray> fields;
    static const QRegularExpression field(QStringLiteral("([A-Za-z]+)=(?:\"([^\"]*)\"|([^,\\s]*))"));
    auto it = field.globalMatch(QString::fromLatin1(header));
    while (it.hasNext()) {
        const auto m = it.next();
        fields.insert(m.captured(1).toLatin1().toLower(),
                      (m.capturedLength(2) > 0 ? m.captured(2) : m.captured(3)).toLatin1());
    }
    return fields;
}

bool runNft(const QStringList &arguments)
{
    // Blocks until the program ends. A program that cannot start or crashes gives a negative
    // result, so it counts as failure too.
    return QProcess::execute(QStringLiteral("nft"), arguments) == 0;
}

} // namespace

bool ScriptedDeskPhone::setDropped(bool on)
{
    // A table of the phone's own in the test's namespace: packets to or
    // from its address vanish on their way in, as on a dead wire.
    const QString table = QStringLiteral("scripteddeskphone");
    // Deleting the table takes its chain and rules with it.
    if (!on) {
        m_dropped = false;
        return runNft({QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"), table});
    }
    // The order matters, as the chain needs the table and the rules need the chain; the first
    // failure stops the rest. Both rules sit on the input hook because both ends are on this
    // machine: daddr catches packets on their way to the phone, saddr those coming from it. Other
    // addresses are not touched.
    m_dropped = runNft({QStringLiteral("add"), QStringLiteral("table"), QStringLiteral("inet"), table})
        && runNft({QStringLiteral("add"), QStringLiteral("chain"), QStringLiteral("inet"), table,
                   QStringLiteral("in"),
                   QStringLiteral("{ type filter hook input priority 0; }")})
        && runNft({QStringLiteral("add"), QStringLiteral("rule"), QStringLiteral("inet"), table,
                   QStringLiteral("in"), QStringLiteral("ip"), QStringLiteral("daddr"), m_address,
                   QStringLiteral("drop")})
        && runNft({QStringLiteral("add"), QStringLiteral("rule"), QStringLiteral("inet"), table,
                   QStringLiteral("in"), QStringLiteral("ip"), QStringLiteral("saddr"), m_address,
                   QStringLiteral("drop")});
    return m_dropped;
}

// Adds up the send queues of all sockets whose remote end is the phone, that is, the program's
// side of the connections. Call it while the phone listens, since serverPort() is 0 after stop().
// The result is -1 when the table cannot be read, which differs from 0 for nothing outstanding.
qint64 ScriptedDeskPhone::unacknowledgedBytesToPhone() const
{
    // /proc/net/tcp: "sl local rem st tx_queue:rx_queue ...", addresses as
    // hexadecimal in the kernel's byte order. tx_queue counts what the
    // socket holds unsent or unacknowledged, orphaned sockets included.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const quint32 ip = QHostAddress(m_address).toIPv4Address();
    const QByteArray remote = QByteArray::number(qToBigEndian(ip), 16).rightJustified(8, '0').toUpper() + ":"
        + QByteArray::number(serverPort(), 16).rightJustified(4, '0').toUpper();
    qint64 bytes = 0;
    const QList<QByteArray> lines = table.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // simplified() removes the column padding, so field 2 is the remote address and field 4
        // the queue pair. A pair of "0000001A:00000000" adds 26 bytes. The heading line matches no
        // address and drops out.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() > 4 && f.at(2) == remote)
            bytes += f.at(4).split(':').value(0).toLongLong(nullptr, 16);
    }
    return bytes;
}

// Looks at open connections only, because an entry goes away when its socket disconnects. A
// request that has arrived in part still counts as none.
int ScriptedDeskPhone::connectionsWithoutRequest() const
{
    int n = 0;
    for (auto it = m_requestsOn.cbegin(); it != m_requestsOn.cend(); ++it) {
        if (it.value() == 0)
            ++n;
    }
    return n;
}

void ScriptedDeskPhone::answer(QTcpSocket *socket, const QByteArray &reply, bool close)
{
    socket->write(reply);
    // disconnectFromHost() first sends what is still buffered, so the reply is not cut short.
    if (close)
        socket->disconnectFromHost();
}

bool ScriptedDeskPhone::start(const QString &address, quint16 port)
{
    m_address = address;
    // Zero point of each request's atMs.
    m_clock.start();
    return listen(QHostAddress(address), port);
}

// Drops the listener and the open connections at once, without sending buffered replies. The
// recorded requests and the stored action URLs stay, so a test can stop the phone and start it
// again.
void ScriptedDeskPhone::stop()
{
    close();
    // The list is copied and the tables emptied first, so nothing refers to the sockets while they
    // are taken down.
    const QList<QTcpSocket *> open = m_buffers.keys();
    m_buffers.clear();
    m_requestsOn.clear();
    for (QTcpSocket *socket : open) {
        // Cuts the handlers off before abort(), which would otherwise run the disconnected handler
        // in the middle of this loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

// An empty user name switches the password check off altogether.
void ScriptedDeskPhone::setCredentials(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

QByteArray ScriptedDeskPhone::loginPage()
{
    return "<html><head><title>snom - Login </title></head><body><form method=\"post\">"
           "<input name=\"user\"><input name=\"password\" type=\"password\"></form></body></html>";
}

// Compares the path without its query, so "/command.htm" also finds requests that carried
// parameters.
QList<ScriptedDeskPhone::Request> ScriptedDeskPhone::requestsTo(const QByteArray &path) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.path == path)
            out << r;
    }
    return out;
}

// Counts the requests recorded so far, including those from before the call; an empty path counts
// them all.
bool ScriptedDeskPhone::waitForRequests(int count, const QByteArray &path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const int have = path.isEmpty() ? m_requests.size() : requestsTo(path).size();
        if (have >= count)
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents() alone does not carry out deleteLater() when no event loop is running
        // further up, so closed sockets would pile up during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return false;
}

void ScriptedDeskPhone::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    m_buffers.insert(socket, QByteArray());
    // Entered at accept with 0, which is how connectionsWithoutRequest() sees a client that
    // connects and says nothing.
    m_requestsOn.insert(socket, 0);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onData(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
        m_buffers.remove(socket);
        m_requestsOn.remove(socket);
        socket->deleteLater();
    });
}

// Cuts a socket's byte stream into requests. Nothing is taken out of the buffer until header and
// body are both complete, so a request that arrives in parts is parsed anew with each read, and
// several in one read are handled in turn.
void ScriptedDeskPhone::onData(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request r;
        // "GET /command.htm?key=1 HTTP/1.1" gives the target "/command.htm?key=1", the path
        // "/command.htm" and the query "key=1". value() leaves a missing part empty instead of
        // failing.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        const int q = r.target.indexOf('?');
        r.path = q < 0 ? r.target : r.target.left(q);
        r.query = q < 0 ? QByteArray() : r.target.mid(q + 1);
        for (int i = 1; i < lines.size(); ++i) {
            // Trimming also removes the carriage return that splitting at the line feed leaves
            // behind.
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Names are stored in lower case, so later lookups work however the client writes
            // them.
            if (colon > 0)
                r.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const int length = r.headers.value("content-length", "0").toInt();
        // The 4 is the blank line's "\r\n\r\n": with the header ending at 100 and a length of 20,
        // the request is complete at 124 bytes. A missing or unreadable length counts as 0.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        r.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        const QByteArray auth = r.headers.value("authorization");
        if (auth.startsWith("Basic ")) {
            const QByteArray pair = QByteArray::fromBase64(auth.mid(6));
            // Split at the first colon only, as a password may contain more: "bob:a:b" is user bob
            // with password a:b.
            const int colon = pair.indexOf(':');
            r.user = QString::fromUtf8(pair.left(colon));
            r.password = QString::fromUtf8(pair.mid(colon + 1));
        }
        r.atMs = m_clock.elapsed();
        ++m_requestsOn[socket];
        handle(socket, r);
    }
}

QByteArray ScriptedDeskPhone::settingsText() const
{
    QByteArray text = "language!: English\nweb_language!: English\nuser_name1!: 201\n";
    // With m_noDnd the line is missing altogether, which a reader can tell apart from "off".
    if (!m_noDnd)
        text += QByteArray("dnd_mode1!: ") + (m_dnd ? "on" : "off") + "\n";
    text += "ring_sound!: Ringer1\n";
    return text;
}

// Expects the elements directly after one another, without white space between them; a setting
// written otherwise is passed over. The counter rises once per request, whatever the number of
// settings in it.
void ScriptedDeskPhone::readSetSettings(const QByteArray &body)
{
    static const QRegularExpression setting(QStringLiteral(
        "<csta:Setting><csta:name>([^<]*)</csta:name><csta:value>([^<]*)</csta:value></csta:Setting>"));
    auto it = setting.globalMatch(QString::fromLatin1(body));
    while (it.hasNext()) {
        const auto m = it.next();
        QString value = m.captured(2);
        // The value arrives as XML text, so a URL's "a=1&amp;b=2" has to become "a=1&b=2" again.
        // No other entity is decoded.
        value.replace(QLatin1String("&amp;"), QLatin1String("&"));
        m_actionUrls.insert(m.captured(1), value);
    }
    ++m_setSettingsCount;
}

// Tells whether the request carries the right credentials in the scheme now set; the other scheme
// is refused. For Basic it relies on the user and password that onData() has decoded.
bool ScriptedDeskPhone::authorised(const Request &request) const
{
    const QByteArray auth = request.headers.value("authorization");
    if (!m_digest)
        return auth.startsWith("Basic ") && request.user == m_user && request.password == m_password;
    if (!auth.startsWith("Digest "))
        return false;
    const auto f = digestFields(auth.mid(7));
    // The digest is built from three parts: a hash of user, realm and password, a hash of method
    // and URI, and the nonce between them. With qop the client's counter and its own nonce go in
    // as well; without it the shorter form applies.
    const QByteArray ha1 = md5Hex(m_user.toUtf8() + ':' + kRealm + ':' + m_password.toUtf8());
    const QByteArray ha2 = md5Hex(request.method + ':' + f.value("uri"));
    const QByteArray expected = f.value("qop").isEmpty()
        ? md5Hex(ha1 + ':' + kNonce + ':' + ha2)
        : md5Hex(ha1 + ':' + kNonce + ':' + f.value("nc") + ':' + f.value("cnonce") + ':' + f.value("qop") + ':' + ha2);
    // The URI in the header must equal the request's target, so an answer computed for one page
    // does not open another.
    return f.value("username") == m_user.toUtf8() && f.value("realm") == kRealm && f.value("nonce") == kNonce
        && f.value("uri") == request.target && f.value("response") == expected;
}

QByteArray ScriptedDeskPhone::challenge() const
{
    // Ends with a line break of its own, because handle() puts it between two other header lines.
    if (m_digest)
        return "WWW-Authenticate: Digest realm=\"" + kRealm + "\", nonce=\"" + kNonce
            + "\", qop=\"auth\", algorithm=MD5\r\n";
    return "WWW-Authenticate: Basic realm=\"" + kRealm + "\"\r\n";
}

// Records the request, picks status and body, and sends them now or after the set delay. The
// branches run from the most general switch to the single pages, so their order decides: the login
// page switch wins over everything, and the password check comes before any content.
void ScriptedDeskPhone::handle(QTcpSocket *socket, Request request)
{
    // onData() fills in the user for Basic only; a Digest request gets its name here, before it is
    // recorded, and has no password to show.
    if (request.headers.value("authorization").startsWith("Digest "))
        request.user = QString::fromUtf8(digestFields(request.headers.value("authorization").mid(7)).value("username"));
    m_requests << request;
    // Recorded but not answered, and the connection stays open, so the client runs into its own
    // timeout.
    if (m_silent)
        return;

    int status = 200;
    QByteArray reason = "OK";
    QByteArray extraHeaders;
    QByteArray body;

    // Requests to "/csta" are answered without a password even when one is set.
    const bool needsAuth = !m_user.isEmpty() && request.path != "/csta";
    if (m_loginPage) {
        body = loginPage();
    } else if (needsAuth && (!request.headers.contains("authorization") || m_refusal == Refusal::Challenge)
               && !authorised(request)) {
        status = 401;
        reason = "Unauthorized";
        extraHeaders = challenge();
        body = loginPage();
    } else if (needsAuth && !authorised(request)) {
        // The other way of refusing wrong credentials: status 200 with the login form as body, so
        // the status alone does not tell the client that it failed.
        body = loginPage();
    } else if (request.method == "GET" && request.path == "/command.htm") {
        body = "<html><body>OK</body></html>";
    } else if (request.method == "GET"
               && (request.path == "/settings.cfg" || request.path == "/settings.xml")) {
        body = settingsText();
    } else if (request.method == "POST" && request.path == "/csta") {
        if (request.body.contains("<csta:SetSettings>")) {
            readSetSettings(request.body);
            body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope><SOAP-ENV:Body>"
                   "<csta:SetSettingsResponse/></SOAP-ENV:Body></SOAP-ENV:Envelope>";
        } else {
            // The answer is named after the request's root element: a body of an XML declaration
            // directly followed by "<MakeCall" is answered with "MakeCallResponse".
            const QRegularExpression element(QStringLiteral("^<\\?xml[^>]*\\?><([A-Za-z]+)"));
            const QString name = element.match(QString::fromUtf8(request.body)).captured(1);
            static const QRegularExpression callId(QStringLiteral("<callID>([^<]*)</callID>"));
            const QString call = callId.match(QString::fromUtf8(request.body)).captured(1);
            // A call the test has marked as forgotten gets an error document, still with status
            // 200.
            if (!call.isEmpty() && m_forgottenCalls.contains(call))
                body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CSTAErrorCode "
                       "xmlns=\"http://www.ecma-international.org/standards/ecma-323/csta/ed5\">"
                       "<operation>invalidConnectionID</operation></CSTAErrorCode>";
            else
                body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + name.toLatin1()
                    + "Response xmlns=\"http://www.ecma-international.org/standards/ecma-323/csta/ed5\"/>";
        }
    } else {
        status = 404;
        reason = "Not Found";
        body = "<html><body>Not Found</body></html>";
    }

    // The connection stays open unless the client asks for its end, so Content-Length has to tell
    // it where the body stops.
    const bool close = request.headers.value("connection").toLower() == "close";
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n"
        + "Content-Type: text/html\r\n" + extraHeaders + (close ? "Connection: close\r\n" : "")
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    if (m_answerDelayMs > 0) {
        // The client may leave or stop() may run before the timer fires; the guarded pointer is
        // then null and the reply is dropped.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(m_answerDelayMs, this, [this, guarded, reply, close] {
            if (guarded)
                answer(guarded, reply, close);
        });
    } else {
        answer(socket, reply, close);
    }
}

// Finds the URL stored for an event and returns its path with the query, still holding the
// placeholders. An event without a usable URL gives an empty string and leaves host and port
// untouched.
QString ScriptedDeskPhone::callbackTarget(const QString &event, QString *host, quint16 *port) const
{
    static const QMap<QString, QString> settingOf = {
        {QStringLiteral("incoming"), QStringLiteral("action_incoming_url")},
        {QStringLiteral("outgoing"), QStringLiteral("action_outgoing_url")},
        {QStringLiteral("connected"), QStringLiteral("action_connected_url")},
        {QStringLiteral("disconnected"), QStringLiteral("action_disconnected_url")},
        {QStringLiteral("missed"), QStringLiteral("action_missed_url")},
        {QStringLiteral("hold"), QStringLiteral("action_hold")},
        {QStringLiteral("unhold"), QStringLiteral("action_unhold")},
    };
    const QString url = m_actionUrls.value(settingOf.value(event));
    // "http://host:port/path": the phone's own reading, no more.
    static const QRegularExpression form(QStringLiteral("^http://([^:/]+):(\\d+)(/.*)$"));
    const auto m = form.match(url);
    if (!m.hasMatch())
        return QString();
    *host = m.captured(1);
    *port = static_cast<quint16>(m.captured(2).toUInt());
    return m.captured(3);
}

QByteArray ScriptedDeskPhone::callbackRequest(const QString &event, const QString &remote,
                                              const QString &displayName,
                                              const QString &cstaId) const
{
    QString host;
    quint16 port = 0;
    QString target = callbackTarget(event, &host, &port);
    if (target.isEmpty())
        return QByteArray();
    // Decoded before the placeholders are filled in, so the values themselves are not changed:
    // "/e?n%3D$remote%26id%3D$csta_id" with 100 and 7 becomes "/e?n=100&id=7". The values go in
    // without encoding, so a space in a display name stays a space.
    target.replace(QLatin1String("%3D"), QLatin1String("="));
    target.replace(QLatin1String("%26"), QLatin1String("&"));
    target.replace(QLatin1String("$display_remote"), displayName);
    target.replace(QLatin1String("$remote"), remote);
    target.replace(QLatin1String("$csta_id"), cstaId);
    return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: " + host.toLatin1() + ":"
        + QByteArray::number(port) + "\r\nUser-Agent: snom320-SIP 8.7.3.25\r\n"
        + "Connection: close\r\n\r\n";
}

ScriptedDeskPhone::Exchange ScriptedDeskPhone::callBack(const QString &event,
                                                        const QString &remote,
                                                        const QString &displayName,
                                                        const QString &cstaId, bool split)
{
    QString host;
    quint16 port = 0;
    // Without a stored URL for the event nothing is sent, and the result says not connected.
    if (callbackTarget(event, &host, &port).isEmpty())
        return Exchange();
    const QByteArray request = callbackRequest(event, remote, displayName, cstaId);
    QList<QByteArray> pieces;
    if (split) {
        // Cuts inside the request line, just before the protocol version, so the receiver first
        // sees a line without its end.
        const int cut = request.indexOf("HTTP/1.1");
        pieces << request.left(cut) << request.mid(cut);
    } else {
        pieces << request;
    }
    // Sent from the phone's own address, so the receiver sees the same peer that it addresses as
    // the phone.
    return sendRaw(m_address, host, port, pieces);
}

// Sends the pieces over a new connection and collects the reply until the peer closes or the time
// is up. It returns only then, but waits in local event loops, so a receiver in the same thread
// can answer. The address must be numeric, as no name is looked up.
ScriptedDeskPhone::Exchange ScriptedDeskPhone::sendRaw(const QString &fromAddress,
                                                       const QString &address, quint16 port,
                                                       const QList<QByteArray> &pieces,
                                                       int gapMs, int timeoutMs)
{
    Exchange result;
    QTcpSocket socket;
    // Port 0 lets the system choose. If the source address cannot be bound, the result stays at
    // not connected.
    if (!fromAddress.isEmpty() && !socket.bind(QHostAddress(fromAddress), 0))
        return result;
    // Declared after the socket and so destroyed before it, which ends the connections below
    // before the socket itself goes.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop,
                     [&]() { result.reply += socket.readAll(); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);

    socket.connectToHost(QHostAddress(address), port);
    // One time limit for connecting, sending and reading together.
    deadline.start(timeoutMs);
    // The connected signal is needed only while the connection is pending; waiting for it
    // afterwards would last until the deadline.
    if (socket.state() != QAbstractSocket::ConnectedState)
        loop.exec();
    if (socket.state() != QAbstractSocket::ConnectedState)
        return result;
    result.connected = true;

    for (int i = 0; i < pieces.size(); ++i) {
        socket.write(pieces.at(i));
        // Hands each piece to the system before the pause; left in the socket's buffer, the pieces
        // could go out as one.
        socket.flush();
        if (i + 1 < pieces.size()) {
            QTimer gap;
            gap.setSingleShot(true);
            // A loop of its own, so that a disconnect or the deadline, which quit the other loop,
            // does not shorten the pause.
            QEventLoop pause;
            QObject::connect(&gap, &QTimer::timeout, &pause, &QEventLoop::quit);
            gap.start(gapMs);
            pause.exec();
        }
    }
    // Both conditions are tested before each wait, as the peer may have closed or the deadline
    // passed during a pause, when quitting the loop had no effect.
    while (deadline.isActive() && socket.state() == QAbstractSocket::ConnectedState)
        loop.exec();
    result.reply += socket.readAll();
    // Stays false when the deadline ended the wait with the connection still open.
    result.closedByPeer = socket.state() != QAbstractSocket::ConnectedState;
    return result;
}
