/*
 * Converts between a Packet and a twelve-byte RTP header followed by the payload, with multi-byte
 * fields in network byte order.
 */
#include "rtpwire.h"

namespace RtpWire {

QByteArray build(const Packet& packet)
{
    QByteArray b(12, '\0');
    b[0] = char(0x80);
    // The mask keeps the type out of the marker's bit: type 8 with the marker set gives 0x88.
    b[1] = char((packet.marker ? 0x80 : 0) | (packet.payloadType & 0x7f));
    b[2] = char(packet.sequence >> 8);
    b[3] = char(packet.sequence & 0xff);
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = char((packet.timestamp >> (24 - 8 * i)) & 0xff);
        b[8 + i] = char((packet.ssrc >> (24 - 8 * i)) & 0xff);
    }
    return b + packet.payload;
}

bool parse(const QByteArray& datagram, Packet& packet)
{
    if (datagram.size() < 12 || (quint8(datagram[0]) >> 6) != 2)
        return false;
    // The quint8 casts matter where char is signed: 0xff would otherwise widen to -1 and overwrite
    // the higher bytes.
    auto word = [&datagram](int at) {
        return (quint32(quint8(datagram[at])) << 24) | (quint32(quint8(datagram[at + 1])) << 16)
            | (quint32(quint8(datagram[at + 2])) << 8) | quint32(quint8(datagram[at + 3]));
    };
    packet.marker = (quint8(datagram[1]) & 0x80) != 0;
    packet.payloadType = quint8(datagram[1]) & 0x7f;
    packet.sequence = quint16((quint8(datagram[2]) << 8) | quint8(datagram[3]));
    packet.timestamp = word(4);
    packet.ssrc = word(8);
    packet.payload = datagram.mid(12);
    return true;
}

} // namespace RtpWire
