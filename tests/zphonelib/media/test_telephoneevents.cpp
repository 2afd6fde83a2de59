/*
 * Drives TelephoneEventReceiver with hand-built packets and checks the start and stop notices it
 * returns, its open or timed-out state and what it logs. Table rows become packets in feed(),
 * which encodes the payload through payloadOf() and turns the notices into short text through
 * describe(), so a whole exchange compares as one string. The receiver keeps state between
 * packets, so each case uses a receiver of its own and the order of packets in a row matters.
 * Timeouts are driven by audio timestamps passed to noteAudio(), not by real time.
 */
#include "media/medialogsink.h"
#include "media/telephoneeventreceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One telephone-event packet of a case. acceptedSequence -1: the packet
// came in order, so it is its own sequence number.
struct EventPacket
{
    int sequence;
    uint32_t timestamp;
    bool marker;
    int event;
    bool end;
    int duration;
    int acceptedSequence = -1;
    // The length the receiver is told, not the number of bytes built: feed() makes four bytes in
    // any case, so 3 or 0 here presents a cut-off payload. Rows that leave it out get a full one.
    size_t length = TelephoneEventReceiver::PayloadLength;
};

std::vector<uint8_t> payloadOf(int event, bool end, int duration, int volume = 10)
{
    // Event code, then the end flag in the top bit with the volume below it, then the duration
    // with its high byte first. Event 5 with end, volume 10 and duration 320 gives 05 8a 01 40. A
    // volume above 63 would spill into the upper two bits.
    return {uint8_t(event), uint8_t((end ? 0x80 : 0) | volume), uint8_t((duration >> 8) & 0xff),
            uint8_t(duration & 0xff)};
}

// Notices written as "S5" (started 5) and "E5:320" (stopped 5 after 320).
std::string describe(const TelephoneEventReceiver::Notices& notices)
{
    std::string text;
    // Only the first count entries belong to this packet. With none, the result is an empty
    // string, which is how the tables show an ignored packet.
    for (int i = 0; i < notices.count; ++i) {
        const TelephoneEventReceiver::Notice& n = notices.items[i];
        if (!text.empty())
            text += ' ';
        text += (n.started ? "S" : "E") + std::to_string(n.event);
        if (!n.started)
            text += ':' + std::to_string(n.duration);
    }
    return text;
}

std::string feed(TelephoneEventReceiver& receiver, const EventPacket& p)
{
    // The packet only points at these bytes, so they need to stay alive until receive() has
    // returned.
    const std::vector<uint8_t> bytes = payloadOf(p.event, p.end, p.duration);
    TelephoneEventReceiver::Packet packet;
    packet.payload = bytes.data();
    packet.length = p.length;
    packet.sequence = uint16_t(p.sequence);
    // Usually the packet's own number. The late packet of the stream table has sequence 11 with 12
    // here, which marks it as behind one already taken.
    packet.acceptedSequence = uint16_t(p.acceptedSequence < 0 ? p.sequence : p.acceptedSequence);
    packet.timestamp = p.timestamp;
    packet.marker = p.marker;
    return describe(receiver.receive(packet));
}

// Keeps each log() line as its own copy, whatever its level, and drops debug() text. saw() is an
// exact substring search, so spacing and case in the expected text count.
class RecordingSink : public MediaLogSink
{
public:
    void log(int, const char* text) override { lines.emplace_back(text); }
    void debug(const char*) override {}
    bool saw(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

} // namespace

// One row for parsePayload(). When ok is false the fields after it are fillers that the test
// doesn't compare.
struct PayloadCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    int event;
    bool end;
    int volume;
    int duration;
};

class TelephoneEventPayload : public ::testing::TestWithParam<PayloadCase>
{
};

