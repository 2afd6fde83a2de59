/*
 * Runs real RTP sessions over loopback UDP and checks delivery, timestamps, arrival times, refusal
 * of bad datagrams, RTCP reports and port choice. The tests build their settings with params() and
 * transport(), create the sessions and, where two of them talk, make each the other's destination.
 * Packets arrive asynchronously, so results are polled for with waitFor(), whose conditions
 * collect over several rounds. Reading keeps one order: BeginDataAccess, walk the sources, take
 * and delete packets, EndDataAccess.
 */
#include "rtperrors.h"
#include "rtpsession.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

uint32_t ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// The timestamp unit is the length of one tick in seconds, 1/8000 = 125 microseconds, so an
// increment of 160 is 20 ms of audio. Create refuses parameters without a unit, as PortChecks
// expects.
RTPSessionParams params(double rtcpInterval = 5.0)
{
    RTPSessionParams p;
    p.SetOwnTimestampUnit(1.0 / 8000);
    p.SetMinimumRTCPTransmissionInterval(RTPTime(rtcpInterval));
    return p;
}

// With port 0 the session picks an even port from the range; any other value is the exact port to
// bind, so Create fails if it is busy.
RTPUDPv4TransmissionParams transport(const char *addr, uint16_t port = 0)
{
    RTPUDPv4TransmissionParams t;
    t.SetBindIP(ip(addr));
    t.SetPortbase(port);
    t.SetPortRange(20000, 40000);
    return t;
}

// Checks once more after the deadline, so a result that comes during the last sleep still counts.
// The condition may run many times: one that consumes packets has to keep them outside itself.
bool waitFor(const std::function<bool()> &cond, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

// Collects the packets of the first source with data.
std::vector<std::vector<uint8_t>> drain(RTPSession &s, std::vector<uint32_t> *ext = nullptr)
{
    std::vector<std::vector<uint8_t>> out;
    s.BeginDataAccess();
    if (s.GotoFirstSourceWithData()) {
        do {
            // The payload is copied before DeletePacket, since the pointer leads into the packet.
            // ext grows in step with out, so it lines up with the joined list of a caller that
            // drains repeatedly.
            while (RTPPacket *p = s.GetNextPacket()) {
                out.emplace_back(p->GetPayloadData(), p->GetPayloadData() + p->GetPayloadLength());
                if (ext)
                    ext->push_back(p->GetExtendedSequenceNumber());
                s.DeletePacket(p);
            }
        } while (s.GotoNextSourceWithData());
    }
    s.EndDataAccess();
    return out;
}

TEST(RtpSession, TwoSessionsExchangePacketsOnLoopback)
{
    RTPSession a, b;
    const auto ta = transport("127.0.8.1"), tb = transport("127.0.8.2");
    ASSERT_EQ(a.Create(params(), &ta), 0);
    ASSERT_EQ(b.Create(params(), &tb), 0);
    EXPECT_TRUE(a.IsActive());
    // RTP uses the even port of a pair and RTCP the odd one after it.
    EXPECT_EQ(a.GetLocalPortbase() % 2, 0);
    EXPECT_GE(a.GetLocalPortbase(), 20000);
    EXPECT_LE(a.GetLocalPortbase(), 40000);
    ASSERT_EQ(a.AddDestination(RTPIPv4Address(ip("127.0.8.2"), b.GetLocalPortbase())), 0);
    EXPECT_EQ(a.AddDestination(RTPIPv4Address(ip("127.0.8.2"), b.GetLocalPortbase())), ERR_RTP_DESTINATIONEXISTS);
    ASSERT_EQ(b.AddDestination(RTPIPv4Address(ip("127.0.8.1"), a.GetLocalPortbase())), 0);

    EXPECT_EQ(a.SendPacket("x", 1), ERR_RTP_INVALIDPARAMETER); // no default payload type yet
    a.SetDefaultPayloadType(8);
    a.SetDefaultTimestampIncrement(160);
    // Each payload is its own index, so loss, repetition or reordering shows in the comparison
    // below.
    for (uint8_t i = 0; i < 50; ++i)
        ASSERT_EQ(a.SendPacket(&i, 1), 0);

    std::vector<std::vector<uint8_t>> got;
    std::vector<uint32_t> ext;
    // One drain may catch only some of the 50 packets, so got and ext grow from round to round.
    ASSERT_TRUE(waitFor([&] {
        auto more = drain(b, &ext);
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= 50;
    }));
    ASSERT_EQ(got.size(), 50u);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), 1u);
        EXPECT_EQ(got[i][0], i);
        // The first sequence number is not known here, so the others are checked relative to it.
        EXPECT_EQ(ext[i], ext[0] + i);
    }

    b.BeginDataAccess();
    int sources = 0;
    RTPSourceData *remote = nullptr;
    // The source table also holds the session's own SSRC, hence two sources for one peer.
    if (b.GotoFirstSource()) {
        do {
            ++sources;
            if (!b.GetCurrentSourceInfo()->IsOwnSSRC())
                remote = b.GetCurrentSourceInfo();
        } while (b.GotoNextSource());
    }
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(sources, 2);
    EXPECT_EQ(remote->GetSSRC(), a.GetLocalSSRC());
    EXPECT_EQ(remote->INF_GetNumPacketsReceived(), 50u);
    EXPECT_EQ(remote->INF_GetNumPacketsLost(), 0);
    b.EndDataAccess();
}

