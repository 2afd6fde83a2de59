#pragma once

#include "rtptime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One received RTP data packet (RFC 3550 section 5.1). Parse() checks the
// whole header before anything is read from it: version 2, room for the CSRC
// list, a header extension that fits, and a padding count that fits the payload.
class RTPPacket
{
public:
    static constexpr size_t kFixedHeaderLength = 12;

    // Checks and copies one datagram; 0 and a packet, or a negative
    // ERR_RTP_PACKET_* code.
    static int Parse(const uint8_t *data, size_t length, const RTPTime &receiveTime,
                     std::unique_ptr<RTPPacket> &packet);

    // Writes a packet without CSRCs or extension into buf; the packet length
    // or a negative error code.
    static int Build(uint8_t *buf, size_t capacity, uint8_t payloadType, bool marker,
                     uint16_t sequenceNumber, uint32_t timestamp, uint32_t ssrc,
                     const void *payload, size_t payloadLength);

    uint8_t GetPayloadType() const { return m_payloadType; }
    bool HasMarker() const { return m_marker; }
    bool HasExtension() const { return m_hasExtension; }
    uint16_t GetSequenceNumber() const { return static_cast<uint16_t>(m_extSeq & 0xffff); }
    uint32_t GetExtendedSequenceNumber() const { return m_extSeq; }
    void SetExtendedSequenceNumber(uint32_t seq) { m_extSeq = seq; }
    uint32_t GetTimestamp() const { return m_timestamp; }
    uint32_t GetSSRC() const { return m_ssrc; }
    int GetCSRCCount() const { return m_csrcCount; }
    uint32_t GetCSRC(int index) const;
    uint16_t GetExtensionID() const { return m_extensionId; }
    size_t GetExtensionLength() const { return m_extensionLength; }

    const uint8_t *GetPacketData() const { return m_data.data(); }
    size_t GetPacketLength() const { return m_data.size(); }
    const uint8_t *GetPayloadData() const { return m_data.data() + m_payloadOffset; }
    size_t GetPayloadLength() const { return m_payloadLength; }

    const RTPTime &GetReceiveTime() const { return m_receiveTime; }

private:
    RTPPacket() = default;

    std::vector<uint8_t> m_data;
    RTPTime m_receiveTime;
    size_t m_payloadOffset = 0;
    size_t m_payloadLength = 0;
    size_t m_extensionLength = 0;
    uint32_t m_extSeq = 0;
    uint32_t m_timestamp = 0;
    uint32_t m_ssrc = 0;
    uint16_t m_extensionId = 0;
    uint8_t m_payloadType = 0;
    uint8_t m_csrcCount = 0;
    bool m_marker = false;
    bool m_hasExtension = false;
};
