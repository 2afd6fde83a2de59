/*
 * Carries one HTTP request over a raw TCP socket up to a parsed answer. The constructor starts two
 * timers and queues connectToPhone; the connected socket triggers sendRequest, and arriving bytes
 * or a close lead to readAnswer, which gathers them in m_in until answerComplete finds a whole
 * answer. A 401 can send the flow through answerChallenge back to connectToPhone. Success and
 * failure both end in finish, which stops the timers and queues the signals; a failure passes
 * giveUp first, which resets the connection. After that isFinished() turns late events away.
 */
#include "devices/phonehttpreply.h"

#include <QTcpSocket>
#include <QTimer>

#include <cstring>

#include "devices/httpchallenge.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// Bytes the socket's kernel side still holds for the peer: not yet sent,
// or sent and not acknowledged by the peer's TCP. -1 when unknown.
int heldByKernel(const QTcpSocket *socket)
{
    // A socket without a native descriptor reports -1. The caller compares the result with 0, so
    // an unknown amount counts as not delivered.
    const qintptr fd = socket->socketDescriptor();
    int bytes = 0;
    if (fd < 0 || ::ioctl(int(fd), SIOCOUTQ, &bytes) != 0)
        return -1;
    return bytes;
}

QNetworkReply::NetworkError errorOfStatus(int status)
{
    // Called for statuses from 400 up. Codes without a case of their own fall into two groups: 502
    // gives UnknownServerError, 410 gives UnknownContentError.
    switch (status) {
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status >= 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

} // namespace

PhoneHttpReply::PhoneHttpReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request,
                               const QByteArray &body, const QSharedPointer<HttpChallenge> &challenge,
                               QObject *parent)
    : QNetworkReply(parent),
      m_method(operation == QNetworkAccessManager::PostOperation ? "POST" : "GET"),
      m_body(body),
      m_challenge(challenge),
      m_deliveryTimer(new QTimer(this)),
      m_answerTimer(new QTimer(this))
{
    setRequest(request);
    setOperation(operation);
    setUrl(request.url());
    // A reply has to be open before read() will pass calls on to readData.
    open(QIODevice::ReadOnly);

    const QUrl url = request.url();
    // The target is path and query in encoded form, for example "/a%20b?x=1", without host or
    // credentials. sendRequest uses the same bytes in the request line and for the authorization,
    // and the two must stay equal for a digest to match.
    m_target = url.path(QUrl::FullyEncoded).toLatin1();
    if (m_target.isEmpty())
        m_target = "/";
    if (url.hasQuery())
        m_target += '?' + url.query(QUrl::FullyEncoded).toLatin1();

    m_deliveryTimer->setObjectName(QStringLiteral("phoneDeliveryTimer"));
    m_deliveryTimer->setSingleShot(true);
    m_answerTimer->setObjectName(QStringLiteral("phoneAnswerTimer"));
    m_answerTimer->setSingleShot(true);
    connect(m_deliveryTimer, &QTimer::timeout, this, &PhoneHttpReply::checkDelivery);
    connect(m_answerTimer, &QTimer::timeout, this, [this] {
        giveUp(TimeoutError, QStringLiteral("The phone did not answer"));
    });
    // Both timers count from the same moment: the delivery check comes after 4 seconds, and the 30
    // seconds for the answer include them.
    m_deliveryTimer->start(DeliveryTimeoutMs);
    m_answerTimer->start(AnswerTimeoutMs);
    // Whoever made the request hears of its end by finished(), connected
    // once this constructor has returned.
    QMetaObject::invokeMethod(this, &PhoneHttpReply::connectToPhone, Qt::QueuedConnection);
}

// Deleted with its client before its end (the session ends, the phone is
// let go), a request is not given up: its connection closes as usual and
// the kernel still delivers what it holds, so the emptied Action URLs of a
// log-off reach a phone that takes them late. Only a request given up, and
// told as failed, is taken back.
PhoneHttpReply::~PhoneHttpReply() = default;

void PhoneHttpReply::connectToPhone()
{
    // The call was queued, so abort() may have ended the request before any connection was made.
    if (isFinished())
        return;
    // Counts connections, not requests: answerChallenge accepts no further round once three have
    // been opened.
    ++m_attempts;
    // A repeated attempt must start empty, or the bytes of the earlier 401 would be parsed as the
    // new answer.
    m_requestWritten = false;
    m_in.clear();
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, &PhoneHttpReply::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &PhoneHttpReply::readAnswer);
    // The close leads to readAnswer as well, because an answer without a stated length is complete
    // only then.
    connect(m_socket, &QTcpSocket::disconnected, this, &PhoneHttpReply::readAnswer);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &PhoneHttpReply::onSocketError);
    m_socket->connectToHost(url().host(), quint16(url().port(80)));
}

