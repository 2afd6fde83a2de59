#pragma once

#include "rtppacket.h"
#include "rtptime.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// What a session knows about one synchronisation source: its queued packets,
// the reception statistics of RFC 3550 (extended sequence numbers, loss,
// interarrival jitter) and what its RTCP told us (sender reports, round-trip
// time, CNAME, BYE). Owned by RTPSession; read only between
// BeginDataAccess() and EndDataAccess().
class RTPSourceData
{
public:
    static constexpr size_t kMaxQueuedPackets = 500;

    explicit RTPSourceData(uint32_t ssrc, bool own = false);

    uint32_t GetSSRC() const { return m_ssrc; }
    bool IsOwnSSRC() const { return m_own; }
    bool HasData() const { return !m_packets.empty(); }
    bool ReceivedBYE() const { return m_byeReceived; }
    const std::string &SDES_GetCNAME() const { return m_cname; }

    // Reception statistics.
    uint32_t INF_GetNumPacketsReceived() const { return m_received; }
    uint32_t INF_GetExtendedHighestSequenceNumber() const { return m_cycles + m_maxSeq; }
    uint32_t INF_GetBaseSequenceNumber() const { return m_baseSeq; }
    int32_t INF_GetNumPacketsLost() const;
    // Interarrival jitter in the source's timestamp units (0 until the units
    // are known from two of its sender reports).
    uint32_t INF_GetJitter() const { return static_cast<uint32_t>(m_jitter); }
    double INF_GetEstimatedTimestampUnit() const { return m_tsUnit; }
    // Round-trip time from the last report block about us (0 when none).
    RTPTime INF_GetRoundtripTime() const { return m_rtt; }
    bool SR_HasInfo() const { return m_srReceived; }
    uint32_t SR_GetRTPTimestamp() const { return m_srRtpTs; }

    // Used by the session.
    void ProcessPacket(std::unique_ptr<RTPPacket> packet);
    std::unique_ptr<RTPPacket> TakeNextPacket();
    void ProcessSenderReport(uint32_t ntpMsw, uint32_t ntpLsw, uint32_t rtpTs, const RTPTime &arrival);
    void SetRoundtripTime(const RTPTime &rtt) { m_rtt = rtt; }
    void SetCNAME(const std::string &cname) { m_cname = cname; }
    void SetBYEReceived() { m_byeReceived = true; }
    void SetReceivedFrom(uint32_t ip) { m_fromIP = ip; }
    uint32_t GetReceivedFrom() const { return m_fromIP; }

    // A report block for this source (RFC 3550 section 6.4.1); updates the
    // interval counters. Returns false when nothing was received since the
    // session started.
    struct ReportBlock {
        uint8_t fractionLost;
        int32_t cumulativeLost;
        uint32_t extendedHighestSeq;
        uint32_t jitter;
        uint32_t lsr;
        uint32_t dlsr;
    };
    bool MakeReportBlock(const RTPTime &now, ReportBlock &block);

private:
    uint32_t m_ssrc;
    bool m_own;
    bool m_byeReceived = false;
    std::string m_cname;
    uint32_t m_fromIP = 0;

    std::deque<std::unique_ptr<RTPPacket>> m_packets;

    // Sequence state of RFC 3550 appendix A.1, without probation: the first
    // packet of a source is accepted at once.
    bool m_seqInit = false;
    uint16_t m_maxSeq = 0;
    uint32_t m_cycles = 0;
    uint32_t m_baseSeq = 0;
    uint32_t m_badSeq = 0x10001;
    uint32_t m_received = 0;
    uint32_t m_expectedPrior = 0;
    uint32_t m_receivedPrior = 0;

    // Jitter (appendix A.8), in the source's timestamp units.
    double m_jitter = 0.0;
    bool m_haveTransit = false;
    double m_lastTransit = 0.0;

    // Sender reports.
    bool m_srReceived = false;
    uint32_t m_srMiddle = 0;       // middle 32 bits of the last SR's NTP time
    RTPTime m_srArrival;
    uint32_t m_srRtpTs = 0;
    RTPTime m_srNtp;
    double m_tsUnit = 0.0;

    RTPTime m_rtt;
};
