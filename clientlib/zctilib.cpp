#include "zctilib.h"

#include "callhistorybuilder.h"
#include "ctidebugtrace.h"

#include "ravinlogger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSslSocket>
#include <QStandardItemModel>
#include <QElapsedTimer>
#include <QTimer>

#include <poll.h>

namespace {

const QString NoneYet = QStringLiteral("&NONE&");
constexpr quint16 CtiServerPort = 5039;
constexpr int KeepAliveIntervalMs = 30000;
const QString PasswordMask = QStringLiteral("********");

QString envelopeOf(const QString &cmd)
{
    return QStringLiteral("<ZCTI>\n\t<API>3.0</API>\n\t<CMD>\n\t\t") + cmd + QStringLiteral("\n\t</CMD>\n</ZCTI>");
}

QString defaultLogPath()
{
    return QDir::homePath() + QStringLiteral("/ZCti/zctiLibLog.txt");
}

} // namespace

ZCtiLib::ZCtiLib(int unused, QString clientVersion, QObject *parent)
    : QObject(parent)
    , m_serverAddress(QStringLiteral("127.0.0.1"))
    , m_password(NoneYet)
    , m_exten(NoneYet)
    , m_username(NoneYet)
    , m_apiVersion(QStringLiteral("3.0"))
    , m_clientVersion(clientVersion)
{
    Q_UNUSED(unused)
}

ZCtiLib::~ZCtiLib()
{
    // Nothing is handed on any more: what waited goes out before the log-off.
    writeHeldCommands();
    if (!m_loggedOff && isConnected())
        writeEnvelope(envelopeOf(QStringLiteral("<Logoff/>")));
    m_phoneAuthorized = false;
    if (m_socket) {
        // No more socket reports into an object that is going away.
        m_socket->disconnect(this);
        if (m_socket->isOpen()) {
            // Lets the log-off leave before the connection closes.
            m_socket->disconnectFromHost();
            m_socket->deleteLater();
        } else {
            delete m_socket;
        }
        m_socket = nullptr;
    }
}

void ZCtiLib::init()
{
    initLogger(defaultLogPath());

    m_keepAliveTimer = new QTimer(this);
    m_keepAliveTimer->setObjectName(QStringLiteral("keepAliveTimer"));
    connect(m_keepAliveTimer, SIGNAL(timeout()), this, SLOT(sendKeepAlive()));
    m_answerTimer = new QTimer(this);
    m_answerTimer->setObjectName(QStringLiteral("answerTimer"));
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, SIGNAL(timeout()), this, SLOT(onAnswerTimeout()));
    // The end of a turn of messages and the start of the next, once the
    // event loop has served what waits (a timer, not a posted call: posted
    // calls would be served before the window's input and timers).
    m_dispatchTimer = new QTimer(this);
    m_dispatchTimer->setObjectName(QStringLiteral("dispatchTimer"));
    m_dispatchTimer->setSingleShot(true);
    m_dispatchTimer->setInterval(0);
    connect(m_dispatchTimer, SIGNAL(timeout()), this, SLOT(onDispatchTurn()));
    // Commands waiting for the server's bytes to be read are tried again
    // each time the event loop comes round, after the socket has been
    // served. Not from the socket's report of new data: while the secure
    // socket hands that on it keeps what is written until the report's
    // handlers return, a whole turn of message handlers later.
    m_heldTimer = new QTimer(this);
    m_heldTimer->setObjectName(QStringLiteral("heldCommandsTimer"));
    m_heldTimer->setSingleShot(true);
    m_heldTimer->setInterval(0);
    connect(m_heldTimer, &QTimer::timeout, this, &ZCtiLib::sendHeldCommands);

    initZLoggerModel();
    initPhoneCdrModel();
    // This first model is never handed out (every call list makes its own),
    // so it goes with this object.
    m_cdrModel->setParent(this);
    m_cdrBuilder = new CallHistoryBuilder(this);
    connect(m_cdrBuilder, &CallHistoryBuilder::modelReady, this, &ZCtiLib::publishCallHistory);
}

void ZCtiLib::initLogger(QString filename)
{
    RavinLogger *ravin = RavinLogger::instance(QStringLiteral("Default RavinLogger"));
    ravin->setEncasingChars(QLatin1Char('['), QLatin1Char(']'));
    ravin->setSpacingChar(QLatin1Char(' '));
    WriterConfig config;
    config.maxFileSizeMiB = 10;
    m_logger = ravin->createFileLogger(QStringLiteral("ZctiLib"), filename, config);
    if (m_logger)
        m_logger->setModuleName(QStringLiteral("ZCTILIB"));
}

