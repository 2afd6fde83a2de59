/*
 * Checks packet parsing and building, and the receive statistics of one source. Datagrams are put
 * together byte by byte: a table of malformed ones must each be refused with its own error, and
 * valid ones must give back the fields put in. The source tests then feed built packets to
 * RTPSourceData in a chosen order and compare its sequence, loss and jitter figures.
 */
#include "rtperrors.h"
#include "rtppacket.h"
#include "rtpsourcedata.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Makes the 12-byte fixed header with timestamp 160 and SSRC 0x11223344. The top two bits of b0
// are the version, then come the padding bit (0x20), the extension bit (0x10) and the CSRC count
// in the low four; 0x80 is thus a plain version 2 header.
std::vector<uint8_t> header(uint8_t b0, uint8_t b1 = 0, uint16_t seq = 1)
{
    return {b0, b1, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0, 0, 0, 160, 0x11, 0x22, 0x33, 0x44};
}

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct BadCase {
    const char *name;
    std::vector<uint8_t> bytes;
    int error;
};

std::vector<BadCase> badCases()
{
    std::vector<BadCase> c;
    c.push_back({"empty", {}, ERR_RTP_PACKET_TOOSHORT});
    // One byte short of the fixed header, though the version bits are right.
    c.push_back({"elevenBytes", std::vector<uint8_t>(11, 0x80), ERR_RTP_PACKET_TOOSHORT});
    c.push_back({"version0", header(0x00), ERR_RTP_PACKET_BADVERSION});
    c.push_back({"version3", header(0xc0), ERR_RTP_PACKET_BADVERSION});
    // Announces 15 CSRCs, 60 bytes, and brings none.
    c.push_back({"csrcPastEnd", header(0x8f), ERR_RTP_PACKET_BADCSRC});
    auto v = header(0x81);
    v.insert(v.end(), {0, 0, 0});
    c.push_back({"csrcTruncated", v, ERR_RTP_PACKET_BADCSRC});
    c.push_back({"extensionHeaderMissing", header(0x90), ERR_RTP_PACKET_BADEXTENSION});
    v = header(0x90);
    // The extension length counts 32-bit words: 2 words need 8 bytes, but 4 follow.
    v.insert(v.end(), {0xbe, 0xde, 0x00, 0x02, 1, 2, 3, 4});
    c.push_back({"extensionTruncated", v, ERR_RTP_PACKET_BADEXTENSION});
    v = header(0x90);
    v.insert(v.end(), {0xbe, 0xde, 0xff, 0xff});
    c.push_back({"extensionHuge", v, ERR_RTP_PACKET_BADEXTENSION});
    // The last byte counts the padding including itself, so 0 can't occur in a valid packet.
    v = header(0xa0);
    v.insert(v.end(), {1, 2, 3, 0});
    c.push_back({"paddingZero", v, ERR_RTP_PACKET_BADPADDING});
    v = header(0xa0);
    v.insert(v.end(), {1, 2, 3, 5});
    c.push_back({"paddingPastPayload", v, ERR_RTP_PACKET_BADPADDING});
    // After the 4-byte CSRC only one payload byte is left, so a count of 200 would reach back over
    // the CSRC and the header.
    v = header(0xa1);
    v.insert(v.end(), {9, 9, 9, 9, 200});
    c.push_back({"paddingIntoCsrc", v, ERR_RTP_PACKET_BADPADDING});
    // The whole second byte is the RTCP type here. Read as RTP, 200 would be the marker bit with
    // payload type 72.
    c.push_back({"rtcpSenderReport", header(0x80, 200), ERR_RTP_PACKET_RTCPPAYLOADTYPE});
    c.push_back({"rtcpBye", header(0x80, 203), ERR_RTP_PACKET_RTCPPAYLOADTYPE});
    return c;
}

