#include "stacknamerelay.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr int HeaderSize = 12;
constexpr quint16 NameServerPort = 53;
// A query whose answer has not come in this long is forgotten (the stack
// has given it up long before).
constexpr qint64 ForgetAfterMs = 30000;

quint16 idOf(const QByteArray &message)
{
    return quint16((quint8(message.at(0)) << 8) | quint8(message.at(1)));
}

// The end of the question section of a query with one question, or -1.
int questionEnd(const QByteArray &query)
{
    int at = HeaderSize;
    while (at < query.size()) {
        const int length = quint8(query.at(at));
        if (length == 0)
            return at + 1 + 4 <= query.size() ? at + 1 + 4 : -1;
        // Compression has no place in a question the stack writes.
        if (length > 63)
            return -1;
        at += 1 + length;
    }
    return -1;
}

} // namespace

StackNameRelay::StackNameRelay(QObject *parent)
    : QObject(parent)
    , m_stackSide(new QUdpSocket(this))
    , m_upstream(new QUdpSocket(this))
    , m_cleanup(new QTimer(this))
{
    if (!m_stackSide->bind(QHostAddress(QHostAddress::LocalHost), 0))
        return;
    // Answers from name servers of either family come to one socket.
    if (!m_upstream->bind(QHostAddress(QHostAddress::Any), 0)) {
        m_stackSide->close();
        return;
    }
    connect(m_stackSide, &QUdpSocket::readyRead, this, &StackNameRelay::readQueries);
    connect(m_upstream, &QUdpSocket::readyRead, this, &StackNameRelay::readAnswers);
    connect(m_cleanup, &QTimer::timeout, this, &StackNameRelay::forgetOldQueries);
    m_cleanup->start(ForgetAfterMs / 2);
}

StackNameRelay::~StackNameRelay() = default;

quint16 StackNameRelay::port() const
{
    return m_stackSide->state() == QAbstractSocket::BoundState ? m_stackSide->localPort() : 0;
}

void StackNameRelay::setServers(const QList<QHostAddress> &servers)
{
    m_servers = servers;
}

QByteArray StackNameRelay::serverFailure(const QByteArray &query)
{
    if (query.size() < HeaderSize)
        return QByteArray();
    const int end = questionEnd(query);
    QByteArray answer = query.left(end > 0 ? end : HeaderSize);
    // An answer (QR), the query's opcode and recursion wish, recursion
    // available, code 2: server failure.
    answer[2] = char((quint8(query.at(2)) & 0x79) | 0x80);
    answer[3] = char(0x80 | 0x02);
    const char questions = end > 0 ? 1 : 0;
    const char counts[8] = { 0, questions, 0, 0, 0, 0, 0, 0 };
    answer.replace(4, 8, counts, 8);
    return answer;
}

QByteArray StackNameRelay::questionName(const QByteArray &query)
{
    if (questionEnd(query) < 0)
        return QByteArray();
    QByteArray name;
    int at = HeaderSize;
    while (const int length = quint8(query.at(at))) {
        if (!name.isEmpty())
            name += '.';
        name += query.mid(at + 1, length);
        at += 1 + length;
    }
    return name;
}

void StackNameRelay::readQueries()
{
    while (m_stackSide->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_stackSide->receiveDatagram();
        if (datagram.data().size() >= HeaderSize)
            relay(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void StackNameRelay::relay(const QByteArray &query, const QHostAddress &client, quint16 clientPort)
{
    const quint16 id = idOf(query);
    Pending &pending = m_pending[id];
    // The stack sends a query again when no answer came: the next server
    // gets it then.
    const bool again = pending.clientPort == clientPort && pending.client == client && pending.sentAt != 0;
    if (!again)
        pending.nextServer = 0;
    pending.client = client;
    pending.clientPort = clientPort;
    pending.sentAt = QDateTime::currentMSecsSinceEpoch();
    const int count = m_servers.size();
    for (int tried = 0; tried < count; ++tried) {
        const int index = (pending.nextServer + tried) % count;
        // A server with no route to it fails here at once.
        if (m_upstream->writeDatagram(query, m_servers.at(index), NameServerPort) == query.size()) {
            pending.nextServer = (index + 1) % count;
            return;
        }
    }
    m_pending.remove(id);
    m_stackSide->writeDatagram(serverFailure(query), client, clientPort);
    emit lookupFailed(questionName(query));
}

void StackNameRelay::readAnswers()
{
    while (m_upstream->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_upstream->receiveDatagram();
        const QByteArray answer = datagram.data();
        if (answer.size() < HeaderSize || datagram.senderPort() != NameServerPort)
            continue;
        // Only the servers asked answer (an IPv4 server's answer comes in
        // as a mapped address on the dual-stack socket).
        bool fromServer = false;
        for (const QHostAddress &server : qAsConst(m_servers))
            fromServer = fromServer || server.isEqual(datagram.senderAddress(), QHostAddress::TolerantConversion);
        const auto pending = m_pending.constFind(idOf(answer));
        if (!fromServer || pending == m_pending.constEnd())
            continue;
        m_stackSide->writeDatagram(answer, pending->client, pending->clientPort);
        m_pending.erase(pending);
    }
}

void StackNameRelay::forgetOldQueries()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (now - it->sentAt > ForgetAfterMs)
            it = m_pending.erase(it);
        else
            ++it;
    }
}