void PhoneHttpReply::sendRequest()
{
    const QUrl u = url();
    // An IPv6 host contains colons and needs brackets, or its last group would read as a port. The
    // port is added only when it is given and differs from 80.
    const QByteArray host = u.host(QUrl::FullyEncoded).toLatin1();
    QByteArray head = m_method + ' ' + m_target + " HTTP/1.1\r\nHost: "
        + (host.contains(':') ? '[' + host + ']' : host);
    if (u.port() > 0 && u.port() != 80)
        head += ':' + QByteArray::number(u.port());
    head += "\r\nConnection: close\r\n";
    for (const QByteArray &name : request().rawHeaderList())
        head += name + ": " + request().rawHeader(name) + "\r\n";
    m_sentCredentials = false;
    // Until a challenge has been kept, the request goes out without credentials and the phone's
    // 401 supplies one. The flag lets answerChallenge tell a first demand from a refusal.
    if (!u.userName().isEmpty() && m_challenge->isValid()) {
        head += "Authorization: "
            + m_challenge->authorization(u.userName(), u.password(), m_method, m_target) + "\r\n";
        m_sentCredentials = true;
    }
    // Written for an empty body too, as 0, so the phone need not guess where a POST ends.
    if (m_method == "POST")
        head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
    // write() only fills the socket's buffer. The flag therefore means handed over, and
    // checkDelivery looks separately at how far the bytes got.
    m_socket->write(head + "\r\n" + m_body);
    m_requestWritten = true;
}

void PhoneHttpReply::readAnswer()
{
    if (isFinished() || !m_socket)
        return;
    m_in += m_socket->readAll();
    // The state is looked at after the remaining bytes are read, so an answer that arrives
    // together with the close is judged whole.
    const bool closed = m_socket->state() == QAbstractSocket::UnconnectedState;
    if (answerComplete(closed)) {
        // True means a new connection is already under way, and finishing here would end it. On
        // false the 401 goes to the receivers as an authentication error.
        if (m_status == 401 && answerChallenge())
            return;
        finish();
    } else if (closed) {
        giveUp(RemoteHostClosedError, QStringLiteral("The phone closed the connection without an answer"));
    }
}

void PhoneHttpReply::onSocketError()
{
    if (isFinished() || !m_socket)
        return;
    // If readAnswer finds the answer incomplete while the socket is not yet unconnected, it ends
    // nothing; the disconnected signal calls it again.
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // An answer may end with the connection; readAnswer tells.
        readAnswer();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        giveUp(ConnectionRefusedError, m_socket->errorString());
        return;
    case QAbstractSocket::HostNotFoundError:
        giveUp(HostNotFoundError, m_socket->errorString());
        return;
    case QAbstractSocket::SocketTimeoutError:
        giveUp(TimeoutError, m_socket->errorString());
        return;
    default:
        giveUp(UnknownNetworkError, m_socket->errorString());
        return;
    }
}

void PhoneHttpReply::checkDelivery()
{
    if (isFinished())
        return;
    // Each condition covers one stage: connected, written, out of the socket's buffer,
    // acknowledged by the phone's TCP. If 300 bytes are still unacknowledged, the request is given
    // up. If all is delivered, nothing happens here and the answer timer runs on.
    const bool delivered = m_socket && m_requestWritten && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->bytesToWrite() == 0 && heldByKernel(m_socket) == 0;
    if (!delivered)
        giveUp(TimeoutError, QStringLiteral("The phone did not take the request in"));
}

bool PhoneHttpReply::answerComplete(bool closed)
{
    for (;;) {
        // Without the blank line after the headers there is no answer yet, even on a closed
        // connection; readAnswer then gives up.
        const int headEnd = m_in.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes. "HTTP/1.1 404 Not Found" gives status 404 and the reason "Not Found", joined
        // again from its two words.
        const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        const int status = statusLine.value(1).toInt();
        if (status >= 100 && status < 200) {
            // An interim answer ("100 Continue"): the real one follows.
            m_in.remove(0, headEnd + 4);
            continue;
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        // -1 stands for no Content-Length, which differs from 0: a stated 0 is a complete, empty
        // body at once.
        qint64 length = -1;
        bool chunked = false;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
                chunked = value.toLower().contains("chunked");
        }
        // The body is taken apart from its start on each call and the members are set only at the
        // end, so a partial answer leaves no trace in them.
        const QByteArray rest = m_in.mid(headEnd + 4);
        QByteArray body;
        if (status == 204 || status == 304) {
            // No body.
        } else if (chunked) {
            // Chunked coding takes precedence over a Content-Length. With "5", "hello" and "0" on
            // lines of their own, the size line ends at 3, "hello" is taken from there, and 3 + 5
            // + 2 puts the next size line at 10, where 0 ends the body.
            int at = 0;
            for (;;) {
                const int lineEnd = rest.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return closed;
                bool ok = false;
                // Sizes are hexadecimal, so "1a" means 26 bytes; what follows a semicolon is an
                // extension and is dropped.
                const qint64 size = rest.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                at = lineEnd + 2;
                if (!ok || size == 0)
                    break;
                if (rest.size() < at + size)
                    return closed;
                body += rest.mid(at, size);
                at += int(size) + 2;
            }
        } else if (length >= 0) {
            // Too few bytes mean waiting, and after a close they mean failure. Bytes beyond the
            // stated length are cut off.
            if (rest.size() < length)
                return false;
            body = rest.left(int(length));
        } else if (!closed) {
            // The answer ends with the connection.
            return false;
        } else {
            body = rest;
        }
        m_status = status;
        m_reason = statusLine.mid(2).join(' ');
        m_headers = headers;
        m_answerBody = body;
        return true;
    }
}