class MalformedPacket : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedPacket, IsRefused)
{
    const BadCase &c = GetParam();
    std::unique_ptr<RTPPacket> p;
    EXPECT_EQ(RTPPacket::Parse(c.bytes.data(), c.bytes.size(), RTPTime(1.0), p), c.error);
    // A refusal must leave the pointer empty, so callers can't pick up a half-read packet.
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(RTPGetErrorString(c.error).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedPacket, ::testing::ValuesIn(badCases()),
                         [](const ::testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

TEST(RtpPacket, HeaderWithCsrcExtensionAndPadding)
{
    auto v = header(0xb2, 0x80 | 8, 0xfffe); // padding, extension, 2 CSRCs; marker, PCMA
    v.insert(v.end(), {0, 0, 0, 1, 0, 0, 0, 2});               // CSRCs
    v.insert(v.end(), {0xbe, 0xde, 0x00, 0x01, 7, 7, 7, 7});   // extension of one word
    v.insert(v.end(), {10, 20, 30, 40, 50});                   // payload
    v.insert(v.end(), {0, 0, 3});                              // padding of three
    std::unique_ptr<RTPPacket> p;
    ASSERT_EQ(RTPPacket::Parse(v.data(), v.size(), RTPTime(2.5), p), 0);
    EXPECT_EQ(p->GetPayloadType(), 8);
    EXPECT_TRUE(p->HasMarker());
    EXPECT_EQ(p->GetSequenceNumber(), 0xfffe);
    EXPECT_EQ(p->GetTimestamp(), 160u);
    EXPECT_EQ(p->GetSSRC(), 0x11223344u);
    EXPECT_EQ(p->GetCSRCCount(), 2);
    EXPECT_EQ(p->GetCSRC(1), 2u);
    // CSRC indexes start at 0, so 2 is past the end and gives 0.
    EXPECT_EQ(p->GetCSRC(2), 0u);
    EXPECT_TRUE(p->HasExtension());
    EXPECT_EQ(p->GetExtensionID(), 0xbede);
    // In bytes, not in the words of the packet's length field.
    EXPECT_EQ(p->GetExtensionLength(), 4u);
    // 36 bytes in all, less 12 + 8 + 8 of headers and 3 of padding. Asserted, since the next lines
    // index into the payload.
    ASSERT_EQ(p->GetPayloadLength(), 5u);
    EXPECT_EQ(p->GetPayloadData()[0], 10);
    EXPECT_EQ(p->GetPayloadData()[4], 50);
    EXPECT_EQ(p->GetPacketLength(), v.size());
    EXPECT_DOUBLE_EQ(p->GetReceiveTime().GetDouble(), 2.5);
}

TEST(RtpPacket, PaddingThatFillsThePayloadLeavesItEmpty)
{
    auto v = header(0xa0);
    // The largest count allowed: 4 of 4 bytes. One more is the paddingPastPayload case above.
    v.insert(v.end(), {0, 0, 0, 4});
    std::unique_ptr<RTPPacket> p;
    ASSERT_EQ(RTPPacket::Parse(v.data(), v.size(), RTPTime(), p), 0);
    EXPECT_EQ(p->GetPayloadLength(), 0u);
}

TEST(RtpPacket, BuildThenParse)
{
    const uint8_t payload[4] = {5, 0x90, 0x07, 0x80};
    uint8_t buf[64];
    const int n = RTPPacket::Build(buf, sizeof(buf), 101, true, 65535, 0xdeadbeef, 42, payload, 4);
    ASSERT_EQ(n, 16);
    std::unique_ptr<RTPPacket> p;
    ASSERT_EQ(RTPPacket::Parse(buf, static_cast<size_t>(n), RTPTime(), p), 0);
    EXPECT_EQ(p->GetPayloadType(), 101);
    EXPECT_TRUE(p->HasMarker());
    EXPECT_EQ(p->GetSequenceNumber(), 65535);
    EXPECT_EQ(p->GetTimestamp(), 0xdeadbeefu);
    EXPECT_EQ(p->GetSSRC(), 42u);
    EXPECT_EQ(p->GetPayloadData()[1], 0x90);
    // 12 header bytes and 4 of payload need 16, so 15 is the first size that fails; 128 doesn't
    // fit the 7-bit payload type.
    EXPECT_EQ(RTPPacket::Build(buf, 15, 0, false, 0, 0, 0, payload, 4), ERR_RTP_BUFFERTOOSMALL);
    EXPECT_EQ(RTPPacket::Build(buf, sizeof(buf), 128, false, 0, 0, 0, payload, 4), ERR_RTP_INVALIDPARAMETER);
}

// Uses SSRC 7, which the sources below are created with. The arrival time is in seconds and
// matters only to the jitter test.
std::unique_ptr<RTPPacket> packetWith(uint16_t seq, uint32_t ts, double arrival)
{
    uint8_t buf[32];
    const uint8_t payload[4] = {0};
    const int n = RTPPacket::Build(buf, sizeof(buf), 0, false, seq, ts, 7, payload, 4);
    std::unique_ptr<RTPPacket> p;
    RTPPacket::Parse(buf, static_cast<size_t>(n), RTPTime(arrival), p);
    return p;
}

TEST(RtpSourceData, ExtendedSequenceNumbersAcrossTheWrap)
{
    RTPSourceData s(7);
    const uint16_t seqs[] = {65534, 65535, 0, 1, 65533 /* late */, 3};
    std::vector<uint32_t> ext;
    for (uint16_t q : seqs) {
        s.ProcessPacket(packetWith(q, 0, 0));
    }
    while (auto p = s.TakeNextPacket())
        ext.push_back(p->GetExtendedSequenceNumber());
    // The packets come out in arrival order. After 65535 the number 0 counts as 65536 + 0, while
    // the late 65533 still belongs to the cycle before the wrap.
    const std::vector<uint32_t> expected = {65534, 65535, 65536, 65537, 65533, 65539};
    EXPECT_EQ(ext, expected);
    EXPECT_EQ(s.INF_GetExtendedHighestSequenceNumber(), 65539u);
    EXPECT_EQ(s.INF_GetNumPacketsReceived(), 6u);
    // 65534..65539 are 6 numbers, but the late 65533 lies before the base.
    EXPECT_EQ(s.INF_GetNumPacketsLost(), 0);
}

TEST(RtpSourceData, LossAndReportBlock)
{
    RTPSourceData s(7);
    for (uint16_t q : {100, 101, 103})
        s.ProcessPacket(packetWith(q, 0, 0));
    // 100 to 103 are 4 numbers, of which 3 arrived.
    EXPECT_EQ(s.INF_GetNumPacketsLost(), 1);
    RTPSourceData::ReportBlock b;
    ASSERT_TRUE(s.MakeReportBlock(RTPTime(10.0), b));
    EXPECT_EQ(b.cumulativeLost, 1);
    EXPECT_EQ(b.fractionLost, 64); // 1 of 4 = 0.25 * 256
    EXPECT_EQ(b.extendedHighestSeq, 103u);
    // Nothing new in the next interval: nothing lost in it.
    ASSERT_TRUE(s.MakeReportBlock(RTPTime(11.0), b));
    // The fraction covers only the time since the previous report, unlike the cumulative count.
    EXPECT_EQ(b.fractionLost, 0);
}

TEST(RtpSourceData, BigJumpNeedsTwoPackets)
{
    RTPSourceData s(7);
    s.ProcessPacket(packetWith(10, 0, 0));
    s.ProcessPacket(packetWith(30000, 0, 0)); // one stray packet far away
    // A lone far jump must not move the highest number. The next packet in sequence confirms it,
    // and the statistics then start afresh, so only one packet counts as received.
    EXPECT_EQ(s.INF_GetExtendedHighestSequenceNumber(), 10u);
    s.ProcessPacket(packetWith(30001, 0, 0)); // the source restarted
    EXPECT_EQ(s.INF_GetExtendedHighestSequenceNumber(), 30001u);
    EXPECT_EQ(s.INF_GetNumPacketsReceived(), 1u);
}

TEST(RtpSourceData, JitterOnceTheTimestampUnitIsKnown)
{
    RTPSourceData s(7);
    // Two sender reports one second apart, 8000 timestamp units apart.
    const RTPTime t0(1000.0), t1(1001.0);
    s.ProcessSenderReport(t0.GetNTPMSW(), t0.GetNTPLSW(), 0, t0);
    s.ProcessSenderReport(t1.GetNTPMSW(), t1.GetNTPLSW(), 8000, t1);
    EXPECT_NEAR(s.INF_GetEstimatedTimestampUnit(), 1.0 / 8000, 1e-9);
    // 20 ms packets arriving alternately 0 and 10 ms late: D = 80 units each time.
    for (int i = 0; i < 400; ++i)
        s.ProcessPacket(packetWith(static_cast<uint16_t>(i), 160u * i, 2000.0 + 0.02 * i + ((i % 2) ? 0.010 : 0.0)));
    // 10 ms at 8000 units a second are 80 units. The jitter is a running average, and 400 packets
    // give it time to settle there.
    EXPECT_NEAR(s.INF_GetJitter(), 80.0, 2.0);
}

} // namespace