TEST(RtpSession, TimestampsFollowIncrementsAndExplicitPayloadTypes)
{
    RTPSession a, b;
    const auto ta = transport("127.0.8.3"), tb = transport("127.0.8.4");
    ASSERT_EQ(a.Create(params(), &ta), 0);
    ASSERT_EQ(b.Create(params(), &tb), 0);
    a.AddDestination(RTPIPv4Address(ip("127.0.8.4"), b.GetLocalPortbase()));
    b.AddDestination(RTPIPv4Address(ip("127.0.8.3"), a.GetLocalPortbase()));
    a.SetDefaultPayloadType(0);
    a.SetDefaultTimestampIncrement(160);
    const uint8_t ev[4] = {5, 0, 0, 0};
    // The increment applies after sending: this packet carries T and leaves the clock at T+160,
    // where the event packets keep it by passing an increment of 0.
    a.SendPacket("a", 1);                       // ts T
    a.SendPacket(ev, 4, 101, true, 0);          // ts T+160, no advance
    a.SendPacket(ev, 4, 101, false, 0);         // ts T+160
    a.IncrementTimestamp(320);
    a.IncrementTimestampDefault();
    a.SendPacket("b", 1);                       // ts T+160+320+160

    std::vector<std::tuple<uint8_t, bool, uint32_t>> seen;
    ASSERT_TRUE(waitFor([&] {
        b.BeginDataAccess();
        if (b.GotoFirstSourceWithData()) {
            while (RTPPacket *p = b.GetNextPacket()) {
                seen.emplace_back(p->GetPayloadType(), p->HasMarker(), p->GetTimestamp());
                b.DeletePacket(p);
            }
        }
        b.EndDataAccess();
        return seen.size() >= 4;
    }));
    // The starting timestamp is unknown, so the rest is measured from it. The sums are unsigned
    // 32-bit and wrap just as RTP timestamps do.
    const uint32_t t = std::get<2>(seen[0]);
    EXPECT_EQ(std::get<0>(seen[1]), 101);
    EXPECT_TRUE(std::get<1>(seen[1]));
    EXPECT_FALSE(std::get<1>(seen[2]));
    EXPECT_EQ(std::get<2>(seen[1]), t + 160);
    EXPECT_EQ(std::get<2>(seen[2]), t + 160);
    EXPECT_EQ(std::get<2>(seen[3]), t + 640);
}

