/*
 * Keeps a private copy of the system's resolver configuration in a temporary directory, adapted
 * for the SIP stack. The constructor makes the first copy through refresh(), which reads the
 * system's file, turns it into new text with forRelay() or forStack() depending on the relay port,
 * and writes only when that text differs from the last one written. The text functions are static
 * and touch no member, so they work without an instance.
 */
#include "stackresolverfile.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The stack's resolver reads at most this many servers.
constexpr int StackServerLimit = 6;
const char LoopbackServer[] = "nameserver 127.0.0.1";

// The address of a "nameserver" line, empty for any other line.
QByteArray serverOf(const QByteArray &line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() < 2 || words.at(0) != "nameserver")
        return QByteArray();
    return words.at(1);
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened counts as empty text, from which both modes still build a copy
    // naming 127.0.0.1.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

StackResolverFile::StackResolverFile(const QString &systemFile, quint16 relayPort)
    : m_systemFile(systemFile)
    , m_dir(std::make_unique<QTemporaryDir>())
    , m_relayPort(relayPort)
{
    // Without a valid directory m_path stays empty, so refresh() does nothing and path() stays
    // empty.
    if (m_dir->isValid())
        m_path = QFile::encodeName(m_dir->filePath(QStringLiteral("resolv.conf")));
    refresh();
}

StackResolverFile::~StackResolverFile() = default;

QByteArray StackResolverFile::path() const
{
    return m_written ? m_path : QByteArray();
}

bool StackResolverFile::refresh()
{
    if (m_path.isEmpty())
        return false;
    QList<QByteArray> leftOut;
    const QByteArray systemText = readAll(m_systemFile);
    m_systemServers = serversOf(systemText);
    const QByteArray text = m_relayPort != 0
        ? forRelay(systemText, m_relayPort)
        : forStack(systemText, &StackResolverFile::canAddress, &leftOut);
    // By now m_systemServers is current even if nothing gets written, while m_leftOut still
    // describes the last copy.
    if (m_written && text == m_text)
        return false;
    // The new text replaces the old file only at commit(), so a reader never meets half a copy; on
    // failure m_text is unchanged and the next refresh() tries again.
    QSaveFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) < 0 || !file.commit())
        return false;
    // The stack notices a new copy by its time stamp, in whole seconds: each
    // copy gets a later one than the one before.
    QDateTime stamp = QDateTime::currentDateTimeUtc();
    // A copy stamped 100.2 s and rewritten at 100.7 s gets 101.2, and another at 100.9 s gets
    // 102.2. This also covers a clock set back.
    if (m_written && stamp.toSecsSinceEpoch() <= m_writtenAt.toSecsSinceEpoch())
        stamp = m_writtenAt.addSecs(1);
    QFile written(QFile::decodeName(m_path));
    // ReadWrite keeps the content just committed; WriteOnly would truncate it.
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(stamp, QFileDevice::FileModificationTime);
    m_writtenAt = stamp;
    m_text = text;
    m_leftOut = leftOut;
    m_written = true;
    return true;
}

QByteArray StackResolverFile::forStack(const QByteArray &systemText, const Addressable &addressable,
                                       QList<QByteArray> *leftOut)
{
    QList<QByteArray> lines = systemText.split('\n');
    // A final newline leaves an empty last element, which would come out as an extra blank line
    // after the join.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QByteArray> kept;
    bool dropped = false;
    for (const QByteArray &line : qAsConst(lines)) {
        const QByteArray server = serverOf(line);
        if (!server.isEmpty() && !addressable(server)) {
            if (leftOut)
                leftOut->append(server);
            dropped = true;
            continue;
        }
        kept.append(line);
    }
    if (!dropped)
        return withLoopbackServer(systemText);
    return withLoopbackServer(kept.isEmpty() ? QByteArray() : kept.join('\n') + '\n');
}

QByteArray StackResolverFile::forRelay(const QByteArray &systemText, quint16 port)
{
    QByteArray text;
    for (const QByteArray &line : systemText.split('\n')) {
        // A "port" line of the system's must go too, as the relay's own port is appended below.
        const QByteArray word = line.simplified().split(' ').value(0);
        if (line.trimmed().isEmpty() || word == "nameserver" || word == "port")
            continue;
        text += line + '\n';
    }
    return text + LoopbackServer + "\nport " + QByteArray::number(port) + '\n';
}

QList<QHostAddress> StackResolverFile::serversOf(const QByteArray &systemText)
{
    QList<QHostAddress> servers;
    for (const QByteArray &line : systemText.split('\n')) {
        // Other lines and unreadable addresses both give a null address and are skipped.
        const QHostAddress server(QString::fromLatin1(serverOf(line)));
        if (!server.isNull())
            servers.append(server);
    }
    return servers;
}

bool StackResolverFile::canAddress(const QByteArray &server)
{
    const QHostAddress address(QString::fromLatin1(server));
    // A scoped address counts as addressable untested, since the scope is not carried into the
    // socket address below.
    if (address.isNull() || address.isLoopback() || !address.scopeId().isEmpty())
        return true;
    sockaddr_storage target{};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&target);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(53);
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof *v4;
    } else {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&target);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(53);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        memcpy(&v6->sin6_addr, bytes.c, sizeof bytes.c);
        length = sizeof *v6;
    }
    // Without a socket the route cannot be tested, and the server is kept.
    const int s = socket(target.ss_family, SOCK_DGRAM, 0);
    if (s < 0)
        return true;
    // A datagram socket's connect sends nothing: it only looks for a route.
    const bool routed = ::connect(s, reinterpret_cast<sockaddr *>(&target), length) == 0;
    close(s);
    return routed;
}

QByteArray StackResolverFile::withLoopbackServer(const QByteArray &systemText)
{
    QList<QByteArray> lines = systemText.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int servers = 0;
    int lastServer = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray server = serverOf(lines.at(i));
        if (server.isEmpty())
            continue;
        if (QHostAddress(QString::fromLatin1(server)).isLoopback())
            return systemText;
        ++servers;
        lastServer = i;
    }
    if (servers >= StackServerLimit)
        lines[lastServer] = LoopbackServer;
    else
        lines.insert(lastServer + 1, LoopbackServer);
    return lines.join('\n') + '\n';
}
