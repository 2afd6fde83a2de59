/*
 * Accepts connections, judges what each one sends and answers in one go before closing.
 * readActionUrl() sends a GET to answerCallback(), once the peer's address has matched, and a
 * remote-control POST to answerRemoteControl(), which has readRemoteControl() check the
 * credentials and then emits the signals for the commands found. Both ways end in
 * closeAfterReply(). The sockets are children of the server and are deleted through deleteLater(),
 * as the code that drops them runs inside their own signals.
 */
#include "devices/actionurlserver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTcpSocket>

#include "zctilib.h"

ActionUrlServer::ActionUrlServer(const QHostAddress &address, quint16 port, const QString &user,
                                 const QString &password, const QString &acceptedPeer,
                                 QObject *parent)
    : QTcpServer(parent),
      m_user(user),
      m_password(password),
      m_acceptedPeer(acceptedPeer),
      m_address(address),
      m_port(port)
{
    // A port already taken leaves the phone without events, nothing worse:
    // the result is not acted upon.
    listen(address, port);
}

bool ActionUrlServer::listenAgain()
{
    // A server that already listens is left alone, as a second listen() on it would fail.
    return isListening() || listen(m_address, m_port);
}

void ActionUrlServer::incomingConnection(qintptr descriptor)
{
    // Made here and not queued by QTcpServer, so nextPendingConnection() has nothing to return;
    // the slots find their socket through sender().
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    connect(socket, &QTcpSocket::readyRead, this, &ActionUrlServer::readActionUrl);
    connect(socket, &QTcpSocket::disconnected, this, &ActionUrlServer::discardActionUrlClient);
}

bool ActionUrlServer::isSamePeer(const QHostAddress &peer, const QHostAddress &accepted)
{
    // An accepted address that was empty or not readable as an IP address is null, and then every
    // GET is turned away.
    if (peer.isNull() || accepted.isNull())
        return false;
    return peer.isEqual(accepted, QHostAddress::ConvertV4MappedToIPv4);
}

void ActionUrlServer::readActionUrl()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;

    QByteArray bytes;
    while (socket->bytesAvailable() > 0)
        bytes += socket->readAll();
    // The request ends at the first NUL byte; what follows in the same batch is dropped.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString request = QString::fromUtf8(bytes);
    if (request.isEmpty())
        return;

    if (request.startsWith(QLatin1String("POST"))
        && request.contains(QLatin1String("<zpbx_request>"))) {
        answerRemoteControl(socket, request);
    } else if (request.startsWith(QLatin1String("GET"))) {
        if (!isSamePeer(socket->peerAddress(), m_acceptedPeer)) {
            // The signals are cut before abort(), so that its disconnected() does not come back
            // into this object; the socket is then deleted from here.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            return;
        }
        answerCallback(socket, request);
    }
    // Anything else stays unanswered and open until the peer closes it.
}

void ActionUrlServer::answerCallback(QTcpSocket *socket, const QString &request)
{
    // The handler runs before the phone gets its answer, so the event is in
    // the registry by the time the phone moves on.
    emit sigActionUrlArrived(request);
    const QString reply = QStringLiteral("HTTP/1.0 200 Ok\r\n"
                                         "Content-Type: text/html; charset=\"utf-8\"\r\n\r\n"
                                         "<h1>ActionUrl request accepted</h1>\n")
        + QDateTime::currentDateTime().toString(Qt::TextDate) + QLatin1Char('\n');
    socket->write(reply.toUtf8());
    closeAfterReply(socket);
}

// Looks for the three commands in turn. They may come together in one request, and each must carry
// its own user name and password hash within its tag.
ActionUrlServer::RemoteControl ActionUrlServer::readRemoteControl(const QString &request,
                                                                  const QString &user,
                                                                  const QString &password)
{
    RemoteControl result;
    // Lower-case hexadecimal, and the comparison below is case-sensitive: the sender must write
    // the hash the same way.
    const QString passwordMd5 = QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
    auto authorised = [&](const QString &command) {
        return ZCtiLib::getTagValue(command, QStringLiteral("<username>")) == user
            && ZCtiLib::getTagValue(command, QStringLiteral("<pwd_md5>")) == passwordMd5;
    };

    const QString click2call = ZCtiLib::getTagValue(request, QStringLiteral("<click2call>"));
    // A command whose tag is missing or empty counts as not asked for and leaves the result as it
    // was.
    if (!click2call.isEmpty()) {
        result.replyName = QStringLiteral("click2call");
        if (authorised(click2call)) {
            result.makeCall = true;
            result.numberToCall =
                ZCtiLib::getTagValue(click2call, QStringLiteral("<number_to_call>"));
            result.success = true;
        }
    }
    const QString hangup = ZCtiLib::getTagValue(request, QStringLiteral("<hangupcall>"));
    if (!hangup.isEmpty()) {
        result.replyName = QStringLiteral("hangupcall");
        if (authorised(hangup)) {
            result.hangup = true;
            result.success = true;
        }
    }
    const QString trigger = ZCtiLib::getTagValue(request, QStringLiteral("<triggerRecCall>"));
    if (!trigger.isEmpty()) {
        result.replyName = QStringLiteral("triggerRecCall");
        if (authorised(trigger)) {
            result.triggerRecording = true;
            result.success = true;
        }
    }

    QString reply = QStringLiteral("<?xml version=\"1.0\"?><zpbx_response><") + result.replyName;
    reply += result.success
        ? QStringLiteral("><error_code><code>0</code><message>Success</message></error_code></")
        : QStringLiteral("><error_code><code>10</code><message>Error - Authentication "
                         "failed</message></error_code></");
    reply += result.replyName + QStringLiteral("></zpbx_response>\n");
    result.reply = reply.toUtf8();
    return result;
}

void ActionUrlServer::answerRemoteControl(QTcpSocket *socket, const QString &request)
{
    // The request is read in full before anything is emitted; the signals then go out in a fixed
    // order, call, hangup, recording, ahead of the reply.
    const RemoteControl rc = readRemoteControl(request, m_user, m_password);
    if (rc.makeCall)
        emit sigMakeCallRequested(rc.numberToCall);
    if (rc.hangup)
        emit sigHangupCallRequested();
    if (rc.triggerRecording)
        emit sigTriggerRecCallRequested();
    socket->write(rc.reply);
    closeAfterReply(socket);
}

void ActionUrlServer::closeAfterReply(QTcpSocket *socket)
{
    // We are inside this socket's readyRead: it is only ever deleted later.
    socket->flush();
    // Closes only after the bytes still waiting have been written, where abort() would drop the
    // reply.
    socket->disconnectFromHost();
    // With nothing left to write the socket may be unconnected already. Otherwise its
    // disconnected() leads to discardActionUrlClient(); asking for the deletion twice does no
    // harm.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

void ActionUrlServer::discardActionUrlClient()
{
    if (auto *socket = qobject_cast<QTcpSocket *>(sender()))
        socket->deleteLater();
}