void ZCtiLib::setZelvanoAddress(QString addr)
{
    m_serverAddress = addr;
}

void ZCtiLib::connectToZelvano(QString user, QString pwd)
{
    m_username = user;
    m_password = pwd;

    if (m_socket && m_socket->isOpen() && m_socket->state() == QAbstractSocket::ConnectedState) {
        sendZelvanoAuth();
        return;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    initSslSocket();
    m_loginPending = false;
    m_logoffPending = false;
    // The answer time starts with the TCP connection (onTcpConnected): until
    // then the socket walks through the server's addresses, each with a
    // connect time-out of its own, and a name whose first address does not
    // answer is reached on the next one.
    m_answerTimer->stop();
    m_socket->connectToHostEncrypted(m_serverAddress, CtiServerPort, QIODevice::ReadWrite,
                                     QAbstractSocket::AnyIPProtocol);
}

void ZCtiLib::disconnectFromZelvano()
{
    sendCmd(QStringLiteral("<Logoff/>"));
    m_loggedOff = true;
    m_phoneAuthorized = false;
    // Nothing more goes to the server after a log-off; the connection ends
    // once the server has confirmed it (<LoggedOff>). A server that no
    // longer answers would keep the user logged in for good: the
    // confirmation is awaited for the answer time at most, from the first
    // log-off on.
    if (m_keepAliveTimer)
        m_keepAliveTimer->stop();
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && !m_logoffPending && m_answerTimer) {
        m_logoffPending = true;
        m_loginPending = false;
        m_answerTimer->start(m_answerTimeoutMs);
    }
}

bool ZCtiLib::endPendingLogoff()
{
    if (!m_logoffPending)
        return false;
    m_logoffPending = false;
    m_answerTimer->stop();
    m_contactsWatcher.disconnect();
    m_extensWatcher.disconnect();
    m_phoneAuthorized = false;
    emit unloggedFromZelvano(QStringLiteral("UserRequest"));
    return true;
}

void ZCtiLib::flushCommands(int timeoutMs)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    writeHeldCommands();
    QDeadlineTimer deadline(timeoutMs);
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0 && !deadline.hasExpired()
           && m_socket->waitForBytesWritten(int(deadline.remainingTime()))) {
    }
}

bool ZCtiLib::isConnected()
{
    // A refused or failed connection leaves the socket open but unconnected;
    // callers that reconnect only when not connected must see it as closed.
    return m_socket && m_socket->isOpen() && m_socket->state() != QAbstractSocket::UnconnectedState;
}

void ZCtiLib::setReceiveLimit(int bytes)
{
    m_receiveLimit = bytes;
}

void ZCtiLib::setAnswerTimeout(int ms)
{
    m_answerTimeoutMs = ms;
}

void ZCtiLib::ignoreSslErrors(bool b)
{
    m_ignoreSslErrors = b;
}

QString ZCtiLib::getExten()
{
    return m_exten;
}

QString ZCtiLib::getUsername()
{
    return m_username;
}

QString ZCtiLib::getApiVers()
{
    return m_apiVersion;
}

void ZCtiLib::sendCmd(QString cmd)
{
    if (!isConnected())
        return;

    const QString envelope = envelopeOf(cmd);
    // A command goes out at once, also while the server's messages wait for
    // their handlers (the thousands of statuses of a wake-up or of a
    // reconnection to a big PBX): the user's answer or hang-up must not
    // wait behind them.
    //
    // A server that closed the connection answers the next command with a
    // reset, and the socket then throws away what it has not read yet: the
    // rest of what the server sent before it closed (after a sleep, the
    // program's overdue timers wrote while that was still coming in, and a
    // chat and a call's end were lost). So a command asked for while the
    // server's bytes (or its close) still wait in the system waits for them
    // to be read, not handled: the handlers pause, the event loop reads the
    // socket at once, and the command goes out (or goes with the connection
    // when the close came with them). Commands keep their order.
    if (m_heldTimer && (!m_heldCommands.isEmpty() || serverBytesUnread())) {
        if (m_heldCommands.isEmpty()) {
            m_heldLooks = 0;
            m_heldTimer->start();
        }
        m_heldCommands.append(envelope);
        return;
    }
    writeEnvelope(envelope);
}

