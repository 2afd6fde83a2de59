#ifndef RTPSINK_H
#define RTPSINK_H

#include "rtpwire.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QUdpSocket>

// A far end's RTP port: a UDP socket bound to an address and port that
// keeps the RTP packets arriving there, each with its time of arrival.
// take() reads what has arrived without blocking, so it serves both a test
// that runs an event loop and one that waits in a loop of its own.
class RtpSink
{
public:
    struct Arrival
    {
        RtpWire::Packet packet;
        qint64 arrivedMs = 0;
        QHostAddress from;
    };

    // Port 0 lets the system choose.
    RtpSink(const QHostAddress& address, quint16 port);

    bool isBound() const { return m_bound; }
    quint16 port() const { return m_socket.localPort(); }
    QHostAddress address() const { return m_socket.localAddress(); }

    // Reads every datagram waiting on the socket; the number of RTP packets
    // among them.
    int take();
    const QList<Arrival>& arrivals() const { return m_arrivals; }
    int count() const { return int(m_arrivals.size()); }
    // Forgets what has arrived so far (after reading what waits).
    void clear();
    // Blocks up to timeoutMs until at least count packets have arrived.
    bool waitForCount(int count, int timeoutMs);

    // Sends an RTP packet from this socket.
    bool send(const RtpWire::Packet& packet, const QHostAddress& to, quint16 port);

private:
    QUdpSocket m_socket;
    QElapsedTimer m_clock;
    QList<Arrival> m_arrivals;
    bool m_bound = false;
};

#endif // RTPSINK_H
