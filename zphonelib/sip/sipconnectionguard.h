#ifndef SIPCONNECTIONGUARD_H
#define SIPCONNECTIONGUARD_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

class QTimer;

// Keeps the connections strangers open to the SIP port within bounds. The
// stack accepts every TCP connection and, as long as nothing arrives on it,
// keeps it for ever: a few hundred idle ones took every descriptor the
// process may open, and the next one it needed (for a call's media, or the
// window's event loop) was refused, which ended the program. Once a second
// the connections accepted on the SIP port are looked at: one that has
// brought nothing within the silent bound, or nothing more within the quiet
// bound, is shut down, and so are the quietest beyond the most the port
// keeps. The stack then closes them as connections their peer has closed.
// A connection that a call uses is left alone whatever it does: its peer
// (a caller behind NAT, a PBX) may have no other way to reach us, and it
// may stay silent for as long as the call lasts. (A connection whose
// request stops halfway the stack closes itself: its timeout is set where
// the stack is created.)
class SipConnectionGuard : public QObject
{
    Q_OBJECT

public:
    struct Bounds
    {
        // A connection that has brought nothing is kept this long.
        int silentMs = 10000;
        // One that has brought requests, this long after the last.
        int quietMs = 30000;
        // At most this many connections no call uses are kept on the port.
        int maxConnections = 64;
    };

    struct Connection
    {
        int descriptor = -1;
        // The peer's address and port, as peerName() writes them.
        QByteArray peer;
        // Bytes it has brought, and milliseconds since it last brought any
        // (since it was accepted when it brought none).
        quint64 bytesReceived = 0;
        quint32 quietMs = 0;
    };

    SipConnectionGuard(int sipPort, QObject *parent = nullptr);
    ~SipConnectionGuard() override;

    Bounds bounds() const { return m_bounds; }
    // The bounds in force from the next look on (tests shorten them).
    void setBounds(const Bounds &bounds) { m_bounds = bounds; }
    // Asked at every look: the peers (peerName()) of the connections that
    // calls use.
    void setConnectionsInUse(std::function<QSet<QByteArray>()> inUse) { m_inUse = std::move(inUse); }

    // "address:port" ("[address]:port" for IPv6) of a socket address
    // (a sockaddr); empty for another family.
    static QByteArray peerName(const void *socketAddress);
    // The TCP connections of this process accepted on that local port,
    // read through the list of descriptors given (opened for the call when
    // none is).
    static QList<Connection> acceptedConnections(int port, void *descriptorList = nullptr);
    // Those of the connections to shut down to stay within the bounds;
    // connections whose peer is in use are never among them, nor counted.
    static QList<int> connectionsToShut(const QList<Connection> &connections, const QSet<QByteArray> &inUse,
                                        const Bounds &bounds);

public slots:
    // Looks at the connections now (the timer does so once a second).
    void sweep();

signals:
    void connectionsShut(int count);

private:
    int m_port;
    Bounds m_bounds;
    std::function<QSet<QByteArray>()> m_inUse;
    QTimer *m_timer;
    // The process's list of descriptors, kept open: when the connections
    // have taken every descriptor, the list could not be opened any more.
    void *m_descriptorList = nullptr;
};

#endif // SIPCONNECTIONGUARD_H