TEST_P(TelephoneEventPayload, Fields)
{
    const PayloadCase c = GetParam();
    TelephoneEventReceiver::Payload payload;
    ASSERT_EQ(TelephoneEventReceiver::parsePayload(c.bytes.data(), c.bytes.size(), payload), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(payload.event, c.event);
    EXPECT_EQ(payload.end, c.end);
    EXPECT_EQ(payload.volume, c.volume);
    EXPECT_EQ(payload.duration, c.duration);
}

// Byte 1 is split as end 0x80, ignored 0x40 and volume 0x3f: 0x7f gives no end and volume 63, 0x8a
// gives end and volume 10. Durations are unsigned, so 0x90 0x00 is 36864 and not a negative
// number. Fewer than four bytes are refused, while bytes after the fourth are ignored. Row names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, TelephoneEventPayload,
    ::testing::Values(PayloadCase{"empty", {}, false, 0, false, 0, 0},
                      PayloadCase{"one_byte", {5}, false, 0, false, 0, 0},
                      PayloadCase{"three_bytes", {5, 0x8a, 0x01}, false, 0, false, 0, 0},
                      PayloadCase{"digit_middle", {5, 0x0a, 0x01, 0x40}, true, 5, false, 10, 320},
                      PayloadCase{"end_bit", {11, 0x8a, 0x03, 0x20}, true, 11, true, 10, 800},
                      PayloadCase{"reserved_bit_ignored", {1, 0x7f, 0, 0}, true, 1, false, 63, 0},
                      PayloadCase{"duration_above_32767", {12, 0x90, 0x90, 0x00}, true, 12, true, 16, 36864},
                      PayloadCase{"duration_at_its_top", {0, 0x80, 0xff, 0xff}, true, 0, true, 0, 65535},
                      PayloadCase{"unknown_event", {255, 0x00, 0x00, 0xa0}, true, 255, false, 0, 160},
                      PayloadCase{"longer_payload_reads_four",
                                  {3, 0x85, 0x00, 0x10, 0xde, 0xad}, true, 3, true, 5, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The length of 4 would be enough, so the refusal here can come only from the null pointer.
TEST(TelephoneEventPayload, NullDataIsRefused)
{
    TelephoneEventReceiver::Payload payload;
    EXPECT_FALSE(TelephoneEventReceiver::parsePayload(nullptr, 4, payload));
}

struct StreamCase
{
    const char* name;
    std::vector<EventPacket> packets;
    // What each packet gives, joined with " | ".
    std::string expected;
    bool activeAtEnd;
};

class TelephoneEventStream : public ::testing::TestWithParam<StreamCase>
{
};

TEST_P(TelephoneEventStream, Notices)
{
    const StreamCase c = GetParam();
    TelephoneEventReceiver receiver;
    std::string got;
    // The separator goes in even when a packet gives no notice, so each packet keeps its place:
    // "S5 |  | E5:320" says the second one was silent.
    for (size_t i = 0; i < c.packets.size(); ++i)
        got += (i ? " | " : "") + feed(receiver, c.packets[i]);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(receiver.isActive(), c.activeAtEnd);
}

// A new timestamp while an event is open first stops the old one, and that notice carries the new
// packet's code and duration: event 1 at 8000, then event 2 at 9600, gives "E2:0 S2". One packet
// can thus give three notices, "E6:400 S6 E6:400". Once an event has ended, further packets with
// its timestamp give nothing. A short payload leaves no trace, not even its timestamp, so packet 3
// of that row still starts event 5. Late packet 11 is dropped with its end bit, and the event
// stays open until 13.
INSTANTIATE_TEST_SUITE_P(
    Table, TelephoneEventStream,
    ::testing::Values(
        StreamCase{"three_packets_last_with_end",
                   {{1, 8000, true, 5, false, 0}, {2, 8000, false, 5, false, 160}, {3, 8000, false, 5, true, 320}},
                   "S5 |  | E5:320", false},
        StreamCase{"retransmitted_end_packets_only_log",
                   {{1, 8000, true, 9, false, 0},
                    {2, 8000, false, 9, true, 1920},
                    {3, 8000, false, 9, true, 1920},
                    {4, 8000, false, 9, true, 1920}},
                   "S9 | E9:1920 |  | ", false},
        StreamCase{"single_packet_with_end", {{7, 400, true, 11, true, 800}}, "S11 E11:800", false},
        StreamCase{"lost_end_then_new_event",
                   {{1, 8000, true, 1, false, 0},
                    {2, 8000, false, 1, false, 160},
                    {5, 9600, true, 2, false, 0},
                    {6, 9600, false, 2, true, 160}},
                   "S1 |  | E2:0 S2 | E2:160", false},
        StreamCase{"lost_end_then_new_event_in_one_packet",
                   {{1, 8000, true, 4, false, 0}, {3, 9600, true, 6, true, 400}},
                   "S4 | E6:400 S6 E6:400", false},
        StreamCase{"repeated_sequence_number_ignored",
                   {{1, 8000, true, 4, false, 0}, {1, 8000, false, 4, true, 160}, {2, 8000, false, 4, true, 320}},
                   "S4 |  | E4:320", false},
        StreamCase{"late_packet_ignored",
                   {{10, 8000, true, 7, false, 0},
                    {12, 8000, false, 7, false, 320},
                    {11, 8000, false, 7, true, 160, 12},
                    {13, 8000, false, 7, true, 480}},
                   "S7 |  |  | E7:480", false},
        StreamCase{"unmarked_first_packet_still_starts",
                   {{1, 8000, false, 3, false, 0}, {2, 8000, false, 3, true, 160}}, "S3 | E3:160", false},
        StreamCase{"unknown_event_codes_pass_through",
                   {{1, 8000, true, 17, false, 0}, {2, 8000, false, 17, true, 160}, {3, 9600, true, 255, true, 1}},
                   "S17 | E17:160 | S255 E255:1", false},
        StreamCase{"short_payload_changes_nothing",
                   {{1, 8000, true, 5, false, 0, -1, 3},
                    {2, 8000, true, 5, false, 0, -1, 0},
                    {3, 8000, true, 5, false, 0},
                    {4, 8000, false, 5, true, 160, -1, 2},
                    {5, 8000, false, 5, true, 320}},
                   " |  | S5 |  | E5:320", false},
        StreamCase{"duration_at_its_top_is_not_negative",
                   {{1, 0, true, 0, false, 65535}, {2, 0, false, 0, true, 65535}}, "S0 | E0:65535", false},
        StreamCase{"sequence_wrap_inside_an_event",
                   {{65534, 8000, true, 8, false, 0},
                    {65535, 8000, false, 8, false, 160},
                    {0, 8000, false, 8, false, 320},
                    {1, 8000, false, 8, true, 480}},
                   "S8 |  |  | E8:480", false},
        StreamCase{"timestamp_wrap_starts_a_new_event",
                   {{1, 0xffffff60u, true, 2, true, 160}, {2, 0xffffff60u, false, 2, true, 160},
                    {3, 0x00000040u, true, 3, true, 160}},
                   "S2 E2:160 |  | S3 E3:160", false},
        StreamCase{"first_event_at_timestamp_zero", {{1, 0, true, 1, false, 0}}, "S1", true},
        StreamCase{"middle_packet_after_the_end_ignored",
                   {{1, 8000, true, 5, true, 160}, {2, 8000, false, 5, false, 320}}, "S5 E5:160 | ", false},
        StreamCase{"event_code_change_inside_an_event_ends_with_the_new_code",
                   {{1, 8000, true, 1, false, 0}, {2, 8000, false, 2, true, 160}}, "S1 | E2:160", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeoutCase
{
    const char* name;
    uint32_t eventTimestamp;
    uint32_t audioTimestamp;
    int clockRate;
    bool timedOut;
};

class TelephoneEventTimeout : public ::testing::TestWithParam<TimeoutCase>
{
};

TEST_P(TelephoneEventTimeout, OpenEventAgainstAudio)
{
    const TimeoutCase c = GetParam();
    TelephoneEventReceiver receiver;
    // The event has to be open before audio arrives, since only an open event can time out.
    ASSERT_EQ(feed(receiver, {1, c.eventTimestamp, true, 5, false, 0}), "S5");
    receiver.noteAudio(c.audioTimestamp, c.clockRate);
    EXPECT_EQ(receiver.hasTimedOut(), c.timedOut);
    EXPECT_EQ(receiver.isActive(), !c.timedOut);
}

// The limit is ten times the clock rate, reached and not passed: 80000 at 8000 Hz times out, 79999
// doesn't. In the wrap row the audio timestamp overflows to 75904, yet the unsigned difference is
// still 80000. A zero or negative rate gives no timeout however far the audio has moved.
INSTANTIATE_TEST_SUITE_P(
    Table, TelephoneEventTimeout,
    ::testing::Values(TimeoutCase{"just_under_ten_seconds", 8000, 8000 + 79999, 8000, false},
                      TimeoutCase{"ten_seconds", 8000, 8000 + 80000, 8000, true},
                      TimeoutCase{"ten_seconds_at_16k", 0, 160000, 16000, true},
                      TimeoutCase{"across_the_timestamp_wrap", 0xfffff000u, 0xfffff000u + 80000u, 8000, true},
                      TimeoutCase{"no_clock_rate", 0, 1000000, 0, false},
                      TimeoutCase{"negative_clock_rate", 0, 1000000, -8000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelephoneEventReceiver, TimedOutEventIgnoresItsLatePacketsAndTheNextEventStarts)
{
    RecordingSink sink;
    TelephoneEventReceiver receiver(&sink);
    EXPECT_EQ(feed(receiver, {1, 8000, true, 5, false, 0}), "S5");
    receiver.noteAudio(8000 + 80000, 8000);
    EXPECT_EQ(feed(receiver, {2, 8000, false, 5, false, 160}), "");
    // The two spaces before "timed" are part of the logged text and must match it.
    EXPECT_TRUE(sink.saw("middle packet for a  timed out Telephone event"));
    EXPECT_EQ(feed(receiver, {3, 8000, false, 5, true, 320}), "");
    EXPECT_TRUE(sink.saw("repeated end packet"));
    // No stop notice precedes S6, unlike an open event cut off by a new timestamp: the timeout has
    // already closed event 5 without one.
    EXPECT_EQ(feed(receiver, {4, 90000, true, 6, true, 160}), "S6 E6:160");
    EXPECT_TRUE(sink.saw("Previous telephone event timed out."));
    EXPECT_FALSE(receiver.hasTimedOut());
}

TEST(TelephoneEventReceiver, AudioDoesNotTimeOutAClosedEvent)
{
    TelephoneEventReceiver receiver;
    EXPECT_EQ(feed(receiver, {1, 8000, true, 5, true, 160}), "S5 E5:160");
    // 800000 units at 8000 Hz are 100 seconds, ten times the limit, so only the end already
    // received keeps the event from timing out.
    receiver.noteAudio(8000 + 800000, 8000);
    EXPECT_FALSE(receiver.hasTimedOut());
}

TEST(TelephoneEventReceiver, ResetForgetsTheLastEvent)
{
    TelephoneEventReceiver receiver;
    EXPECT_EQ(feed(receiver, {1, 8000, true, 5, true, 160}), "S5 E5:160");
    // Without this the second packet would repeat both a sequence number and an ended event's
    // timestamp, and give no notice.
    receiver.reset();
    // The same timestamp again is a new event after a reset (a new call).
    EXPECT_EQ(feed(receiver, {1, 8000, true, 5, true, 160}), "S5 E5:160");
}

TEST(TelephoneEventReceiver, ShortPayloadIsLogged)
{
    RecordingSink sink;
    TelephoneEventReceiver receiver(&sink);
    EXPECT_EQ(feed(receiver, {1, 8000, true, 5, true, 160, -1, 3}), "");
    EXPECT_TRUE(sink.saw("Telephone event payload of 3 bytes is shorter than 4: dropped"));
}
