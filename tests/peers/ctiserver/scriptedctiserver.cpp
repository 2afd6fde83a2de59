/*
 * Plays a CTI server in the test's own thread, driven by signals and by waits that run the event
 * loop. Bytes from the newest client are gathered, cut into envelopes at the end tag, recorded and
 * compared with the first step of the script. A matching step moves its actions into one queue,
 * which perform() also feeds and a single runner empties in order. The queue and the records
 * belong to the server and outlive a connection; the receive buffer and the encrypted flag start
 * afresh with each client.
 */
#include "scriptedctiserver.h"

#include <QProcess>
#include <QTemporaryDir>

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <unistd.h>

namespace {

// Compared byte for byte with what the client sends, so tabs and line breaks count.
const QByteArray EnvelopeHead = QByteArrayLiteral("<ZCTI>\n\t<API>3.0</API>\n\t<CMD>\n\t\t");
const QByteArray EnvelopeTail = QByteArrayLiteral("\n\t</CMD>\n</ZCTI>");
const QByteArray EndTag = QByteArrayLiteral("</ZCTI>");

// A file that cannot be read gives empty bytes, hence a null certificate or key, and start() then
// returns false.
QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(CTISERVER_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ScriptedCtiServer::Action ScriptedCtiServer::Action::send(const QByteArray &bytes)
{
    Action action;
    action.kind = Send;
    action.bytes = bytes;
    return action;
}

ScriptedCtiServer::Action ScriptedCtiServer::Action::sendMessage(const QString &body)
{
    return send(ScriptedCtiServer::message(body));
}

ScriptedCtiServer::Action ScriptedCtiServer::Action::delay(int ms)
{
    Action action;
    action.kind = Delay;
    action.delayMs = ms;
    return action;
}

ScriptedCtiServer::Action ScriptedCtiServer::Action::close()
{
    Action action;
    action.kind = Close;
    return action;
}

ScriptedCtiServer::Action ScriptedCtiServer::Action::closeTlsOnly()
{
    Action action;
    action.kind = CloseTlsOnly;
    return action;
}

// The key is read as RSA; a key file of another algorithm would come out null.
ScriptedCtiServer::ScriptedCtiServer(QObject *parent)
    : QTcpServer(parent)
    , m_certificate(readData("ctiserver.crt"), QSsl::Pem)
    , m_key(readData("ctiserver.key"), QSsl::Rsa, QSsl::Pem)
{
}

ScriptedCtiServer::~ScriptedCtiServer()
{
    // Aborting here runs the disconnected handler while the members it touches still exist.
    if (m_client)
        m_client->abort();
    for (int descriptor : qAsConst(m_heldDescriptors))
        ::close(descriptor);
}

bool ScriptedCtiServer::start(quint16 port)
{
    if (m_certificate.isNull() || m_key.isNull())
        return false;
    QRandomGenerator *random = QRandomGenerator::global();
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The upper bounds are exclusive: the second and last bytes are 1 to 254, the third 0 to
        // 255. Drawn as 5, 0 and 9 they give 127.5.0.9.
        const quint32 ip = (127u << 24) | (random->bounded(1u, 255u) << 16) | (random->bounded(0u, 256u) << 8)
            | random->bounded(1u, 255u);
        // listen() fails when another process holds this address and port; the next attempt draws
        // a new address.
        if (listen(QHostAddress(ip), port))
            return true;
    }
    return false;
}

QString ScriptedCtiServer::address() const
{
    return serverAddress().toString();
}

// Needs the address that start() chose. The pair is replaced only once both parts have parsed, and
// connections accepted afterwards use it.
bool ScriptedCtiServer::issueAddressCertificate()
{
    const QString ip = address();
    QTemporaryDir dir;
    if (!isListening() || !dir.isValid())
        return false;
    const QString dataDir = QStringLiteral(CTISERVER_DATA_DIR);
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("leaf.key")),
                   QStringLiteral("-out"), dir.filePath(QStringLiteral("leaf.crt")),
                   QStringLiteral("-subj"), QStringLiteral("/CN=") + ip,
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:") + ip,
                   QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-CA"), dataDir + QStringLiteral("/ctiserver.crt"),
                   QStringLiteral("-CAkey"), dataDir + QStringLiteral("/ctiserver.key")});
    // Blocks without running the event loop, so clients get no answer meanwhile. A program that
    // cannot be started also ends up here as false.
    if (!openssl.waitForFinished(TestWaits::kEventMs) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0)
        return false;
    QFile certFile(dir.filePath(QStringLiteral("leaf.crt")));
    QFile keyFile(dir.filePath(QStringLiteral("leaf.key")));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    // Read into memory now, because the temporary directory goes away on return.
    const QSslCertificate certificate(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return false;
    m_certificate = certificate;
    m_key = key;
    return true;
}