bool ZCtiLib::serverBytesUnread() const
{
    const qintptr descriptor = m_socket ? m_socket->socketDescriptor() : -1;
    if (descriptor < 0)
        return false;
    pollfd waiting {static_cast<int>(descriptor), POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0 && (waiting.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void ZCtiLib::writeEnvelope(const QString &envelope)
{
    m_socket->write(envelope.toLatin1());
    m_socket->flush();
    // Logged under the name every command leaves by, held or not.
    logLine(RVNL::TracePriority, "void ZCtiLib::sendCmd(QString)") << maskedForLog(envelope) << RVNL::EndLine;
}

void ZCtiLib::sendHeldCommands()
{
    if (m_heldCommands.isEmpty())
        return;
    // More may have come in since the last read. A server that sends
    // faster than this side reads does not hold them back for long: the
    // reads come one after the other while they wait.
    if (serverBytesUnread() && ++m_heldLooks < HeldLooksMax) {
        if (m_heldTimer)
            m_heldTimer->start();
        return;
    }
    writeHeldCommands();
}

void ZCtiLib::writeHeldCommands()
{
    if (m_heldTimer)
        m_heldTimer->stop();
    while (!m_heldCommands.isEmpty()) {
        const QString envelope = m_heldCommands.takeFirst();
        if (isConnected())
            writeEnvelope(envelope);
    }
}

void ZCtiLib::sendZelvanoAuth()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO)
        << "Sending auth to ZCTIserver - username: " << m_username << RVNL::EndLine;
    m_loggedOff = false;
    m_logoffPending = false;
    m_loginPending = true;
    m_answerTimer->start(m_answerTimeoutMs);
    sendCmd(QStringLiteral("<Login><User>") + xmlEscaped(m_username) + QStringLiteral("</User><PWD>")
            + xmlEscaped(m_password) + QStringLiteral("</PWD><ClientVers>") + xmlEscaped(m_clientVersion)
            + QStringLiteral("</ClientVers></Login>"));
    m_keepAliveTimer->start(KeepAliveIntervalMs);
}

void ZCtiLib::sendKeepAlive()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "<KeepAlive> - SENDING KeepAlive Message." << RVNL::EndLine;
    sendCmd(QStringLiteral("<KeepAlive/>"));
}

void ZCtiLib::initSslSocket()
{
    m_socket = new QSslSocket;
    // A new connection never continues a message cut off on the last one,
    // nor answers a request of the last one.
    m_framer.clear();
    m_connectionEnds.clear();
    m_heldCommands.clear();
    if (m_heldTimer)
        m_heldTimer->stop();
    m_cdrRequests = 0;

    connect(m_socket, SIGNAL(connected()), this, SLOT(onTcpConnected()));
    connect(m_socket, SIGNAL(readyRead()), this, SLOT(handleServerData()));
    connect(m_socket, SIGNAL(encrypted()), this, SLOT(sendZelvanoAuth()));
    connect(m_socket, SIGNAL(disconnected()), this, SLOT(handleServerDisconnection()));
    connect(m_socket, SIGNAL(error(QAbstractSocket::SocketError)), this, SLOT(handleTcpError()));
    connect(m_socket, SIGNAL(sslErrors(QList<QSslError>)), this, SLOT(handleSslError(QList<QSslError>)));
    connect(m_socket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onSocketStateChanged(QAbstractSocket::SocketState)));

    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Sock is open " << (m_socket->isOpen() ? 1 : 0)
                                              << " - Sock is valid " << (m_socket->isValid() ? 1 : 0)
                                              << RVNL::EndLine;
}

void ZCtiLib::onTcpConnected()
{
    // A server that takes the connection and never completes the handshake
    // (or completes it a byte at a time) would hold the attempt for ever.
    m_answerTimer->start(m_answerTimeoutMs);
}

void ZCtiLib::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    qCDebug(ctiDebugTrace) << sender() << (m_socket ? m_socket->state() : QAbstractSocket::UnconnectedState)
        << "->" << state;
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "Socket state changed to " << int(state) << RVNL::EndLine;
}

void ZCtiLib::handleSslError(QList<QSslError> errors)
{
    for (const QSslError &error : qAsConst(errors))
        logLine(RVNL::ErrorPriority, Q_FUNC_INFO) << "Secure connection error: " << error.errorString()
                                                  << RVNL::EndLine;
    if (!m_ignoreSslErrors)
        return;
    auto *socket = qobject_cast<QSslSocket *>(sender());
    if (!socket)
        socket = m_socket;
    if (socket)
        socket->ignoreSslErrors();
}

