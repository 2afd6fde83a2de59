/*
 * Plays an Asterisk manager interface (AMI) server on the local host for one client at a time.
 * What the client sends is gathered in a buffer, cut into messages at each blank line and handed
 * to the login or the originate handler. An accepted originate emits sigNewCallRequested for the
 * owner and then writes a fixed series of events describing a call that rings and is taken up. The
 * socket, the buffer and the login flag describe the same client and must be reset together. The
 * local user has to be set before a client originates, as calls are accepted for that number only.
 */
#include "devices/amiproxyserver.h"

#include "app/debugtraces.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// An AMI message is a group of lines closed by an empty one, so this pair of line ends marks where
// a message stops.
const QString kSeparator = QStringLiteral("\r\n\r\n");
const QString kEol = QStringLiteral("\r\n");

// The text as written to the debug output, without the secret's value.
QString masked(QString text)
{
    // Matches in any letter case, at the start of any line, up to the line's end: "Secret: abc" is
    // written as "Secret: ****".
    static const QRegularExpression secret(QStringLiteral("(?im)^(secret:)[^\r\n]*"));
    return text.replace(secret, QStringLiteral("\\1 ****"));
}

} // namespace

AmiProxyServer::AmiProxyServer(const QString &user, const QString &secret, int port,
                               QObject *parent)
    : QObject(parent),
      m_amiUser(user),
      m_amiSecret(secret),
      m_amiPort(port),
      m_tcpServer(new QTcpServer(this))
{
}

AmiProxyServer::~AmiProxyServer() = default;

// The port really in use, which is 0 while the server does not listen.
quint16 AmiProxyServer::serverPort() const
{
    return m_tcpServer->serverPort();
}

void AmiProxyServer::setLocalUser(const QString &localUser)
{
    m_localUser = localUser;
}

// Can be called again after stopServer() or after a failed start. While the server listens, a
// further call changes nothing.
void AmiProxyServer::startServer()
{
    // Bound to the loopback address, so only programs on this computer can connect.
    if (!m_tcpServer->isListening()
        && !m_tcpServer->listen(QHostAddress::LocalHost, static_cast<quint16>(m_amiPort))) {
        qCDebug(DebugTraces::devices) << "Cannot bind Ami Proxy Server on desired port" << m_amiPort << "- aborting";
        emit sigServerListeningError();
    }
    // Connected once for the object's life, even if listen() has just failed: a later start then
    // needs no new connection, and a restart does not make the slot run twice for each client.
    if (!m_serverConnected) {
        m_serverConnected = true;
        connect(m_tcpServer, &QTcpServer::newConnection, this, &AmiProxyServer::onNewConnection);
    }
}

// Stops taking new clients first, then closes the current one, whose disconnected() signal resets
// the login and the buffer. When the server is not listening, the current client is left as it is.
void AmiProxyServer::stopServer()
{
    if (!m_tcpServer->isListening())
        return;
    m_tcpServer->close();
    if (m_clientSocket)
        m_clientSocket->close();
}

