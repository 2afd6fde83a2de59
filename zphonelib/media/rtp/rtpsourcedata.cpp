/*
 * Turns one source's packets and sender reports into a bounded packet queue, loss and jitter
 * figures, and report blocks. ProcessPacket checks the 16-bit sequence number, updates the
 * counters and queues the packet for TakeNextPacket. ProcessSenderReport estimates the timestamp
 * unit that the jitter needs, and MakeReportBlock reads the same counters and starts a new
 * interval. Nothing here locks, so calls must be serialised by the caller.
 */
#include "rtpsourcedata.h"

#include <cmath>

namespace {
constexpr int kMaxDropout = 3000;
constexpr int kMaxMisorder = 100;
constexpr uint32_t kSeqMod = 1u << 16;
}

RTPSourceData::RTPSourceData(uint32_t ssrc, bool own)
    : m_ssrc(ssrc), m_own(own)
{
}

int32_t RTPSourceData::INF_GetNumPacketsLost() const
{
    if (!m_seqInit)
        return 0;
    // Example over a wrap: base 65534, cycles 65536 and highest 1 give 65537 - 65534 + 1 = 4
    // expected packets. Duplicates count as received, so the loss can be negative.
    const int64_t expected = static_cast<int64_t>(INF_GetExtendedHighestSequenceNumber()) - m_baseSeq + 1;
    int64_t lost = expected - m_received;
    // The field is a signed 24-bit value on the wire.
    if (lost > 0x7fffff)
        lost = 0x7fffff;
    if (lost < -0x800000)
        lost = -0x800000;
    return static_cast<int32_t>(lost);
}

void RTPSourceData::ProcessPacket(std::unique_ptr<RTPPacket> packet)
{
    const uint16_t seq = packet->GetSequenceNumber();
    bool accepted = true;
    if (!m_seqInit) {
        m_seqInit = true;
        m_maxSeq = seq;
        m_baseSeq = seq;
        m_cycles = 0;
        // 65537 lies outside the 16-bit range, so no packet can match it before a jump has stored
        // a real number.
        m_badSeq = kSeqMod + 1;
    } else {
        // Modulo 2^16, going from 65535 to 2 is a step of 3, while 10 arriving after 12 gives
        // 65534, a step back.
        const uint16_t udelta = static_cast<uint16_t>(seq - m_maxSeq);
        if (udelta < kMaxDropout) {
            if (seq < m_maxSeq)
                m_cycles += kSeqMod;
            m_maxSeq = seq;
        } else if (udelta <= kSeqMod - kMaxMisorder) {
            // A very large jump: accept it only when the next packet follows
            // it, as the source then has probably restarted.
            if (seq == m_badSeq) {
                // The base and all counters restart together, otherwise expected and received
                // would count from different starting points. This packet becomes number 1 of the
                // new run.
                m_maxSeq = seq;
                m_cycles = 0;
                m_baseSeq = seq;
                m_received = 0;
                m_expectedPrior = 0;
                m_receivedPrior = 0;
                m_haveTransit = false;
            } else {
                // A jump to 20000 stores 20001 and drops the packet; the mask turns 65536 into 0.
                m_badSeq = (static_cast<uint32_t>(seq) + 1) & (kSeqMod - 1);
                accepted = false;
            }
        }
        // otherwise a duplicate or reordered packet: counted, not moved.
    }
    if (!accepted)
        return;
    ++m_received;

    // Extended number of this packet relative to the highest one seen.
    uint32_t ext = m_cycles + seq;
    const uint32_t highest = m_cycles + m_maxSeq;
    // A late packet from before the wrap belongs to the previous cycle: with cycles 65536 and
    // highest 2, number 65534 gives 131070, which is corrected to 65534.
    if (ext > highest + kSeqMod / 2)
        ext -= kSeqMod;
    packet->SetExtendedSequenceNumber(ext);

    if (m_tsUnit > 0.0) {
        const double arrival = packet->GetReceiveTime().GetDouble() / m_tsUnit;
        // The two clocks have unrelated zero points; that offset cancels out because only
        // differences between transits are used.
        const double transit = arrival - static_cast<double>(packet->GetTimestamp());
        if (m_haveTransit) {
            double d = transit - m_lastTransit;
            // Timestamps wrap at 2^32: keep the difference small.
            d = std::fmod(d, 4294967296.0);
            if (d > 2147483648.0)
                d -= 4294967296.0;
            else if (d < -2147483648.0)
                d += 4294967296.0;
            // Smoothing by 1/16: from jitter 0, a difference of 160 units gives 10.
            m_jitter += (std::fabs(d) - m_jitter) / 16.0;
        }
        m_lastTransit = transit;
        m_haveTransit = true;
    }

    // A full queue loses its oldest packet, which still counts as received.
    if (m_packets.size() >= kMaxQueuedPackets)
        m_packets.pop_front();
    m_packets.push_back(std::move(packet));
}

