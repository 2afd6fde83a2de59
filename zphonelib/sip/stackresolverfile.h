#ifndef STACKRESOLVERFILE_H
#define STACKRESOLVERFILE_H

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

// The resolver configuration the SIP stack reads: the system's, with the
// relay on the loopback (StackNameRelay) as its one name server when there
// is one. The stack's resolver, once a server it cannot even address (no
// route to it: a dropped network) is among its servers and the others have
// just failed, picks that server again and again without end inside one
// lookup: a core taken, a log line per try, no SIP answered. Every kind of
// lookup can get there (a host name, the SRV records of a name without a
// port). Without the relay, the copy leaves out the servers that cannot be
// addressed when it is written and has a loopback one after the others.
// The copy follows the system's file (refresh()).
class StackResolverFile
{
public:
    using Addressable = std::function<bool(const QByteArray &server)>;

    // relayPort: the loopback port of the relay the stack is to ask; 0
    // for none.
    explicit StackResolverFile(const QString &systemFile = QStringLiteral("/etc/resolv.conf"), quint16 relayPort = 0);
    ~StackResolverFile();

    StackResolverFile(const StackResolverFile &) = delete;
    StackResolverFile &operator=(const StackResolverFile &) = delete;

    // The file to give the stack; empty when none could be written (the
    // stack then reads the system's file itself).
    QByteArray path() const;
    // Writes the copy again when the system's file, or which of its servers
    // can be addressed, has changed. True when it was written.
    bool refresh();
    // The servers the last copy left out.
    QList<QByteArray> serversLeftOut() const { return m_leftOut; }
    // The name servers of the system's file, as last read.
    QList<QHostAddress> systemServers() const { return m_systemServers; }

    // The configuration text that sends every query to the relay at that
    // loopback port: the system's, its servers and port left out.
    static QByteArray forRelay(const QByteArray &systemText, quint16 port);
    static QList<QHostAddress> serversOf(const QByteArray &systemText);

    // The configuration text given the system's: the servers that cannot be
    // addressed left out (and listed in leftOut), then a loopback server
    // added after the others unless one is there.
    static QByteArray forStack(const QByteArray &systemText, const Addressable &addressable,
                               QList<QByteArray> *leftOut = nullptr);
    // The system's text with a loopback server after the others, unless it
    // names one already (in place of the last when the stack's limit of six
    // is reached).
    static QByteArray withLoopbackServer(const QByteArray &systemText);
    // Whether this process can send to the server now: there is a route
    // to it. An address that is not one is left to the stack.
    static bool canAddress(const QByteArray &server);

private:
    QString m_systemFile;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_path;
    QByteArray m_text;
    QList<QByteArray> m_leftOut;
    QList<QHostAddress> m_systemServers;
    quint16 m_relayPort = 0;
    QDateTime m_writtenAt;
    bool m_written = false;
};

#endif // STACKRESOLVERFILE_H