// A receiver that reads late (its thread held up by a busy machine) still
// learns when each datagram arrived, on the wall clock RTP time uses.
TEST(RtpSession, ArrivalTimeIsWhenTheDatagramArrived)
{
    RTPSession a, b;
    RTPSessionParams reader = params();
    // Without a poll thread, b's socket is read when the test calls Poll, which lets a datagram
    // wait there for a chosen time.
    reader.SetUsePollThread(false);
    const auto ta = transport("127.0.8.9"), tb = transport("127.0.8.10");
    ASSERT_EQ(a.Create(params(), &ta), 0);
    ASSERT_EQ(b.Create(reader, &tb), 0);
    ASSERT_EQ(a.AddDestination(RTPIPv4Address(ip("127.0.8.10"), b.GetLocalPortbase())), 0);
    ASSERT_EQ(b.AddDestination(RTPIPv4Address(ip("127.0.8.9"), a.GetLocalPortbase())), 0);
    a.SetDefaultPayloadType(0);
    a.SetDefaultTimestampIncrement(160);

    // Sends one datagram, leaves it waiting in the socket for the given time
    // (the receiver not running), then reads it: the send's bounds and the
    // arrival time the session gives.
    struct Step {
        double beforeSend = 0, afterSend = 0, arrival = 0;
    };
    // ASSERT macros need a function returning void, so this lambda, which returns a Step, uses
    // EXPECT. If no packet comes, arrival stays 0 and the warm-up below does not accept the step.
    auto sendThenRead = [&](int waitMs) {
        Step step;
        const uint8_t payload = 0x55;
        step.beforeSend = RTPTime::CurrentTime().GetDouble();
        EXPECT_EQ(a.SendPacket(&payload, 1), 0);
        step.afterSend = RTPTime::CurrentTime().GetDouble();
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        EXPECT_TRUE(waitFor([&] {
            b.Poll();
            b.BeginDataAccess();
            bool got = false;
            if (b.GotoFirstSourceWithData()) {
                if (RTPPacket *p = b.GetNextPacket()) {
                    step.arrival = p->GetReceiveTime().GetDouble();
                    b.DeletePacket(p);
                    got = true;
                }
            }
            b.EndDataAccess();
            return got;
        }));
        return step;
    };
    // The kernel turns its receive stamps on for the whole machine a moment
    // after the first socket asks for them (from a work queue, late on a
    // busy machine); until then a datagram is stamped when it is read. Wait
    // until a datagram is stamped as it arrives.
    ASSERT_TRUE(waitFor([&] {
        // A stamp taken at the read would lie at least 20 ms after afterSend, beyond the 10 ms
        // allowed here, so the two cases cannot be confused.
        const Step warm = sendThenRead(20);
        return warm.arrival > 0 && warm.arrival <= warm.afterSend + 0.010;
    }, 30000));

    // The datagram waits in the socket while the receiver does not run; on
    // loopback it arrives while the sender sends it, far from the read.
    const Step step = sendThenRead(300);
    EXPECT_GE(step.arrival, step.beforeSend - 0.001);
    EXPECT_LE(step.arrival, step.afterSend + 0.010);
}