void AmiProxyServer::onNewConnection()
{
    QTcpSocket *next = m_tcpServer->nextPendingConnection();
    if (!next)
        return;
    // The newest client wins: a second connection replaces the first instead of being refused.
    if (m_clientSocket) {
        // The old client is cut off first, so that its later closing cannot
        // stop the new one from being served.
        QTcpSocket *old = m_clientSocket;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    m_clientSocket = next;
    // The new client must log in itself, and half a message left by the old one must not be joined
    // to its first.
    m_loggedIn = false;
    m_rxBuffer.clear();
    // The greeting that AMI clients wait for before they log in.
    if (next->isOpen())
        next->write(QByteArray("Asterisk Call Manager/1.1\r\n\r\n"));
    connect(next, &QTcpSocket::readyRead, this, &AmiProxyServer::handleClientData);
    connect(next, &QTcpSocket::disconnected, this, &AmiProxyServer::handleClientDisconnection);
}

void AmiProxyServer::handleClientData()
{
    if (!m_clientSocket)
        return;
    const QString text = QString::fromUtf8(m_clientSocket->readAll());
    const QHostAddress peer = m_clientSocket->peerAddress();
    qCDebug(DebugTraces::devices) << "client sent msg " << masked(text) << peer.toString();
    // The tolerant comparison also accepts the IPv6 forms of the loopback address. Text from
    // another peer is dropped before it reaches the buffer.
    if (!peer.isEqual(QHostAddress::LocalHost, QHostAddress::TolerantConversion)) {
        qCDebug(DebugTraces::devices) << "ERROR: data received from unknown client.";
        return;
    }
    parseClientData(text);
}

void AmiProxyServer::handleClientDisconnection()
{
    qCDebug(DebugTraces::devices) << "Client disconnection";
    disconnect();
}

// Ends the session and not the TCP connection: the socket's signals no longer reach this object,
// while closing it is left to the caller. It hides QObject::disconnect(), so a bare disconnect()
// in this class means this method.
void AmiProxyServer::disconnect()
{
    qCDebug(DebugTraces::devices) << "Client disconnection";
    if (m_clientSocket)
        m_clientSocket->disconnect(this);
    // Whatever else that client had sent stays unanswered.
    m_rxBuffer.clear();
    m_loggedIn = false;
}

// Adds the new text to what was left over and handles every complete message. TCP keeps no message
// borders: a read may bring half a message, which waits here for the rest, or several at once.
void AmiProxyServer::parseClientData(const QString &text)
{
    m_rxBuffer += text;
    if (!m_rxBuffer.contains(kSeparator)) {
        // Without a limit, a client that never sends the blank line would make the buffer grow for
        // ever.
        if (m_rxBuffer.size() > MaxMessageBytes) {
            qCDebug(DebugTraces::devices) << "AMI message too long: client dropped";
            m_rxBuffer.clear();
            if (m_clientSocket) {
                // Called before close(), so that the closing does not come back through
                // handleClientDisconnection().
                disconnect();
                m_clientSocket->close();
            }
        }
        return;
    }
    // The number written includes the piece behind the last separator, so a single complete
    // message shows as 2.
    qCDebug(DebugTraces::devices) << "AMI messages in buffer:" << m_rxBuffer.split(kSeparator).size();
    int end;
    // Each complete message leaves the buffer before it is handled: a
    // handler may replace the client, which empties the buffer.
    while ((end = m_rxBuffer.indexOf(kSeparator)) >= 0) {
        const QString message = m_rxBuffer.left(end);
        m_rxBuffer.remove(0, end + kSeparator.size());
        // A failed login empties the buffer through disconnect(), which also ends this loop:
        // commands sent right behind it are not carried out.
        parseCommand(message);
    }
    // The unfinished rest behind the last complete message is held to the same limit.
    if (m_rxBuffer.size() > MaxMessageBytes) {
        qCDebug(DebugTraces::devices) << "AMI message too long: client dropped";
        m_rxBuffer.clear();
        if (m_clientSocket) {
            disconnect();
            m_clientSocket->close();
        }
    }
}

// Returns the trimmed value of the first line that starts with the key and a colon, in any letter
// case: "ActionId" finds "ActionID: 7" and gives "7". A missing field and an empty one both give
// an empty text.
QString AmiProxyServer::readField(const QString &message, const QString &key)
{
    // With the colon in the prefix, a key does not match a longer field name that merely begins
    // with it.
    const QString prefix = key + QLatin1Char(':');
    const QVector<QStringRef> lines = message.splitRef(QLatin1Char('\n'));
    for (QStringRef line : lines) {
        // Lines are split at the line feed alone, so the carriage return before it is taken off
        // here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size()).trimmed().toString();
    }
    return QString();
}

// The action must be the message's first line, with one blank after the colon; letter case does
// not matter. Other actions get no answer.
void AmiProxyServer::parseCommand(const QString &message)
{
    const QString upper = message.toUpper();
    if (upper.startsWith(QLatin1String("ACTION: LOGIN")))
        handleLogin(message);
    else if (upper.startsWith(QLatin1String("ACTION: ORIGINATE")))
        handleOriginate(message);
}

void AmiProxyServer::handleLogin(const QString &message)
{
    qCDebug(DebugTraces::devices) << "LOGIN MESSAGE RECEIVED";
    const QString user = readField(message, QStringLiteral("Username"));
    const QString secret = readField(message, QStringLiteral("Secret"));
    const QString actionId = readField(message, QStringLiteral("ActionID"));
    // The client's ActionID is sent back so that it can pair the reply with its request; without
    // one the line is left out.
    const QString actionLine =
        actionId.isEmpty() ? QString() : QStringLiteral("ActionID: ") + actionId + kEol;

    // Without configured credentials nobody may log in.
    if (!m_amiUser.isEmpty() && !m_amiSecret.isEmpty() && user == m_amiUser
        && secret == m_amiSecret) {
        m_loggedIn = true;
        // Two messages in one write, the reply and the FullyBooted event, each closed by its own
        // separator.
        writeToClient(QStringLiteral("Response: Success") + kEol + actionLine
                      + QStringLiteral("Message: Authentication accepted") + kSeparator
                      + QStringLiteral("Event: FullyBooted") + kEol
                      + QStringLiteral("Privilege: system,all") + kEol
                      + QStringLiteral("Status: Fully Booted") + kSeparator);
    } else {
        writeToClient(QStringLiteral("Response: Error") + kEol + actionLine
                      + QStringLiteral("Message: Authentication failed") + kSeparator);
        // From here on the client is no longer heard, and the rest of its buffer is gone.
        disconnect();
    }
}

// Gives a time the number.number look of an Asterisk unique id: 1000 becomes "1000.00".
QString AmiProxyServer::uniqueId(qint64 msecs)
{
    return QString::number(msecs) + QStringLiteral(".00");
}

// Checks the request, hands the call to the owner and then tells the client how it goes. The
// events are written at once, one after the other, without waiting for news of the real call.
void AmiProxyServer::handleOriginate(const QString &message)
{
    qCDebug(DebugTraces::devices) << "ORIGINATE MESSAGE RECEIVED" << masked(message);
    const QString channel = readField(message, QStringLiteral("Channel"));
    const QString exten = readField(message, QStringLiteral("Exten"));
    const QString actionId = readField(message, QStringLiteral("ActionId"));
    const QString callerId = readField(message, QStringLiteral("Callerid"));

    // "Local/201@context" is reduced to "201", the number that must equal the local user.
    QString requested = channel;
    requested.remove(QLatin1String("Local/"));
    const int at = requested.indexOf(QLatin1Char('@'));
    if (at >= 0)
        requested.truncate(at);
    // "Desk <201>" is reduced to "Desk"; a caller id without " <" is kept whole.
    QString callerName = callerId;
    const int angle = callerName.indexOf(QLatin1String(" <"));
    if (angle >= 0)
        callerName.truncate(angle);

    // Either a missing login or a foreign number ends here, before any signal is emitted.
    if (!m_loggedIn || requested != m_localUser) {
        writeToClient(QStringLiteral("Response: Error") + kEol + QStringLiteral("ActionID: ")
                      + actionId + kEol + QStringLiteral("Message: Originate failed")
                      + kSeparator);
        return;
    }

    // One reading of the clock: the three channels' ids keep their fixed
    // distances even when a millisecond passes between them.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With a clock at 1000 the ids are "1000.00" for the local channel, "1001.00" for the SIP
    // channel and "1100.00" for the dialled side.
    const QString id1 = uniqueId(now);
    const QString id2 = uniqueId(now + 1);
    const QString id3 = uniqueId(now + 100);

    // Emitted ahead of the reply, so directly connected slots have run before the client reads
    // "queued".
    emit sigNewCallRequested(requested, exten);
    writeToClient(QStringLiteral("Response: Success") + kEol + QStringLiteral("ActionID: ")
                  + actionId + kEol + QStringLiteral("Message: Originate successfully queued")
                  + kSeparator);

    const QString &l = channel;
    // The second channel of the same call: "Local/201@context" gives "SIP/201@context".
    const QString s = QString(channel).replace(QLatin1String("Local"), QLatin1String("SIP"));
    const QString &u = m_localUser;
    const QString &n = callerName;
    NewChannelMsg(l, QStringLiteral("0"), QStringLiteral("Down"), QString(), QString(), u, id1,
                  QString());
    // The ringing local channel is the user's own: it carries the user's
    // number and the call's first id.
    NewChannelMsg(l, QStringLiteral("4"), QStringLiteral("Ring"), u, QString(), u, id1,
                  QString());
    NewCallerIdMsg(l, u, n, id1);
    // Each state is reported for the SIP channel first and then for the local one. The ids must
    // stay with their channels, id2 with SIP and id1 with local, or a client that follows calls by
    // id would mix them up.
    NewStateMsg(s, QStringLiteral("5"), QStringLiteral("Ringing"), u, n, u, n, id2);
    NewStateMsg(l, QStringLiteral("5"), QStringLiteral("Ringing"), u, n, u, n, id1);
    NewStateMsg(s, QStringLiteral("6"), QStringLiteral("Up"), u, n, u, n, id2);
    NewStateMsg(l, QStringLiteral("6"), QStringLiteral("Up"), u, n, u, n, id1);
    OriginateResponseMsg(actionId, QStringLiteral("Success"), l, QStringLiteral("4"), u, n, id1);
    // Ties the local channel to the dialled extension. This is the only message that carries id3,
    // as the id of the destination.
    DialMsg(QStringLiteral("Begin"), l, QStringLiteral("SIP/") + exten, u, u, u, n, id1, id3,
            exten);
}

// Every reply and event passes through here; with no client, or a closed one, the text is dropped
// without notice.
void AmiProxyServer::writeToClient(const QString &text)
{
    if (m_clientSocket && m_clientSocket->isOpen())
        m_clientSocket->write(text.toLatin1());
}

namespace {

// Builds one event: its name, the privilege line, then the given lines in their order.
QString amiEvent(const QString &name, const QStringList &lines)
{
    QString text = QStringLiteral("Event: ") + name + kEol + QStringLiteral("Privilege: call,all")
        + kEol;
    for (const QString &line : lines)
        text += line + kEol;
    // This extra line end follows that of the last line, and together they form the separator that
    // closes the message.
    return text + kEol;
}

} // namespace

void AmiProxyServer::NewCallerIdMsg(const QString &channel, const QString &callerId,
                                    const QString &callerIdName, const QString &uinqueId)
{
    writeToClient(amiEvent(QStringLiteral("NewCallerid"),
                        {QStringLiteral("Channel: ") + channel,
                         QStringLiteral("CallerIDNum: ") + callerId,
                         QStringLiteral("CallerIDName: ") + callerIdName,
                         QStringLiteral("Uniqueid: ") + uinqueId,
                         QStringLiteral("CID-CallingPres: 0 (Presentation Allowed, Not Screened")}));
}

// This event names the state number "State", where NewStateMsg() writes it as "ChannelState".
void AmiProxyServer::NewChannelMsg(const QString &channel, const QString &channelState,
                                   const QString &channelStateDesc, const QString &callerIdNum,
                                   const QString &callerIdName, const QString &exten,
                                   const QString &uinqueId, const QString &accountCode)
{
    writeToClient(amiEvent(QStringLiteral("Newchannel"),
                        {QStringLiteral("Channel: ") + channel,
                         QStringLiteral("State: ") + channelState,
                         QStringLiteral("ChannelStateDesc: ") + channelStateDesc,
                         QStringLiteral("CallerIDNum: ") + callerIdNum,
                         QStringLiteral("CallerIDName: ") + callerIdName,
                         QStringLiteral("AccountCode: ") + accountCode,
                         QStringLiteral("Exten: ") + exten, QStringLiteral("Context: from_local"),
                         QStringLiteral("Uniqueid: ") + uinqueId}));
}

// For the originated call, handleOriginate() gives the user's number and the caller's name both as
// caller and as connected line.
void AmiProxyServer::NewStateMsg(const QString &channel, const QString &channelState,
                                 const QString &channelStateDesc, const QString &callerIdNum,
                                 const QString &callerIdName, const QString &connectedLineNum,
                                 const QString &connectedLineName, const QString &uinqueId)
{
    writeToClient(amiEvent(QStringLiteral("Newstate"),
                        {QStringLiteral("Channel: ") + channel,
                         QStringLiteral("ChannelState: ") + channelState,
                         QStringLiteral("ChannelStateDesc: ") + channelStateDesc,
                         QStringLiteral("CallerIDNum: ") + callerIdNum,
                         QStringLiteral("CallerIDName: ") + callerIdName,
                         QStringLiteral("ConnectedLineNum: ") + connectedLineNum,
                         QStringLiteral("ConnectedLineName: ") + connectedLineName,
                         QStringLiteral("Uniqueid: ") + uinqueId}));
}

// The destination is a channel name such as "SIP/300", while the dial string is the bare extension
// "300".
void AmiProxyServer::DialMsg(const QString &subEvent, const QString &channel,
                             const QString &destination, const QString &callerIdNum,
                             const QString &callerIdName, const QString &connectedLineNum,
                             const QString &connectedLineName, const QString &uinqueId,
                             const QString &destUniqueId, const QString &dialString)
{
    writeToClient(amiEvent(QStringLiteral("Dial"),
                        {QStringLiteral("SubEvent: ") + subEvent,
                         QStringLiteral("Channel: ") + channel,
                         QStringLiteral("Destination: ") + destination,
                         QStringLiteral("CallerIDNum: ") + callerIdNum,
                         QStringLiteral("CallerIDName: ") + callerIdName,
                         QStringLiteral("ConnectedLineNum: ") + connectedLineNum,
                         QStringLiteral("ConnectedLineName: ") + connectedLineName,
                         QStringLiteral("Uniqueid: ") + uinqueId,
                         QStringLiteral("DestUniqueID: ") + destUniqueId,
                         QStringLiteral("Dialstring: ") + dialString}));
}

void AmiProxyServer::HangupMsg(const QString &channel, const QString &uinqueId,
                               const QString &callerIdNum, const QString &callerIdName,
                               const QString &connectedLineNum,
                               const QString &connectedLineName, const QString &cause,
                               const QString &causeTxt)
{
    writeToClient(amiEvent(QStringLiteral("Hangup"),
                        {QStringLiteral("Channel: ") + channel,
                         QStringLiteral("Uniqueid: ") + uinqueId,
                         QStringLiteral("CallerIDNum: ") + callerIdNum,
                         QStringLiteral("CallerIDName: ") + callerIdName,
                         QStringLiteral("ConnectedLineNum: ") + connectedLineNum,
                         QStringLiteral("ConnectedLineName: ") + connectedLineName,
                         QStringLiteral("Cause: ") + cause,
                         QStringLiteral("Cause-txt: ") + causeTxt}));
}

// Sent besides the immediate "queued" reply and tied to the same request by its ActionID. The
// extension is the local user's number, not the one dialled.
void AmiProxyServer::OriginateResponseMsg(const QString &actionId, const QString &response,
                                          const QString &channel, const QString &reason,
                                          const QString &callerIdNum,
                                          const QString &callerIdName, const QString &uniqueId)
{
    writeToClient(amiEvent(QStringLiteral("OriginateResponse"),
                        {QStringLiteral("ActionID: ") + actionId,
                         QStringLiteral("Response: ") + response,
                         QStringLiteral("Channel: ") + channel,
                         QStringLiteral("Context: from_local"),
                         QStringLiteral("Exten: ") + m_localUser,
                         QStringLiteral("Reason: ") + reason,
                         QStringLiteral("Uniqueid: ") + uniqueId,
                         QStringLiteral("CallerIDNum: ") + callerIdNum,
                         QStringLiteral("CallerIDName: ") + callerIdName}));
}