void ZCtiLib::handleTcpError()
{
    QString text;
    auto *socket = qobject_cast<QAbstractSocket *>(sender());
    if (socket) {
        text = socket->errorString();
        // A server that answers the user's log-off by closing the connection
        // has ended the session as asked: no error.
        const bool asked = m_logoffPending && socket->error() == QAbstractSocket::RemoteHostClosedError;
        logLine(asked ? RVNL::TracePriority : RVNL::ErrorPriority, Q_FUNC_INFO)
            << "TCP socket reported an error :" << text << RVNL::EndLine;
        if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
            // A server that ends the TLS session but leaves the TCP
            // connection open would keep the socket connected for ever, and
            // the next login would go into the closed session: such a
            // connection is lost at once. (When the TCP connection closed
            // too, the socket is no longer connected by then.)
            QMetaObject::invokeMethod(
                socket,
                [socket] {
                    if (socket->state() == QAbstractSocket::ConnectedState)
                        socket->abort();
                },
                Qt::QueuedConnection);
        }
    }
    m_answerTimer->stop();
    m_loginPending = false;
    takeSocketRemains();
    queueConnectionEnd(false, text);
}

void ZCtiLib::handleServerDisconnection()
{
    logLine(RVNL::TracePriority, Q_FUNC_INFO) << "ZCTISERVER disconnected us." << RVNL::EndLine;
    // Closing drops what the socket still holds: it is taken first.
    takeSocketRemains();
    if (m_socket && m_socket->isOpen())
        m_socket->close();
    m_answerTimer->stop();
    m_loginPending = false;
    m_keepAliveTimer->stop();
    queueConnectionEnd(true, QString());
}

void ZCtiLib::takeSocketRemains()
{
    // The socket tells of new data once at a time: what it read while a
    // handler ran (one that spins an event loop) or just before it closed
    // may still wait in it.
    if (m_socket && m_socket->bytesAvailable() > 0)
        m_framer.append(m_socket->readAll());
}

void ZCtiLib::queueConnectionEnd(bool disconnection, const QString &error)
{
    // Messages the server sent before it closed (a chat, a call's end) are
    // handed on first: a window told of the end drops its connections and
    // would never hear them.
    m_connectionEnds.append({disconnection, error});
    if (m_handlersRunning == 0 && !m_turnCut)
        dispatchMessages();
}

void ZCtiLib::tellConnectionEnds()
{
    // A handler may open a new connection, which forgets what is left of
    // this one.
    while (!m_connectionEnds.isEmpty()) {
        const ConnectionEnd end = m_connectionEnds.takeFirst();
        if (end.disconnection) {
            endPendingLogoff();
        } else if (endPendingLogoff()) {
            continue;
        }
        // The next login answer wires the list builders again.
        m_contactsWatcher.disconnect();
        m_extensWatcher.disconnect();
        if (end.disconnection)
            emit disconnectedFromZelvano();
        else
            emit unloggedFromZelvano(end.error);
        m_phoneAuthorized = false;
    }
}

void ZCtiLib::handleServerData()
{
    if (!m_socket)
        return;
    m_framer.append(m_socket->readAll());
    dispatchMessages();
}

void ZCtiLib::dispatchMessages()
{
    // The messages at hand go to their handlers in turns of at most
    // DispatchSliceMs: between two turns the program's other events are
    // served (the window is painted, answers the user, its timers run). A
    // burst of two thousand ringing calls held the window for seconds in one
    // go. A turn lasts until the event loop comes round again (the dispatch
    // timer's tick), so the several reads the socket can hand over at once
    // share one turn. The messages keep their order.
    if (!m_turnClock.isValid()) {
        m_turnClock.start();
        if (m_dispatchTimer)
            m_dispatchTimer->start();
    }
    // The framer and the text are members, so a message handler that spins
    // a nested event loop (and reads more) leaves them consistent: the
    // handler's copy of the text is its own once the text is written again.
    for (;;) {
        // Commands waiting for the socket to be read end the turn at once.
        if (m_dispatchTimer && m_turnClock.isValid()
            && (m_turnClock.elapsed() >= DispatchSliceMs || !m_heldCommands.isEmpty())) {
            m_turnCut = true;
            return;
        }
        int dropped = 0;
        const bool taken = m_framer.takeMessage(m_rxText, &dropped);
        if (dropped > 0) {
            logLine(RVNL::WarningPriority, Q_FUNC_INFO) << "Server data outside a message dropped: " << dropped
                                                        << " characters." << RVNL::EndLine;
        }
        if (!taken)
            break;
        ++m_handlersRunning;
        parseServerData(m_rxText);
        --m_handlersRunning;
    }
    // A server that never ends its message must not make the buffer grow
    // without end: the connection is dropped (the disconnection is reported
    // as any other, and the normal reconnection follows). What counts is the
    // memory held, which small reads could make larger than their bytes.
    if (m_socket && m_framer.heldSize() > m_receiveLimit) {
        logLine(RVNL::ErrorPriority, Q_FUNC_INFO) << "Server message longer than " << m_receiveLimit
                                                  << " bytes without its end: dropping the connection." << RVNL::EndLine;
        m_framer.clear();
        m_socket->abort();
    }
    // Every message read before the connection ended has been handed on
    // (a handler still running finishes before the end is told).
    if (m_handlersRunning == 0)
        tellConnectionEnds();
}

