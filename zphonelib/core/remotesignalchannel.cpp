/*
 * Sends engine events as enciphered text lines to a local TCP client. open() starts the server,
 * the connection handlers keep m_client pointing at the newest client, and sendRemoteSignal()
 * builds a record, encodes it and passes it to writeToClient() in this object's thread. Port and
 * client state are mirrored in atomics for readers in other threads. After close() the channel can
 * be opened again.
 */
#include "remotesignalchannel.h"

#include "blowfish.h"
#include "internallogger.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

const QString FieldSeparator = QStringLiteral("#*#");

} // namespace

RemoteSignalChannel::RemoteSignalChannel(InternalLogger *logger, const QByteArray &key, QObject *parent)
    : QObject(parent)
    , m_logger(logger)
    , m_key(key)
{
}

RemoteSignalChannel::~RemoteSignalChannel()
{
    if (m_server)
        close();
}

int RemoteSignalChannel::open()
{
    if (m_server)
        return AlreadyOpen;
    // Created without a parent, so close() must delete it.
    auto *server = new QTcpServer;
    server->moveToThread(QThread::currentThread());
    // Port 0 asks the system for a free port, so the real number is known only after listen()
    // succeeds.
    if (!server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) {
        if (m_logger)
            m_logger->log(100, "Remote Signaling Server not listening... aborting");
        delete server;
        return NotListening;
    }
    // Set only once listening works, so a failed open() leaves the channel closed and may be
    // retried.
    m_server = server;
    m_port.store(server->serverPort());
    if (m_logger)
        m_logger->log(1000, "Opened Remote signaling server");
    connect(m_server, &QTcpServer::newConnection, this,
            &RemoteSignalChannel::handleIncomingRemoteSignalConnection, Qt::DirectConnection);
    return Ok;
}

int RemoteSignalChannel::close()
{
    if (!m_server)
        return NotOpen;
    disconnect(m_server, &QTcpServer::newConnection, this,
               &RemoteSignalChannel::handleIncomingRemoteSignalConnection);
    // NotListening is negative and so can't be confused with a real port.
    m_port.store(NotListening);
    m_hasClient.store(false);
    m_client = nullptr;
    // Accepted sockets are children of the server and go with it.
    const auto sockets = m_server->findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets) {
        // Unhooked first, because abort() can emit disconnected and would run the handler in the
        // middle of this teardown.
        socket->disconnect(this);
        socket->abort();
    }
    m_server->close();
    delete m_server;
    m_server = nullptr;
    return Ok;
}

int RemoteSignalChannel::port() const
{
    return m_port.load();
}

bool RemoteSignalChannel::hasClient() const
{
    return m_hasClient.load();
}

void RemoteSignalChannel::handleIncomingRemoteSignalConnection()
{
    if (!m_server)
        return;
    // One signal may stand for several waiting connections, so the loop drains the queue; of
    // three, the third ends up as m_client.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The newest client takes over; earlier ones stay connected but get
        // nothing more.
        m_client = socket;
        m_hasClient.store(true);
        connect(socket, &QTcpSocket::disconnected, this,
                &RemoteSignalChannel::handleIncomingRemoteSignalDisconnection, Qt::DirectConnection);
    }
}

void RemoteSignalChannel::handleIncomingRemoteSignalDisconnection()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // An older client's departure leaves the current one in place. If the current one leaves, no
    // earlier client takes over again.
    if (socket == m_client) {
        m_client = nullptr;
        m_hasClient.store(false);
    }
    // Deletion waits for the event loop, since the socket is still emitting its signal.
    socket->deleteLater();
}

QString RemoteSignalChannel::buildRecord(int event, int line, const QString &text, bool *wellFormed)
{
    // Keeping empty parts makes "486#*#" a pair with an empty phrase. "Busy" or a text with two
    // separators is no pair: the code stays -1 and the whole text becomes the message. "abc#*#x"
    // is a pair with code 0.
    const QStringList parts = text.split(FieldSeparator, Qt::KeepEmptyParts);
    int sipCode = -1;
    QString message = text;
    const bool pair = parts.size() == 2;
    if (pair) {
        bool ok = false;
        sipCode = parts.at(0).toInt(&ok, 10);
        if (!ok)
            sipCode = 0;
        message = parts.at(1);
    }
    if (wellFormed)
        *wellFormed = pair;
    // Escaped as XML text, so that a reader's unescaping gives the text
    // back unchanged ("&lt;" in a phrase stays "&lt;").
    message.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    // Must follow the ampersand step, or "<" would end up as "&amp;lt;".
    message.replace(QLatin1Char('<'), QStringLiteral("&lt;"));

    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>     <ORXEventSignal>\n")
        + QStringLiteral("<EventType>") + QString::number(event) + QStringLiteral("</EventType>\n")
        + QStringLiteral("<OrxLine>") + QString::number(line) + QStringLiteral("</OrxLine>\n")
        + QStringLiteral("<SipCode>") + QString::number(sipCode) + QStringLiteral("</SipCode>\n")
        + QStringLiteral("<SipMessage>") + message + QStringLiteral("</SipMessage>\n")
        + QStringLiteral("</ORXEventSignal>\r\n");
}

QByteArray RemoteSignalChannel::encodeRecord(const QString &record, const QByteArray &key)
{
    // A cipher context of its own for every record.
    Blowfish cipher;
    cipher.setKey(reinterpret_cast<const std::uint8_t *>(key.constData()),
                  static_cast<std::size_t>(key.size()));
    QByteArray bytes = record.toLatin1();
    // Rounds up to whole blocks: with Blowfish's 8 bytes, 20 bytes give 3 blocks and 4 zeros,
    // while 16 give 2 and no padding.
    const int blocks = (bytes.size() + int(Blowfish::BlockBytes) - 1) / int(Blowfish::BlockBytes);
    bytes.append(QByteArray(blocks * int(Blowfish::BlockBytes) - bytes.size(), '\0'));
    cipher.encrypt(reinterpret_cast<std::uint8_t *>(bytes.data()), static_cast<std::size_t>(bytes.size()));
    // Base64 contains no line breaks, so CR LF marks the end of a record.
    return bytes.toBase64() + "\r\n";
}

void RemoteSignalChannel::sendRemoteSignal(int event, int line, const QString &text)
{
    bool wellFormed = false;
    const QString record = buildRecord(event, line, text, &wellFormed);
    if (!wellFormed && m_logger) {
        m_logger->log(100, "The message to be sent via remote signal socket was malformed, sending as is: %s",
                      text.toUtf8().constData());
    }
    const QByteArray wireLine = encodeRecord(record, m_key);
    if (m_logger) {
        m_logger->log(10000, "The message (%d bytes) to be sent via remote signal socket is: %s",
                      int(wireLine.size()), wireLine.constData());
    }
    // The queued call holds its own copy of the line and is dropped if this object is destroyed
    // first.
    if (QThread::currentThread() == thread()) {
        writeToClient(wireLine);
    } else {
        // The socket belongs to this object's thread: write it there.
        QMetaObject::invokeMethod(this, [this, wireLine] { writeToClient(wireLine); }, Qt::QueuedConnection);
    }
}

void RemoteSignalChannel::writeToClient(const QByteArray &wireLine)
{
    // The QPointer turns null when its socket is destroyed, so a late queued write ends here.
    QTcpSocket *client = m_client.data();
    if (!client || !client->isValid())
        return;
    client->write(wireLine);
    client->flush();
}
