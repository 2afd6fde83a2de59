#pragma once

#include <cstddef>
#include <cstdint>

class MediaLogSink;

// Turns the telephone-event packets (RFC 2833) of one RTP stream into
// started and stopped events. An event is one RTP timestamp: its first
// packet starts it, a packet with the end bit stops it; repeated and late
// packets of an event are ignored; a new timestamp while an event is open
// closes that one first. An event left open for ten seconds of audio times
// out without a notice. Used by the receive thread of a call line, which
// hands it the sequence numbers and timestamps it has already checked.
class TelephoneEventReceiver
{
public:
    static constexpr size_t PayloadLength = 4;

    // The four bytes of a telephone event.
    struct Payload
    {
        uint8_t event = 0;
        bool end = false;
        // Attenuation below 0 dBm0, 0 to 63.
        uint8_t volume = 0;
        // In timestamp units, unsigned.
        uint16_t duration = 0;
    };

    // A telephone-event packet as the receive thread saw it.
    struct Packet
    {
        const uint8_t* payload = nullptr;
        size_t length = 0;
        // This packet's sequence number.
        uint16_t sequence = 0;
        // The last sequence number taken in order (this one unless the
        // packet came out of order).
        uint16_t acceptedSequence = 0;
        // The timestamp of the last packet taken in order.
        uint32_t timestamp = 0;
        bool marker = false;
    };

    struct Notice
    {
        bool started = false;
        int event = 0;
        // Of a stop, in timestamp units.
        int duration = 0;
    };

    // At most a stop of the open event, a start and a stop per packet.
    struct Notices
    {
        Notice items[3];
        int count = 0;
    };

    explicit TelephoneEventReceiver(MediaLogSink* sink = nullptr);

    // False (and nothing read) when the payload is shorter than 4 bytes.
    static bool parsePayload(const uint8_t* data, size_t length, Payload& out);

    // Forgets every event, as at the start of a call.
    void reset();
    // The notices the packet gives, in the order they are to be reported.
    Notices receive(const Packet& packet);
    // An audio packet of that timestamp at that clock rate (Hz): an open
    // event ten seconds older times out.
    void noteAudio(uint32_t timestamp, int clockRate);

    bool isActive() const { return m_active; }
    bool hasTimedOut() const { return m_timedOut; }

private:
    MediaLogSink* m_sink;
    bool m_active = false;
    bool m_timedOut = false;
    bool m_seenEvent = false;
    uint8_t m_lastEvent = 0;
    uint16_t m_lastSequence = 0;
    uint32_t m_lastTimestamp = 0;
};