bool PhoneHttpReply::answerChallenge()
{
    const QUrl u = url();
    // A URL without a user name has nothing to answer with.
    if (u.userName().isEmpty() || m_attempts >= 3)
        return false;
    // The header may come several times, one for each scheme offered, so all are gathered before
    // one is chosen.
    QList<QByteArray> offered;
    for (const auto &h : qAsConst(m_headers)) {
        if (h.first.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            offered << h.second;
    }
    const HttpChallenge challenge = HttpChallenge::choose(offered);
    // Credentials sent and refused are refused, unless only the phone's
    // nonce had expired.
    if (!challenge.isValid() || (m_sentCredentials && !challenge.isStale()))
        return false;
    *m_challenge = challenge;
    // The challenge now sits in the object shared with the client's other requests. The 401 is
    // wiped here, since finish would otherwise report its status if the repeat failed. Both timers
    // start anew, giving the second connection its full 4 and 30 seconds.
    resetConnection();
    m_status = 0;
    m_headers.clear();
    m_answerBody.clear();
    m_deliveryTimer->start(DeliveryTimeoutMs);
    m_answerTimer->start(AnswerTimeoutMs);
    connectToPhone();
    return true;
}

void PhoneHttpReply::resetConnection()
{
    if (!m_socket)
        return;
    // Disconnected first, so that signals sent by abort() below cannot re-enter readAnswer or
    // onSocketError.
    m_socket->disconnect(this);
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        // Closed now with a reset: the kernel keeps nothing to retransmit.
        const linger reset{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    // The linger option must be set before this closes the descriptor. The object goes by
    // deleteLater because this may run inside one of its own signals.
    m_socket->abort();
    m_socket->deleteLater();
    m_socket = nullptr;
}

void PhoneHttpReply::giveUp(NetworkError error, const QString &text)
{
    if (isFinished())
        return;
    // The order matters: the reset must come before finish, which would close the socket without
    // the linger option, and the error must be set before finish announces the end.
    resetConnection();
    setError(error, text);
    finish();
}

void PhoneHttpReply::abort()
{
    // Does nothing on a finished reply, so its answer or earlier error stands.
    giveUp(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void PhoneHttpReply::finish()
{
    m_deliveryTimer->stop();
    m_answerTimer->stop();
    if (m_socket) {
        // The whole answer is in: nothing of ours is left to send.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Zero means no answer came in, so there are no attributes or headers to hand on.
    if (m_status > 0) {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
        setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reason);
        for (const auto &h : qAsConst(m_headers))
            setRawHeader(h.first, h.second);
        // An error already set is kept; the status supplies one only when there is none.
        if (m_status >= 400 && error() == NoError)
            setError(errorOfStatus(m_status), QString::fromLatin1(m_reason));
    }
    setFinished(true);
    // Told from the event loop, with no code of the socket's under the
    // receivers: they may delete the reply, or the client with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit metaDataChanged();
            if (!m_answerBody.isEmpty())
                emit readyRead();
            emit finished();
        },
        Qt::QueuedConnection);
}

qint64 PhoneHttpReply::bytesAvailable() const
{
    // The base class adds what it has buffered itself. With 100 bytes of body and 40 taken by
    // readData, 60 are left here.
    return m_answerBody.size() - m_readPos + QIODevice::bytesAvailable();
}

qint64 PhoneHttpReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_answerBody.size()) - m_readPos);
    // -1 marks the end of the data, while 0 only says that nothing is there yet.
    if (n <= 0)
        return isFinished() ? -1 : 0;
    memcpy(data, m_answerBody.constData() + m_readPos, size_t(n));
    m_readPos += n;
    return n;
}
