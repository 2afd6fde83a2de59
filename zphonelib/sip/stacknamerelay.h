#ifndef STACKNAMERELAY_H
#define STACKNAMERELAY_H

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTimer;
class QUdpSocket;

// The one name server the SIP stack asks: a relay on the loopback that
// passes each query on to the system's name servers and their answers back.
// The stack's resolver, as built by Debian, picks a server it cannot even
// address (no route to it: a dropped network) again and again without end
// inside one lookup once its other servers have just failed, and no list
// written beforehand can keep such a server out: the network may drop
// between the writing and the lookup. Through the relay the stack has one
// server that is always reachable and always answers: a query that can be
// sent to no name server is answered "server failure" at once, and the
// lookup fails in its own time.
class StackNameRelay : public QObject
{
    Q_OBJECT

public:
    explicit StackNameRelay(QObject *parent = nullptr);
    ~StackNameRelay() override;

    // The loopback port the stack sends its queries to; 0 when none could
    // be bound.
    quint16 port() const;
    // The name servers queries go to, in the order they are tried.
    void setServers(const QList<QHostAddress> &servers);
    QList<QHostAddress> servers() const { return m_servers; }

    // The answer "server failure" to a query: its id and question, nothing
    // else. Empty for a datagram too short to be a query.
    static QByteArray serverFailure(const QByteArray &query);
    // The name a query asks about ("_sip._udp.example.com"), empty when it
    // cannot be read.
    static QByteArray questionName(const QByteArray &query);

signals:
    // A query that could be sent to none of the servers (it was answered
    // "server failure").
    void lookupFailed(const QByteArray &name);

private slots:
    void readQueries();
    void readAnswers();
    void forgetOldQueries();

private:
    struct Pending
    {
        QHostAddress client;
        quint16 clientPort = 0;
        qint64 sentAt = 0;
        // The server the query goes to when the stack sends it again.
        int nextServer = 0;
    };

    void relay(const QByteArray &query, const QHostAddress &client, quint16 clientPort);

    QUdpSocket *m_stackSide;
    QUdpSocket *m_upstream;
    QTimer *m_cleanup;
    QList<QHostAddress> m_servers;
    QHash<quint16, Pending> m_pending;
};

#endif // STACKNAMERELAY_H