// A step without actions still uses up its command, which then gets no answer.
void ScriptedCtiServer::expect(const QString &command, const QList<Action> &actions)
{
    m_script.append(Step {command, actions});
}

void ScriptedCtiServer::perform(const QList<Action> &actions)
{
    m_pending += actions;
    runActions();
}

void ScriptedCtiServer::send(const QByteArray &bytes)
{
    perform({Action::send(bytes)});
}

void ScriptedCtiServer::sendPieces(const QByteArray &bytes, const QList<int> &cuts, int gapMs)
{
    // Ten bytes with cuts 3 and 7 become bytes 0-2, a wait, 3-6, a wait, 7-9. The offsets must
    // ascend since each length is cut minus from.
    QList<Action> actions;
    int from = 0;
    for (int cut : cuts) {
        actions << Action::send(bytes.mid(from, cut - from)) << Action::delay(gapMs);
        from = cut;
    }
    actions << Action::send(bytes.mid(from));
    perform(actions);
}

void ScriptedCtiServer::closeConnection()
{
    perform({Action::close()});
}

bool ScriptedCtiServer::isClientConnected() const
{
    // True as soon as TCP is connected, even before the handshake has finished.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool ScriptedCtiServer::waitForCommands(int count, int timeoutMs)
{
    // The count runs over the server's whole life; a new connection does not reset it.
    return QTest::qWaitFor([&] { return m_commands.size() >= count; }, timeoutMs);
}

bool ScriptedCtiServer::waitForCommand(const QString &command, int from, int timeoutMs)
{
    // Pass the number of commands seen so far as from, or an earlier equal command satisfies the
    // wait at once.
    return QTest::qWaitFor([&] { return m_commands.indexOf(command, from) >= 0; }, timeoutMs);
}

bool ScriptedCtiServer::waitForEncryptedClient(int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_encrypted; }, timeoutMs);
}

QByteArray ScriptedCtiServer::message(const QString &body)
{
    // The body is inserted without escaping, so the caller supplies valid markup.
    return QByteArrayLiteral("<ZCTI>") + body.toUtf8() + EndTag;
}

QByteArray ScriptedCtiServer::envelope(const QString &command)
{
    return EnvelopeHead + command.toLatin1() + EnvelopeTail;
}

void ScriptedCtiServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    // When the descriptor is refused, the present client stays in place.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Abort while m_client still names the old socket: its disconnected handler then clears the
    // flag before the new connection sets up its own state.
    if (m_client)
        m_client->abort();
    m_client = socket;
    // Half an envelope left by the old client must not be joined to the new one's first bytes.
    m_rxBuffer.clear();
    m_encrypted = false;
    ++m_connectionCount;

    connect(socket, &QSslSocket::readyRead, this, &ScriptedCtiServer::onClientData);
    connect(socket, &QSslSocket::encrypted, this, [this] {
        m_encrypted = true;
        emit clientEncrypted();
    });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        // A replaced socket may report late and must not clear the flag of its successor.
        if (socket == m_client)
            m_encrypted = false;
        emit clientDisconnected();
        socket->deleteLater();
    });
    // The connection is already counted and wired up here; only the TLS side stays mute.
    if (!m_answersHandshake)
        return;
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setProtocol(QSsl::TlsV1_2OrLater);
    socket->startServerEncryption();
}

