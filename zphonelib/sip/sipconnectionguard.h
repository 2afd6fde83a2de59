#ifndef SIPCONNECTIONGUARD_H
#define SIPCONNECTIONGUARD_H

#include <QList>
#include <QObject>

class QTimer;

// Keeps the connections strangers open to the SIP port within bounds. The
// stack accepts every TCP connection and, as long as nothing arrives on it,
// keeps it for ever: a few hundred idle ones took every descriptor the
// process may open, and the next one it needed (for a call's media, or the
// window's event loop) was refused, which ended the program. Once a second
// the connections accepted on the SIP port are looked at: one that has
// brought nothing within the bound is shut down, and so are the quietest
// beyond the most the port keeps. The stack then closes them as connections
// their peer has closed. (A connection whose request stops halfway, or that
// stays unused after its requests, the stack closes itself: its timeouts are
// set where it is created.)
class SipConnectionGuard : public QObject
{
    Q_OBJECT

public:
    // A connection that has brought nothing is kept this long.
    static constexpr int SilentBoundMs = 10000;
    // At most this many connections are kept on the port.
    static constexpr int MaxConnections = 64;

    struct Connection
    {
        int descriptor = -1;
        // Bytes it has brought, and milliseconds since it last brought any
        // (since it was accepted when it brought none).
        quint64 bytesReceived = 0;
        quint32 quietMs = 0;
    };

    SipConnectionGuard(int sipPort, QObject *parent = nullptr);
    ~SipConnectionGuard() override;

    // The TCP connections of this process accepted on that local port,
    // read through the list of descriptors given (opened for the call when
    // none is).
    static QList<Connection> acceptedConnections(int port, void *descriptorList = nullptr);
    // Those of the connections to shut down to stay within the bounds.
    static QList<int> connectionsToShut(const QList<Connection> &connections);

public slots:
    // Looks at the connections now (the timer does so once a second).
    void sweep();

signals:
    void connectionsShut(int count);

private:
    int m_port;
    QTimer *m_timer;
    // The process's list of descriptors, kept open: when the connections
    // have taken every descriptor, the list could not be opened any more.
    void *m_descriptorList = nullptr;
};

#endif // SIPCONNECTIONGUARD_H
