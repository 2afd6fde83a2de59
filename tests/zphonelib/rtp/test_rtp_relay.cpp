// Two RTP sessions talk through a seeded relay that drops, delays, reorders
// and duplicates datagrams: every packet that gets through arrives intact
// with the right extended sequence number, and the statistics count what
// was lost.
#include "rtpsession.h"
#include "udprelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

// Gives the address in host byte order; text that isn't an IPv4 address gives 0.
uint32_t ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// One set of faults to run the whole exchange with; the name ends up in the test's name.
struct Row {
    const char *name;
    UdpRelay::Faults faults;
};

class RtpThroughRelay : public ::testing::TestWithParam<Row> {};

TEST_P(RtpThroughRelay, PacketsAndStatisticsSurvive)
{
    const UdpRelay::Faults faults = GetParam().faults;
    // The relay has an address of its own between the two sessions, which know only the relay's
    // ports and never send to each other directly.
    UdpRelay relay(ip("127.0.10.3"), faults);
    ASSERT_TRUE(relay.ok());

    RTPSessionParams params;
    params.SetOwnTimestampUnit(1.0 / 8000);
    params.SetMinimumRTCPTransmissionInterval(RTPTime(0.2));
    RTPUDPv4TransmissionParams ta, tb;
    ta.SetBindIP(ip("127.0.10.1"));
    ta.SetPortRange(20000, 40000);
    tb.SetBindIP(ip("127.0.10.2"));
    tb.SetPortRange(20000, 40000);
    RTPSession a, b;
    ASSERT_EQ(a.Create(params, &ta), 0);
    ASSERT_EQ(b.Create(params, &tb), 0);
    // The sessions' ports are known only after Create, so the relay learns them here, before
    // anything is sent through it.
    relay.setEndpoints(ip("127.0.10.1"), a.GetLocalPortbase(), ip("127.0.10.2"), b.GetLocalPortbase());
    ASSERT_EQ(a.AddDestination(RTPIPv4Address(ip("127.0.10.3"), relay.portFacingA())), 0);
    ASSERT_EQ(b.AddDestination(RTPIPv4Address(ip("127.0.10.3"), relay.portFacingB())), 0);
    a.SetDefaultPayloadType(0);
    a.SetDefaultTimestampIncrement(160);

    const int sent = 600;
    // Duplicates share a key, so the map's size counts distinct packets while total counts each
    // arrival.
    std::map<uint32_t, int> seen;     // extended sequence number -> payload index
    int total = 0, outOfOrder = 0, corrupt = 0;
    uint32_t highest = 0;
    uint32_t firstExt = 0;
    bool haveFirst = false;
    // Takes every waiting packet of each source, checks it and deletes it. All of this stays
    // between BeginDataAccess and EndDataAccess.
    auto drain = [&] {
        b.BeginDataAccess();
        if (b.GotoFirstSourceWithData()) {
            do {
                while (RTPPacket *p = b.GetNextPacket()) {
                    const uint8_t *d = p->GetPayloadData();
                    const int index = d[0] << 8 | d[1];
                    // The first two bytes carry the index and the last repeats its low byte, so a
                    // cut or mixed-up payload is noticed.
                    if (p->GetPayloadLength() != 160 || d[159] != static_cast<uint8_t>(index))
                        ++corrupt;
                    const uint32_t ext = p->GetExtendedSequenceNumber();
                    if (!haveFirst) {
                        // The extended number that index 0 has, even if that packet was lost:
                        // index 3 arriving first as 5003 gives 5000. From then on the distance
                        // from it must equal the index.
                        firstExt = ext - static_cast<uint32_t>(index);
                        haveFirst = true;
                    }
                    if (ext - firstExt != static_cast<uint32_t>(index))
                        ++corrupt;
                    // A repeat of the highest packet is equal, not lower, and so doesn't count as
                    // out of order.
                    if (ext < highest)
                        ++outOfOrder;
                    highest = std::max(highest, ext);
                    seen[ext] = index;
                    ++total;
                    b.DeletePacket(p);
                }
            } while (b.GotoNextSourceWithData());
        }
        b.EndDataAccess();
    };
    for (int i = 0; i < sent; ++i) {
        uint8_t payload[160] = {0};
        payload[0] = static_cast<uint8_t>(i >> 8);
        payload[1] = static_cast<uint8_t>(i);
        payload[159] = static_cast<uint8_t>(i);
        ASSERT_EQ(a.SendPacket(payload, sizeof(payload)), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(1500));
        drain();
    }
    // Delayed datagrams are still under way after the last send, so reading goes on for two
    // seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
        drain();

    const UdpRelay::Counts &c = relay.counts();
    EXPECT_EQ(corrupt, 0);
    // The relay may still hold back the very last datagram for reordering.
    const int unique = static_cast<int>(seen.size());
    EXPECT_LE(unique, sent - static_cast<int>(c.dropped));
    EXPECT_GE(unique, sent - static_cast<int>(c.dropped) - 1);
    if (faults.reorder > 0) {
        EXPECT_GT(outOfOrder, 0);
    }
    if (faults.duplicate > 0) {
        EXPECT_GT(total, unique);
    }

    b.BeginDataAccess();
    RTPSourceData *src = nullptr;
    if (b.GotoFirstSource()) {
        do {
            // The session's own source may be in the table too; the statistics wanted are those of
            // the sender.
            if (!b.GetCurrentSourceInfo()->IsOwnSSRC())
                src = b.GetCurrentSourceInfo();
        } while (b.GotoNextSource());
    }
    ASSERT_NE(src, nullptr);
    // Counts from the lowest number seen to the highest, so losses before the first or after the
    // last arrival don't show.
    const int64_t expected = static_cast<int64_t>(highest) - static_cast<int64_t>(seen.begin()->first) + 1;
    EXPECT_EQ(src->INF_GetExtendedHighestSequenceNumber(), highest);
    EXPECT_EQ(static_cast<int>(src->INF_GetNumPacketsReceived()), total);
    // Duplicates count as received and hide losses: of 600 numbers with 50 dropped and 30 doubled,
    // 600 - 580 = 20 are reported. The figure can even be negative.
    EXPECT_EQ(src->INF_GetNumPacketsLost(), expected - total);
    b.EndDataAccess();
}

UdpRelay::Faults make(double drop, double dup, double reorder, double delay, int delayMs, uint32_t seed)
{
    UdpRelay::Faults f;
    f.drop = drop;
    f.duplicate = dup;
    f.reorder = reorder;
    f.delay = delay;
    f.delayMs = delayMs;
    f.seed = seed;
    return f;
}

// The clean row is the control: at most one packet may be missing. Only the last row has
// reordering and duplicates, and so only it runs the two conditional checks above. Each row has a
// seed of its own.
INSTANTIATE_TEST_SUITE_P(Faults, RtpThroughRelay,
                         ::testing::Values(Row{"clean", make(0, 0, 0, 0, 0, 1)},
                                           Row{"lossy", make(0.1, 0, 0, 0, 0, 2)},
                                           Row{"everything", make(0.08, 0.05, 0.05, 0.1, 25, 3)}),
                         [](const ::testing::TestParamInfo<Row> &i) { return std::string(i.param.name); });

} // namespace
