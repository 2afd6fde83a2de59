/*
 * Turns telephone-event packets into started and stopped notices. The RTP timestamp tells one
 * event from the next, and the sequence number filters out repeated and late packets of the same
 * event. receive keeps the last event's state, and noteAudio uses its timestamp to close an event
 * whose packets have ceased; that closing produces no notice, only a flag that receive reads
 * later.
 */
#include "telephoneeventreceiver.h"

#include "medialogsink.h"

namespace {
const uint32_t kEventTimeoutMs = 10000;

void add(TelephoneEventReceiver::Notices& notices, bool started, int event, int duration)
{
    // There is no bounds check: one receive() call adds up to three notices (old event stopped,
    // new one started and stopped), so items must have room for three.
    TelephoneEventReceiver::Notice& notice = notices.items[notices.count++];
    notice.started = started;
    notice.event = event;
    notice.duration = duration;
}
} // namespace

TelephoneEventReceiver::TelephoneEventReceiver(MediaLogSink* sink)
    : m_sink(sink)
{
}

bool TelephoneEventReceiver::parsePayload(const uint8_t* data, size_t length, Payload& out)
{
    if (!data || length < PayloadLength)
        return false;
    // Example: bytes 05 8A 03 20 give event 5, end set, volume 10 and duration 800. Bit 0x40 of
    // the second byte is ignored.
    out.event = data[0];
    out.end = (data[1] & 0x80) != 0;
    out.volume = uint8_t(data[1] & 0x3f);
    out.duration = uint16_t((data[2] << 8) | data[3]);
    return true;
}

void TelephoneEventReceiver::reset()
{
    // An open event is forgotten without a stopped notice. With m_seenEvent cleared, the next
    // packet starts an event even if its timestamp equals the zeroed one.
    m_active = false;
    m_timedOut = false;
    m_seenEvent = false;
    m_lastEvent = 0;
    m_lastSequence = 0;
    m_lastTimestamp = 0;
}

void TelephoneEventReceiver::noteAudio(uint32_t timestamp, int clockRate)
{
    if (!m_active || clockRate <= 0)
        return;
    // The 32-bit subtraction survives a timestamp wrap, and widening it keeps the product from
    // overflowing. At 8000 Hz, 80000 units make 10000 ms, which reaches the limit.
    const uint64_t elapsedMs = uint64_t(uint32_t(timestamp - m_lastTimestamp)) * 1000u / uint64_t(clockRate);
    if (elapsedMs >= kEventTimeoutMs) {
        // Remembered so that later packets of this event are recognised as leftovers and do not
        // reopen it.
        m_timedOut = true;
        m_active = false;
    }
}

TelephoneEventReceiver::Notices TelephoneEventReceiver::receive(const Packet& packet)
{
    Notices notices;
    Payload payload;
    if (!parsePayload(packet.payload, packet.length, payload)) {
        MediaLogSink::logf(m_sink, 100, "Telephone event payload of %zu bytes is shorter than 4: dropped",
                           packet.length);
        return notices;
    }
    const int event = payload.event;
    const int duration = payload.duration;

    // All packets of one event carry the timestamp of its start, so an equal timestamp means the
    // same event and a different one means a new event.
    if (m_seenEvent && packet.timestamp == m_lastTimestamp) {
        if (packet.sequence == m_lastSequence) {
            if (!m_active)
                MediaLogSink::logf(m_sink, 1000, "Received (and ignored) a non conformant Telephone Event packet "
                                                 "(repeated SN, probably already timed out)");
            else
                MediaLogSink::logf(m_sink, 1000, "Received (and ignored) a non conformant Telephone Event packet "
                                                 "packet (repeated SN)");
            return notices;
        }
        // Read as a signed 16-bit step: 65535 followed by 1 is +2 and goes on, 10 followed by 8 is
        // -2 and counts as late.
        if (int16_t(uint16_t(packet.sequence - m_lastSequence)) < 0) {
            if (!m_active)
                MediaLogSink::logf(m_sink, 1000, "Received (and ignored) a delayed (out of sequence) Telephone "
                                                 "Event packet for an event probably already timed out ");
            else
                MediaLogSink::logf(m_sink, 1000, "Received (and ignored) a delayed (out of sequence) Telephone "
                                                 "Event packet for an event currently active");
            return notices;
        }
        // A gap is only logged, since every packet repeats the event and its duration so far.
        if (uint16_t(packet.sequence - m_lastSequence) > 1)
            MediaLogSink::logf(m_sink, 1000, "Detected some lost packet in the currently active Telephone event");
        if (packet.marker)
            MediaLogSink::logf(m_sink, 1000, "Detected marked packet in the middle of a Telephone event. This is a "
                                             "non standard behaviour.");
        if (payload.event != m_lastEvent)
            MediaLogSink::logf(m_sink, 100, "Telephone event type changed during event! Very strange.");
        if (payload.end) {
            // Senders repeat the end packet against loss; only the first one that arrives yields a
            // stopped notice.
            if (m_active) {
                add(notices, false, event, duration);
                m_active = false;
            } else {
                MediaLogSink::logf(m_sink, 1000, "Received a repeated end packet for last telephone event");
            }
        } else if (!m_active) {
            if (m_timedOut)
                MediaLogSink::logf(m_sink, 1000,
                                   "Received (and ignored) a middle packet for a  timed out Telephone event");
            else
                MediaLogSink::logf(m_sink, 100, "Received (and ignored) a middle packet for a  timed out Telephone "
                                                "event, but time out flag is not active");
        }
    } else {
        if (m_timedOut) {
            MediaLogSink::logf(m_sink, 100, "Previous telephone event timed out.");
            m_timedOut = false;
        }
        // A missing marker does not prevent the start: the new timestamp alone is enough.
        if (!packet.marker)
            MediaLogSink::logf(m_sink, 1000, "Implicit telephone event start detected (first packet not marked: "
                                             "lost or not compliant. RTP Stamp is %lu)",
                               static_cast<unsigned long>(packet.timestamp));
        if (m_active) {
            // The open event's end packets were lost: it is reported as
            // stopped with what this packet carries.
            add(notices, false, event, duration);
            MediaLogSink::logf(m_sink, 100, "Previous telephone event was closed without an explicit end (No "
                                            "packets with E bit set).");
        }
        // Added after any stop of the previous event, so the notices read in order: stop, then
        // start. The duration is 0 because the event has only just been noticed.
        add(notices, true, event, 0);
        m_active = true;
        // If the first packet to arrive is already an end packet, the event starts and stops
        // within this one call.
        if (payload.end) {
            add(notices, false, event, duration);
            m_active = false;
        }
    }
    // Packets dropped above returned early and left this state alone; repeated end packets and
    // ignored middle packets do get here and update it.
    m_seenEvent = true;
    m_lastEvent = payload.event;
    m_lastSequence = packet.acceptedSequence;
    m_lastTimestamp = packet.timestamp;
    return notices;
}
