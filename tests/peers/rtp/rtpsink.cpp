/*
 * Moves datagrams from one UDP socket into m_arrivals, parsed by RtpWire. Clearing and waiting
 * both read through take(), and send() uses the same socket, so its packets carry the receiving
 * port as their source.
 */
#include "rtpsink.h"

RtpSink::RtpSink(const QHostAddress& address, quint16 port)
{
    m_bound = m_socket.bind(address, port);
    m_clock.start();
}

int RtpSink::take()
{
    int taken = 0;
    while (m_socket.hasPendingDatagrams()) {
        QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        const qint64 read = m_socket.readDatagram(datagram.data(), datagram.size(), &from);
        if (read < 0)
            break;
        datagram.truncate(int(read));
        Arrival arrival;
        if (!RtpWire::parse(datagram, arrival.packet))
            continue;
        // The time is that of reading, not of reaching the socket: packets that queued up between
        // two calls of take() get nearly equal times.
        arrival.arrivedMs = m_clock.elapsed();
        arrival.from = from;
        m_arrivals.append(arrival);
        ++taken;
    }
    return taken;
}

void RtpSink::clear()
{
    take();
    m_arrivals.clear();
}

bool RtpSink::waitForCount(int count, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    take();
    while (this->count() < count) {
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0)
            return false;
        if (m_socket.waitForReadyRead(int(qMin<qint64>(left, 100))))
            take();
    }
    return true;
}

bool RtpSink::send(const RtpWire::Packet& packet, const QHostAddress& to, quint16 port)
{
    const QByteArray datagram = RtpWire::build(packet);
    return m_socket.writeDatagram(datagram, to, port) == datagram.size();
}
