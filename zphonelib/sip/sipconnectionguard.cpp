/*
 * Limits the TCP connections that peers hold open on one local port. A timer runs sweep(), which
 * has acceptedConnections() turn this process's descriptors into plain records,
 * connectionsToShut() choose among them by their figures alone, and then shuts the chosen ones
 * down. The text from peerName() links the two sides: the callback set by the owner must spell its
 * peers with the same function, or a call's connection is not recognised. Outside Linux the list
 * stays empty and a sweep does nothing.
 */
#include "sipconnectionguard.h"

#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
// The kernel's own description of a connection: the C library's lacks the
// bytes received.
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#endif
#include <arpa/inet.h>
#include <sys/socket.h>

namespace {
// The sweep's step adds to every bound: with a silent bound of 10000 ms, a connection is shut
// roughly 10 to 11 seconds after it was accepted.
constexpr int SweepIntervalMs = 1000;
#ifdef Q_OS_LINUX
// The kernel's number for an established connection.
constexpr int Established = 1;
#endif
} // namespace

SipConnectionGuard::SipConnectionGuard(int sipPort, QObject *parent)
    : QObject(parent)
    , m_port(sipPort)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &SipConnectionGuard::sweep);
    m_timer->start(SweepIntervalMs);
#ifdef Q_OS_LINUX
    // If this fails the pointer stays null, and acceptedConnections() then opens a list of its own
    // at each sweep.
    m_descriptorList = opendir("/proc/self/fd");
#endif
}

SipConnectionGuard::~SipConnectionGuard()
{
#ifdef Q_OS_LINUX
    if (m_descriptorList)
        closedir(static_cast<DIR *>(m_descriptorList));
#endif
}

QByteArray SipConnectionGuard::peerName(const void *socketAddress)
{
    const sockaddr *address = static_cast<const sockaddr *>(socketAddress);
    char text[INET6_ADDRSTRLEN] = {};
    if (address && address->sa_family == AF_INET) {
        const sockaddr_in *v4 = static_cast<const sockaddr_in *>(socketAddress);
        if (!inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text))
            return QByteArray();
        return QByteArray(text) + ':' + QByteArray::number(ntohs(v4->sin_port));
    }
    if (address && address->sa_family == AF_INET6) {
        const sockaddr_in6 *v6 = static_cast<const sockaddr_in6 *>(socketAddress);
        if (!inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text))
            return QByteArray();
        // The brackets keep the port apart from the colons of the IPv6 address itself.
        return '[' + QByteArray(text) + "]:" + QByteArray::number(ntohs(v6->sin6_port));
    }
    return QByteArray();
}

QList<SipConnectionGuard::Connection> SipConnectionGuard::acceptedConnections(int port, void *descriptorList)
{
    QList<Connection> connections;
#ifdef Q_OS_LINUX
    DIR *list = static_cast<DIR *>(descriptorList);
    const bool own = list == nullptr;
    if (own)
        list = opendir("/proc/self/fd");
    if (!list)
        return connections;
    // A kept list stands at its end after the previous sweep; without the rewind readdir() would
    // return nothing more.
    rewinddir(list);
    const int listFd = dirfd(list);
    while (const dirent *entry = readdir(list)) {
        bool number = false;
        const int fd = QByteArray(entry->d_name).toInt(&number);
        // Drops "." and "..", which are no numbers, and the descriptor of the listing itself.
        if (!number || fd == listFd)
            continue;
        int type = 0;
        int listening = 0;
        socklen_t length = sizeof type;
        // The call fails on files and pipes, so only sockets pass, and the type then drops UDP
        // ones.
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
            continue;
        length = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) != 0 || listening)
            continue;
        sockaddr_storage local{};
        length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length) != 0)
            continue;
        int localPort = -1;
        if (local.ss_family == AF_INET)
            localPort = ntohs(reinterpret_cast<const sockaddr_in *>(&local)->sin_port);
        else if (local.ss_family == AF_INET6)
            localPort = ntohs(reinterpret_cast<const sockaddr_in6 *>(&local)->sin6_port);
        // Accepted sockets share the listener's local port. Other address families keep -1, which
        // matches no port.
        if (localPort != port)
            continue;
        // Zeroed first because a kernel with a shorter structure fills in only its part; the
        // remaining fields then read 0.
        tcp_info info{};
        length = sizeof info;
        // A connection shut by an earlier sweep has left this state, so it is not chosen or
        // counted twice.
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state != Established)
            continue;
        Connection connection;
        connection.descriptor = fd;
        sockaddr_storage remote{};
        length = sizeof remote;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&remote), &length) == 0)
            connection.peer = peerName(&remote);
        connection.bytesReceived = info.tcpi_bytes_received;
        connection.quietMs = info.tcpi_last_data_recv;
        connections.append(connection);
    }
    if (own)
        closedir(list);
#else
    Q_UNUSED(port);
    Q_UNUSED(descriptorList);
#endif
    return connections;
}

QList<int> SipConnectionGuard::connectionsToShut(const QList<Connection> &connections, const QSet<QByteArray> &inUse,
                                                 const Bounds &bounds)
{
    QList<int> shut;
    QList<Connection> kept;
    for (const Connection &connection : connections) {
        // A peer whose name could not be read is never taken as in use, so the bounds apply to it.
        if (!connection.peer.isEmpty() && inUse.contains(connection.peer))
            continue;
        // With the default bounds, 12000 ms of quiet shuts a connection that brought no bytes
        // (10000) but keeps one that brought some (30000).
        const quint32 bound = quint32(connection.bytesReceived == 0 ? bounds.silentMs : bounds.quietMs);
        if (connection.quietMs >= bound)
            shut.append(connection.descriptor);
        else
            kept.append(connection);
    }
    if (kept.size() > bounds.maxConnections) {
        // The quietest go first. A connection that has brought nothing yet
        // counts its quiet from its start: one just accepted, whose first
        // request is on its way, stays beside strangers that send something
        // now and then.
        std::sort(kept.begin(), kept.end(),
                  [](const Connection &a, const Connection &b) { return a.quietMs > b.quietMs; });
        // With 70 kept and a maximum of 64, the first six in the sorted list go.
        for (int i = 0; i < kept.size() - bounds.maxConnections; ++i)
            shut.append(kept.at(i).descriptor);
    }
    return shut;
}

void SipConnectionGuard::sweep()
{
#ifdef Q_OS_LINUX
    const QList<Connection> connections = acceptedConnections(m_port, m_descriptorList);
    if (connections.isEmpty())
        return;
    // Without a callback the set is empty, and no connection is exempt.
    const QList<int> shut = connectionsToShut(connections, m_inUse ? m_inUse() : QSet<QByteArray>(), m_bounds);
    // Shut, not closed: the descriptors stay the stack's, which reads their
    // end and closes them itself.
    for (int fd : shut)
        ::shutdown(fd, SHUT_RDWR);
    if (!shut.isEmpty())
        emit connectionsShut(shut.size());
#endif
}
