#include "stackresolverfile.h"

#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QSaveFile>
#include <QTemporaryDir>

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
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

StackResolverFile::StackResolverFile(const QString &systemFile)
    : m_systemFile(systemFile)
    , m_dir(std::make_unique<QTemporaryDir>())
{
    if (m_dir->isValid())
        m_path = QFile::encodeName(m_dir->filePath(QStringLiteral("resolv.conf")));
    refresh();
}

StackResolverFile::~StackResolverFile() = default;

QByteArray StackResolverFile::path() const
{
    return m_written ? m_path : QByteArray();
}

void StackResolverFile::refresh()
{
    if (m_path.isEmpty())
        return;
    const QByteArray text = readAll(m_systemFile);
    if (m_written && text == m_systemText)
        return;
    QSaveFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::WriteOnly) || file.write(withLoopbackServer(text)) < 0 || !file.commit())
        return;
    m_systemText = text;
    m_written = true;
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