std::unique_ptr<RTPPacket> RTPSourceData::TakeNextPacket()
{
    if (m_packets.empty())
        return nullptr;
    std::unique_ptr<RTPPacket> p = std::move(m_packets.front());
    m_packets.pop_front();
    return p;
}

void RTPSourceData::ProcessSenderReport(uint32_t ntpMsw, uint32_t ntpLsw, uint32_t rtpTs,
                                        const RTPTime &arrival)
{
    const RTPTime ntp = RTPTime::FromNTP(ntpMsw, ntpLsw);
    if (m_srReceived) {
        // The source's timestamp unit from two reports: wall time over RTP time.
        const double dt = ntp.GetDouble() - m_srNtp.GetDouble();
        // Unsigned subtraction survives a timestamp wrap; the check below rejects steps of half
        // the range or more as backward.
        const uint32_t dts = rtpTs - m_srRtpTs;
        if (dt > 0.0 && dts > 0 && dts < 0x80000000u) {
            // Reports 5 s and 40000 units apart give 0.000125, an 8 kHz clock. Units outside the
            // range below leave the earlier estimate in place.
            const double unit = dt / static_cast<double>(dts);
            if (unit > 1.0 / 200000.0 && unit < 1.0 / 1000.0)
                m_tsUnit = unit;
        }
    }
    m_srReceived = true;
    m_srMiddle = (ntpMsw << 16) | (ntpLsw >> 16);
    m_srArrival = arrival;
    m_srRtpTs = rtpTs;
    m_srNtp = ntp;
}

// Each successful call closes an interval, so an extra call would take losses away from the next
// report.
bool RTPSourceData::MakeReportBlock(const RTPTime &now, ReportBlock &block)
{
    if (!m_seqInit)
        return false;
    const uint32_t extMax = INF_GetExtendedHighestSequenceNumber();
    const uint32_t expected = extMax - m_baseSeq + 1;
    const uint32_t expectedInterval = expected - m_expectedPrior;
    const uint32_t receivedInterval = m_received - m_receivedPrior;
    m_expectedPrior = expected;
    m_receivedPrior = m_received;
    const int64_t lostInterval = static_cast<int64_t>(expectedInterval) - receivedInterval;
    // Losses in 1/256 units: 5 lost of 50 gives 1280 / 50 = 25. The highest number moves only when
    // a packet arrives, so the interval is never wholly lost and the result fits 8 bits.
    block.fractionLost = (expectedInterval == 0 || lostInterval <= 0)
                             ? 0
                             : static_cast<uint8_t>((lostInterval << 8) / expectedInterval);
    block.cumulativeLost = INF_GetNumPacketsLost();
    block.extendedHighestSeq = extMax;
    block.jitter = INF_GetJitter();
    if (m_srReceived) {
        block.lsr = m_srMiddle;
        RTPTime delay = now;
        delay -= m_srArrival;
        // A clock set back since the report arrived would give a negative delay; it is sent as 0.
        const int64_t us = delay.GetTotalMicroSeconds() < 0 ? 0 : delay.GetTotalMicroSeconds();
        // The unit is 1/65536 s: 250000 microseconds become 16384.
        block.dlsr = static_cast<uint32_t>((us * 65536) / 1000000);
    } else {
        block.lsr = 0;
        block.dlsr = 0;
    }
    return true;
}
