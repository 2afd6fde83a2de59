#ifndef RTPWIRE_H
#define RTPWIRE_H

#include <QByteArray>

#include <cstdint>

// One RTP packet (RFC 3550) as it travels: the fixed header's fields and the
// payload; no CSRC list, no extension.
namespace RtpWire {

struct Packet
{
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    QByteArray payload;
};

QByteArray build(const Packet& packet);
// False for a datagram that is no RTP packet of version 2.
bool parse(const QByteArray& datagram, Packet& packet);

} // namespace RtpWire

#endif // RTPWIRE_H
