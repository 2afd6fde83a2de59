/*
 * Converts between RTP datagrams and packet fields. Parse checks a received datagram from the
 * front, each step proving that the bytes read next are there, and only then copies it into a
 * packet object; Build writes the fixed header and the payload into a buffer of the caller. Both
 * handle the header in network byte order, byte by byte, so the alignment of the buffer and the
 * byte order of the machine do not matter.
 */
#include "rtppacket.h"

#include "rtperrors.h"

#include <cstring>

namespace {
uint16_t rd16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t rd32(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
           | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
}

int RTPPacket::Parse(const uint8_t *data, size_t length, const RTPTime &receiveTime,
                     std::unique_ptr<RTPPacket> &packet)
{
    // Emptied first, so the caller holds no packet from an earlier call after a failure.
    packet.reset();
    if (data == nullptr || length < kFixedHeaderLength)
        return ERR_RTP_PACKET_TOOSHORT;
    if ((data[0] >> 6) != 2)
        return ERR_RTP_PACKET_BADVERSION;

    const bool padding = (data[0] & 0x20) != 0;
    const bool extension = (data[0] & 0x10) != 0;
    const uint8_t csrcCount = data[0] & 0x0f;
    const uint8_t payloadType = data[1] & 0x7f;

    // Payload types 72-76 with the marker bit look like RTCP SR/RR/SDES/BYE/APP
    // (RFC 5761 section 4): such a datagram is not an RTP data packet.
    if ((data[1] >= 200 && data[1] <= 204))
        return ERR_RTP_PACKET_RTCPPAYLOADTYPE;

    // Each CSRC takes four bytes: a count of 3 puts the end of the list at 12 + 12 = 24.
    size_t offset = kFixedHeaderLength + 4u * csrcCount;
    if (offset > length)
        return ERR_RTP_PACKET_BADCSRC;

    uint16_t extId = 0;
    size_t extLen = 0;
    if (extension) {
        if (offset + 4 > length)
            return ERR_RTP_PACKET_BADEXTENSION;
        extId = rd16(data + offset);
        extLen = 4u * rd16(data + offset + 2);
        offset += 4;
        // offset is at most length here, so the subtraction cannot wrap. The length field counts
        // 32-bit words: a value of 2 means 8 bytes.
        if (extLen > length - offset)
            return ERR_RTP_PACKET_BADEXTENSION;
        offset += extLen;
    }

    size_t payloadLength = length - offset;
    if (padding) {
        // The last octet counts the padding octets, itself included.
        const size_t pad = data[length - 1];
        // Checked against the bytes after the header and extension, so padding can use up the
        // payload but not reach into the header.
        if (pad == 0 || pad > payloadLength)
            return ERR_RTP_PACKET_BADPADDING;
        payloadLength -= pad;
    }

    std::unique_ptr<RTPPacket> p(new RTPPacket);
    p->m_data.assign(data, data + length);
    p->m_receiveTime = receiveTime;
    p->m_payloadOffset = offset;
    p->m_payloadLength = payloadLength;
    p->m_extensionLength = extLen;
    p->m_extensionId = extId;
    p->m_hasExtension = extension;
    p->m_extSeq = rd16(data + 2);
    p->m_timestamp = rd32(data + 4);
    p->m_ssrc = rd32(data + 8);
    p->m_payloadType = payloadType;
    p->m_csrcCount = csrcCount;
    p->m_marker = (data[1] & 0x80) != 0;
    packet = std::move(p);
    return 0;
}

int RTPPacket::Build(uint8_t *buf, size_t capacity, uint8_t payloadType, bool marker,
                     uint16_t sequenceNumber, uint32_t timestamp, uint32_t ssrc,
                     const void *payload, size_t payloadLength)
{
    if (payloadType > 127 || (payloadLength > 0 && payload == nullptr))
        return ERR_RTP_INVALIDPARAMETER;
    // Compared by subtraction after the first test, since adding the header length to a huge
    // payloadLength could overflow.
    if (capacity < kFixedHeaderLength || payloadLength > capacity - kFixedHeaderLength)
        return ERR_RTP_BUFFERTOOSMALL;
    buf[0] = 0x80;
    buf[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | payloadType);
    buf[2] = static_cast<uint8_t>(sequenceNumber >> 8);
    buf[3] = static_cast<uint8_t>(sequenceNumber);
    buf[4] = static_cast<uint8_t>(timestamp >> 24);
    buf[5] = static_cast<uint8_t>(timestamp >> 16);
    buf[6] = static_cast<uint8_t>(timestamp >> 8);
    buf[7] = static_cast<uint8_t>(timestamp);
    buf[8] = static_cast<uint8_t>(ssrc >> 24);
    buf[9] = static_cast<uint8_t>(ssrc >> 16);
    buf[10] = static_cast<uint8_t>(ssrc >> 8);
    buf[11] = static_cast<uint8_t>(ssrc);
    if (payloadLength > 0)
        std::memcpy(buf + kFixedHeaderLength, payload, payloadLength);
    return static_cast<int>(kFixedHeaderLength + payloadLength);
}

uint32_t RTPPacket::GetCSRC(int index) const
{
    // An index outside the list gives 0; Parse has made sure that m_data holds the m_csrcCount
    // entries.
    if (index < 0 || index >= m_csrcCount)
        return 0;
    return rd32(m_data.data() + kFixedHeaderLength + 4u * static_cast<size_t>(index));
}