TEST(RtpSession, DatagramsFromOtherAddressesAreRefused)
{
    RTPSession b;
    const auto tb = transport("127.0.8.6");
    ASSERT_EQ(b.Create(params(), &tb), 0);
    b.AddDestination(RTPIPv4Address(ip("127.0.8.5"), 30000));

    // A stranger on another loopback address, and garbage from a legitimate one.
    auto sendFrom = [&](const char *from, const std::vector<uint8_t> &bytes) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        src.sin_addr.s_addr = htonl(ip(from));
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&src), sizeof(src)), 0);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_addr.s_addr = htonl(ip("127.0.8.6"));
        dst.sin_port = htons(b.GetLocalPortbase());
        sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&dst), sizeof(dst));
        close(s);
    };
    uint8_t good[16];
    RTPPacket::Build(good, sizeof(good), 0, false, 1, 1, 99, "abcd", 4);
    sendFrom("127.0.8.7", std::vector<uint8_t>(good, good + 16));
    // Three bytes cannot hold the 12-byte RTP header.
    sendFrom("127.0.8.5", {0x80, 0, 0});
    // The low four bits of 0x8f announce 15 CSRCs, which needs 12 + 15 * 4 = 72 bytes; the
    // datagram has 12.
    sendFrom("127.0.8.5", {0x8f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2});
    // The stranger's packet has the same payload as the good one sent next, so got cannot tell
    // them apart. The count has to show the refusal before the good one leaves.
    ASSERT_TRUE(waitFor([&] { return b.GetRejectedPacketCount() == 3; }));
    sendFrom("127.0.8.5", std::vector<uint8_t>(good, good + 16));
    std::vector<std::vector<uint8_t>> got;
    ASSERT_TRUE(waitFor([&] {
        auto more = drain(b);
        got.insert(got.end(), more.begin(), more.end());
        return !got.empty();
    }));
    EXPECT_EQ(got[0], (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
}

TEST(RtpSession, MalformedRtcpIsIgnored)
{
    RTPSession b;
    const auto tb = transport("127.0.8.12");
    ASSERT_EQ(b.Create(params(0.1), &tb), 0);
    b.AddDestination(RTPIPv4Address(ip("127.0.8.11"), 30000));
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    src.sin_addr.s_addr = htonl(ip("127.0.8.11"));
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&src), sizeof(src)), 0);
    // Everything leaves from one socket bound to the destination's address, so nothing is refused
    // merely for coming from a stranger.
    auto sendTo = [&](uint16_t port, const std::vector<uint8_t> &bytes) {
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_addr.s_addr = htonl(ip("127.0.8.12"));
        dst.sin_port = htons(port);
        sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&dst), sizeof(dst));
    };
    // Bytes 2 and 3 give the length in 32-bit words minus one: 6 means (6 + 1) * 4 = 28 bytes,
    // which the last entry has and the 8-byte ones lack. The low five bits of the first byte are a
    // count, 31 for 0x9f.
    const std::vector<std::vector<uint8_t>> junk = {
        {},                                                        // empty
        {0x80, 200},                                               // shorter than a header
        {0x00, 200, 0, 6, 0, 0, 0, 1},                             // version 0
        {0x80, 200, 0, 6, 0, 0, 0, 1},                             // SR longer than the datagram
        {0x9f, 201, 0, 1, 0, 0, 0, 1},                             // RR claiming 31 blocks
        {0x81, 202, 0, 2, 0, 0, 0, 1, 1, 200, 'x', 'y'},           // SDES item past the packet
        {0x81, 202, 0, 2, 0, 0, 0, 1, 1, 2, 'a', 'b'},             // SDES chunk without its end
        {0x9f, 203, 0, 1, 0, 0, 0, 1},                             // BYE claiming 31 sources
        {0x80, 201, 0, 0, 0x80, 201, 0, 0},                        // zero-length packets
        {0x80, 200, 0, 6, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, // SR, no blocks
    };
    for (const auto &j : junk)
        sendTo(static_cast<uint16_t>(b.GetLocalPortbase() + 1), j);
    // The session still takes a good packet afterwards.
    uint8_t good[16];
    RTPPacket::Build(good, sizeof(good), 0, false, 1, 1, 99, "abcd", 4);
    sendTo(b.GetLocalPortbase(), std::vector<uint8_t>(good, good + 16));
    std::vector<std::vector<uint8_t>> got;
    ASSERT_TRUE(waitFor([&] {
        auto more = drain(b);
        got.insert(got.end(), more.begin(), more.end());
        return !got.empty();
    }));
    close(s);
}