void ZCtiLib::onDispatchTurn()
{
    // The event loop came round: a turn cut short goes on with a new one.
    m_turnClock.invalidate();
    if (m_turnCut) {
        m_turnCut = false;
        dispatchMessages();
    }
}

void ZCtiLib::onAnswerTimeout()
{
    if (!m_socket)
        return;
    if (m_logoffPending) {
        logLine(RVNL::WarningPriority, Q_FUNC_INFO)
            << QStringLiteral("The CTI server did not confirm the log-off within %1 s: closing the connection.")
                   .arg(m_answerTimeoutMs / 1000.0)
            << RVNL::EndLine;
        m_socket->disconnect(this);
        m_socket->abort();
        m_framer.clear();
        endPendingLogoff();
        return;
    }
    // The reason reaches the user (the tray's message on a failed attempt).
    const bool encrypted = m_socket->isEncrypted();
    const QString seconds = QString::number(m_answerTimeoutMs / 1000.0);
    const QString text = encrypted ? tr("Il server CTI non ha risposto all'accesso entro %1 s").arg(seconds)
                                   : tr("Il server CTI non ha completato la connessione sicura entro %1 s").arg(seconds);
    logLine(RVNL::ErrorPriority, Q_FUNC_INFO)
        << QStringLiteral("No answer from the CTI server within %1 s (%2): dropping the connection.")
               .arg(seconds, encrypted ? QStringLiteral("login") : QStringLiteral("secure connection"))
        << RVNL::EndLine;
    // A failed attempt, told once with its reason as a refused connection
    // is: the socket's own report of the abort would come without it.
    m_socket->disconnect(this);
    m_socket->abort();
    m_loginPending = false;
    m_keepAliveTimer->stop();
    m_framer.clear();
    m_contactsWatcher.disconnect();
    m_extensWatcher.disconnect();
    emit unloggedFromZelvano(text);
    m_phoneAuthorized = false;
}

Logger &ZCtiLib::logLine(RVNL::LogMessagePriorityType priority, const char *function)
{
    if (!m_logger)
        initLogger(defaultLogPath());
    return *m_logger << priority << QVariant(QString::fromLatin1(function));
}

QString ZCtiLib::xmlEscaped(const QString &value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString ZCtiLib::maskedForLog(const QString &envelope)
{
    QString masked = envelope;
    for (const QString &name : {QStringLiteral("PWD"), QStringLiteral("NewPWD"), QStringLiteral("SipSecret")}) {
        const QString open = QLatin1Char('<') + name + QLatin1Char('>');
        const QString close = QLatin1String("</") + name + QLatin1Char('>');
        int from = 0;
        for (;;) {
            const int start = masked.indexOf(open, from);
            if (start < 0)
                break;
            const int valueStart = start + open.size();
            const int end = masked.indexOf(close, valueStart);
            if (end < 0) {
                // No end tag: mask everything after the start tag.
                masked.replace(valueStart, masked.size() - valueStart, PasswordMask);
                break;
            }
            masked.replace(valueStart, end - valueStart, PasswordMask);
            from = valueStart + PasswordMask.size() + close.size();
        }
    }
    return masked;
}

void ZCtiLib::initZLoggerModel()
{
    if (!m_loggerModel)
        m_loggerModel = new QStandardItemModel(this);
    m_loggerModel->setColumnCount(6);
    m_loggerModel->setHorizontalHeaderLabels({tr("Uniqueid"), tr("Verbosity"), tr("Date"), tr("Message"),
                                              tr("Field1"), tr("Field2")});
}

void ZCtiLib::initPhoneCdrModel()
{
    m_cdrModel = new QStandardItemModel(0, 3);
    m_cdrModel->setHorizontalHeaderLabels({tr("T"), tr("Utente"), tr("Data")});
}