void ScriptedCtiServer::onClientData()
{
    auto *socket = qobject_cast<QSslSocket *>(sender());
    // Data from a socket that is no longer the newest is ignored.
    if (!socket || socket != m_client)
        return;
    m_rxBuffer += socket->readAll();
    // One read may hold several envelopes or part of one: two and a half give two calls, and the
    // half waits for more data.
    for (;;) {
        const int pos = m_rxBuffer.indexOf(EndTag);
        if (pos < 0)
            break;
        const QByteArray raw = m_rxBuffer.left(pos + EndTag.size());
        // Removed before handling, since a slot on commandReceived may run the event loop and come
        // back here.
        m_rxBuffer.remove(0, raw.size());
        handleEnvelope(raw);
    }
}

void ScriptedCtiServer::handleEnvelope(const QByteArray &raw)
{
    // Tested before any record is made, so such a message neither counts nor uses up a step.
    if (m_ignoresKeepAlives && raw == envelope(QStringLiteral("<KeepAlive/>")))
        return;
    m_envelopes.append(raw);
    QString command;
    // The size test keeps the length given to mid() from going negative.
    if (raw.startsWith(EnvelopeHead) && raw.endsWith(EnvelopeTail)
        && raw.size() >= EnvelopeHead.size() + EnvelopeTail.size()) {
        command = QString::fromLatin1(raw.mid(EnvelopeHead.size(), raw.size() - EnvelopeHead.size()
                                                                       - EnvelopeTail.size()));
    } else {
        // A malformed envelope counts as a command with its whole text, and a step with an empty
        // command would still match it.
        command = QString::fromLatin1(raw);
        m_mismatches.append(QStringLiteral("malformed envelope: ") + command);
    }
    m_commands.append(command);

    if (!m_script.isEmpty()) {
        const Step &next = m_script.first();
        if (next.command.isEmpty() || next.command == command) {
            // next refers into the script and must not be read after takeFirst().
            m_pending += m_script.takeFirst().actions;
        } else {
            m_mismatches.append(QStringLiteral("expected: ") + next.command + QStringLiteral("\nreceived: ")
                                + command);
        }
    }
    // The step's actions are queued already, so whatever a slot adds with perform() goes behind
    // them.
    emit commandReceived(command);
    runActions();
}

void ScriptedCtiServer::runActions()
{
    // m_waiting holds the queue shut during a delay; the timer below opens it and resumes the
    // loop.
    while (!m_waiting && !m_pending.isEmpty()) {
        // Taken off the queue before it runs, so a nested call cannot run it twice.
        const Action action = m_pending.takeFirst();
        switch (action.kind) {
        case Action::Send:
            // Without a client the bytes are dropped, not kept for the next one.
            if (m_client) {
                m_client->write(action.bytes);
                // Flushed for each action, so that pieces are not collected in the socket's buffer
                // and sent together.
                m_client->flush();
            }
            break;
        case Action::Delay:
            m_waiting = true;
            QTimer::singleShot(action.delayMs, this, [this] {
                m_waiting = false;
                runActions();
            });
            break;
        case Action::Close:
            if (m_client)
                m_client->disconnectFromHost();
            break;
        case Action::CloseTlsOnly:
            if (m_client) {
                // The socket closes only its own descriptor (no shutdown),
                // so a second descriptor keeps the TCP connection up.
                const int held = ::dup(int(m_client->socketDescriptor()));
                // The copy is taken before the disconnect, while the descriptor is still valid. If
                // dup() fails, the TCP connection closes too.
                if (held >= 0)
                    m_heldDescriptors.append(held);
                m_client->disconnectFromHost();
            }
            break;
        }
    }
}
