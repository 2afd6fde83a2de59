// Fuzz target of the telephone-event receiver on a stream of packets. The
// input is a list of records; each starts with a byte of flags:
//   bit 0    the RTP marker bit
//   bit 1    an audio packet (the event timeout is checked) instead of an
//            event packet
//   bits 2-4 payload length, 0 to 7 (cut to what the input still holds)
//   bits 5-6 the clock rate of an audio packet: 8000, 16000, 0 or -1 Hz
//   bit 7    the packet came out of order (its sequence number is not the
//            accepted one)
// then the sequence number (2 bytes), the accepted sequence number (2, read
// only with bit 7), the timestamp (4) and the payload. Whatever the stream,
// the notices alternate start, stop, start... (a timeout ends an event
// silently), at most three per packet, and they agree with the receiver's
// own state and with the payload's fields.
#include "media/telephoneeventreceiver.h"

#include <cstdint>
#include <cstdlib>

namespace {

const int kClockRates[] = {8000, 16000, 0, -1};

struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    bool has(size_t n) const { return size - at >= n; }
    uint32_t take(size_t n)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < n; ++i)
            value = (value << 8) | data[at++];
        return value;
    }
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TelephoneEventReceiver receiver;
    Reader in{data, size};
    bool active = false;
    while (in.has(7)) {
        const uint8_t flags = uint8_t(in.take(1));
        const bool outOfOrder = (flags & 0x80) != 0;
        TelephoneEventReceiver::Packet packet;
        packet.marker = (flags & 0x01) != 0;
        packet.sequence = uint16_t(in.take(2));
        packet.acceptedSequence = packet.sequence;
        if (outOfOrder) {
            if (!in.has(6))
                break;
            packet.acceptedSequence = uint16_t(in.take(2));
        }
        packet.timestamp = in.take(4);

        if (flags & 0x02) {
            receiver.noteAudio(packet.timestamp, kClockRates[(flags >> 5) & 0x03]);
            if (active && !receiver.isActive()) {
                check(receiver.hasTimedOut());
                active = false;
            }
            check(receiver.isActive() == active);
            continue;
        }

        size_t length = (flags >> 2) & 0x07;
        if (length > in.size - in.at)
            length = in.size - in.at;
        packet.payload = in.data + in.at;
        packet.length = length;
        in.at += length;

        TelephoneEventReceiver::Payload payload;
        const bool parsed = TelephoneEventReceiver::parsePayload(packet.payload, packet.length, payload);
        check(parsed == (length >= TelephoneEventReceiver::PayloadLength));
        const TelephoneEventReceiver::Notices notices = receiver.receive(packet);
        check(notices.count >= 0 && notices.count <= 3);
        if (!parsed)
            check(notices.count == 0);
        for (int i = 0; i < notices.count; ++i) {
            const TelephoneEventReceiver::Notice &notice = notices.items[i];
            check(notice.started != active);
            check(notice.event == payload.event);
            if (!notice.started)
                check(notice.duration == payload.duration);
            active = notice.started;
        }
        check(receiver.isActive() == active);
        check(!(receiver.isActive() && receiver.hasTimedOut()));
    }
    return 0;
}