TEST(RtpSession, RtcpBringsCnameRoundTripAndBye)
{
    RTPSession a, b;
    RTPSessionParams pa = params(0.1), pb = params(0.1);
    pa.SetCNAME("alice@test");
    pb.SetCNAME("bob@test");
    const auto ta = transport("127.0.8.8"), tb = transport("127.0.8.9");
    ASSERT_EQ(a.Create(pa, &ta), 0);
    ASSERT_EQ(b.Create(pb, &tb), 0);
    a.AddDestination(RTPIPv4Address(ip("127.0.8.9"), b.GetLocalPortbase()));
    b.AddDestination(RTPIPv4Address(ip("127.0.8.8"), a.GetLocalPortbase()));
    a.SetDefaultPayloadType(0);
    a.SetDefaultTimestampIncrement(160);
    b.SetDefaultPayloadType(0);
    b.SetDefaultTimestampIncrement(160);

    // True if a source other than the session's own passes the check. The check runs between
    // BeginDataAccess and EndDataAccess, while the source data may be read.
    auto remoteOf = [](RTPSession &s, const std::function<bool(RTPSourceData *)> &check) {
        bool ok = false;
        s.BeginDataAccess();
        if (s.GotoFirstSource()) {
            do {
                RTPSourceData *d = s.GetCurrentSourceInfo();
                if (!d->IsOwnSSRC() && check(d))
                    ok = true;
            } while (s.GotoNextSource());
        }
        s.EndDataAccess();
        return ok;
    };
    // Both send audio for a while so that sender reports and report blocks flow.
    bool rttSeen = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    // A round trip time needs a report from a to reach b and a report block from b to come back,
    // so the short 0.1 s RTCP interval matters here. Draining both sides each round keeps packets
    // from piling up.
    while (std::chrono::steady_clock::now() < end && !rttSeen) {
        a.SendPacket("aaaa", 4);
        b.SendPacket("bbbb", 4);
        drain(a);
        drain(b);
        rttSeen = remoteOf(a, [](RTPSourceData *d) {
            return d->SDES_GetCNAME() == "bob@test" && d->SR_HasInfo() && d->INF_GetRoundtripTime().GetTotalMicroSeconds() > 0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(rttSeen);
    // The bound is 100 ms, generous for loopback; a larger figure would point to an error in the
    // time arithmetic.
    EXPECT_TRUE(remoteOf(a, [](RTPSourceData *d) {
        return d->INF_GetRoundtripTime().GetTotalMicroSeconds() < 100000;
    }));
    EXPECT_TRUE(remoteOf(b, [](RTPSourceData *d) { return d->SDES_GetCNAME() == "alice@test"; }));

    a.Destroy();
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(a.GetLocalPortbase(), 0);
    // The BYE reaches b over the network after a is gone, so it has to be waited for.
    EXPECT_TRUE(waitFor([&] { return remoteOf(b, [](RTPSourceData *d) { return d->ReceivedBYE(); }); }));
}

TEST(RtpSession, PortChecks)
{
    RTPSession a;
    // An odd base port is refused because RTP needs the even port of the pair. The failed Create
    // leaves the object usable, and the test creates it further down.
    auto odd = transport("127.0.8.10", 30001);
    EXPECT_EQ(a.Create(params(), &odd), ERR_RTP_INVALIDPARAMETER);
    RTPSessionParams noUnit;
    auto t = transport("127.0.8.10");
    EXPECT_EQ(a.Create(noUnit, &t), ERR_RTP_INVALIDPARAMETER);
    ASSERT_EQ(a.Create(params(), &t), 0);
    EXPECT_EQ(a.Create(params(), &t), ERR_RTP_SESSION_ALREADYCREATED);

    // The same fixed port again is busy; a range still finds another pair.
    RTPSession b;
    auto same = transport("127.0.8.10", a.GetLocalPortbase());
    EXPECT_EQ(b.Create(params(), &same), ERR_RTP_CANTBINDRTPSOCKET);
    EXPECT_FALSE(b.IsActive());
    auto narrow = transport("127.0.8.10");
    // The range holds two pairs: if a has port P, they are P with P+1 and P+2 with P+3. a keeps
    // the first, b gets the second and c finds none left.
    narrow.SetPortRange(a.GetLocalPortbase(), static_cast<uint16_t>(a.GetLocalPortbase() + 3));
    ASSERT_EQ(b.Create(params(), &narrow), 0);
    EXPECT_EQ(b.GetLocalPortbase(), a.GetLocalPortbase() + 2);
    RTPSession c;
    EXPECT_EQ(c.Create(params(), &narrow), ERR_RTP_NOFREEPORTINRANGE);

    // c is still not created after its failed Create, and that is the error both calls report.
    EXPECT_EQ(c.AddDestination(RTPIPv4Address(1, 2)), ERR_RTP_SESSION_NOTCREATED);
    EXPECT_EQ(c.SendPacket("x", 1, 0, false, 0), ERR_RTP_SESSION_NOTCREATED);
    EXPECT_EQ(a.AddDestination(RTPIPv4Address(0, 2)), ERR_RTP_INVALIDADDRESS);
    a.SetMaximumPacketSize(100);
    // The limit includes the 12-byte RTP header: 12 + 89 = 101 is over 100, while 12 + 88 = 100
    // just fits.
    std::vector<uint8_t> big(89);
    EXPECT_EQ(a.SendPacket(big.data(), big.size(), 0, false, 0), ERR_RTP_PACKETTOOLARGE);
    EXPECT_EQ(a.SendPacket(big.data(), 88, 0, false, 0), 0);
}

} // namespace
