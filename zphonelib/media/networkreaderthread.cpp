/*
 * Receives a call's audio from an RTP session and fills the ring that readers drain behind an
 * adaptive jitter buffer. A step takes at most one packet, updates the loss, delay and jitter
 * figures, diverts telephone events, decodes the rest, trims silence and appends the result to the
 * ring. The gaps between arrivals set the buffer's target, and the ring's read gate stays shut
 * until that target is reached. The session pointer and the published figures are atomics because
 * other threads use them while the device runs. A codec must be bound before the device starts,
 * and the session detached before it is destroyed.
 */
#include "networkreaderthread.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "rawaudiortprbuf.h"

#include "logging/internallogger.h"
#include "rtppacket.h"
#include "rtpsession.h"
#include "rtpsourcedata.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
// The ring holds 20 s, forty times the highest jitter target of 500 ms, so a long burst still
// fits.
const uint32_t kRingLengthMs = 20000;
const uint32_t kMinBufferUsecs = 40000;
const uint32_t kMaxBufferUsecs = 500000;
const uint32_t kSkipQuantumUsecs = 150;
const double kMaxBufferSeconds = 0.5;
// How far back the gaps between arrivals set the jitter buffer's target.
const double kGapWindowSeconds = 2.0;
const int kNoCodecBound = -21;

// Shared by the receivers of the process, whose threads may step at the same time, hence atomic.
std::atomic<uint32_t> s_cycleCounter{0};
} // namespace

NetworkReaderThread::NetworkReaderThread(const QString& name)
    : VirtualInputDevice(name)
    , m_rtpRing(new RawAudioRtpRBuf(InternalAudioFormat::rate(), InternalAudioFormat::width(),
                                    InternalAudioFormat::channels(), kRingLengthMs, &m_logSink))
    , m_events(&m_logSink)
{
    // Both pointers name one object: the base works through m_ring, while m_rtpRing keeps the
    // derived type that appendRtp() needs.
    m_ring = m_rtpRing;
    m_logger->log(10000, "NetworkReaderThread created at address %p", static_cast<void*>(this));
}

NetworkReaderThread::~NetworkReaderThread()
{
    // The thread goes first because its steps use the session and the decode buffer. Detaching the
    // session next removes the notifier that captured this object.
    stopThread();
    setRtpSession(nullptr);
    qCDebug(EngineTraces::media, "Deleting NRT %s", qPrintable(m_name));
    delete[] m_decodeBuffer;
    // The base deletes the ring.
}

void NetworkReaderThread::setRtpSession(RTPSession* session)
{
    // The exchange gives the old session to one caller only, even if two threads switch at once.
    // The old session is still called below, so it must outlive this call.
    RTPSession* previous = m_session.exchange(session);
    if (previous == session)
        return;
    if (previous)
        previous->SetArrivalNotifier({});
    // Installed after the pointer is stored, so a step woken by the first arrival already finds
    // the new session.
    if (session)
        session->SetArrivalNotifier([this] { wakeForStep(); });
}

void NetworkReaderThread::setLineId(int id)
{
    m_lineId = id;
    m_logger->setModuleName(QString::asprintf("NRT - Line %d \t(%p)", id, static_cast<void*>(this)));
}

void NetworkReaderThread::setDtmfPayloadType(int pt)
{
    // RTP leaves 96 to 127 for dynamically assigned types. A value outside leaves the previous
    // type in force.
    if (pt < 96 || pt > 127) {
        m_logger->log(100, "DTMF payload type cannot be changed to values outside the range 96-127");
        return;
    }
    m_logger->log(100000, "Setting new DTMF payload type to %d", pt);
    m_dtmfPayloadType.store(pt);
}

int NetworkReaderThread::setCodec(QSharedPointer<AudioCodec> codec, CodecParams params)
{
    // The call's media may change while the device receives (a re-INVITE).
    QMutexLocker stepLock(&m_stepMutex);
    const int result = VirtualDevice::setCodec(codec, &params, 0);
    // The expected type changes only with a successful bind, so a refused codec leaves the earlier
    // one in place.
    if (result == 0)
        m_expectedPayloadType = codec->getPayloadType();
    return result;
}

// Walks the session's sources and takes the round trip of the first one that is not ourselves.
// Without an active session it returns the last stored value, which processHeader() also updates
// with each packet.
int64_t NetworkReaderThread::getCallCurrentRTTUsecs()
{
    RTPSession* session = m_session.load();
    if (!session || !session->IsActive())
        return m_rttUsecs.load();
    session->BeginDataAccess();
    if (!session->GotoFirstSource()) {
        m_logger->log(100, "Attention: GotoFirstSource returned false.");
    } else {
        int counted = 0;
        bool found = false;
        do {
            RTPSourceData* source = session->GetCurrentSourceInfo();
            // In a do-while loop, continue still evaluates the condition, so the walk moves on to
            // the next source.
            if (!source)
                continue;
            ++counted;
            // The walk goes on after the peer is found merely to count the sources: two are
            // expected, ourselves and the peer.
            if (found || source->GetSSRC() == session->GetLocalSSRC())
                continue;
            found = true;
            const RTPTime rtt = source->INF_GetRoundtripTime();
            int64_t usecs = 0;
            if (rtt.GetSeconds() == 65535) {
                m_logger->log(100, "JRTPLIB Returned the unexpected %d RTT sec value: ignoring it!",
                              int(rtt.GetSeconds()));
            } else {
                // For example 1 s and 250000 us give 1250000. The rejected readings store 0
                // instead of keeping the previous figure.
                usecs = rtt.GetSeconds() * 1000000 + rtt.GetMicroSeconds();
                if (usecs < 0) {
                    m_logger->log(100, "JRTPLIB Returned negative value for RTT...ignoring it");
                    usecs = 0;
                }
            }
            m_rttUsecs.store(usecs);
        } while (session->GotoNextSource());
        if (counted == 0)
            m_logger->log(100, "Attention: JRTPLIB has empty source list");
        else if (counted > 2)
            m_logger->log(100, "Attention: JRTPLIB has more than 2 sources.");
    }
    session->EndDataAccess();
    return m_rttUsecs.load();
}

// Empty because packets are taken from the session in processPacket().
void NetworkReaderThread::read()
{
}

// Forgets the previous call. Without it the loss would be measured from the old first sequence
// number, and the pause between two calls would count as an arrival gap.
void NetworkReaderThread::resetCallState()
{
    m_dynamicDejitter = true;
    m_previousArrival = 0;
    m_recentGaps.clear();
    m_firstPacket = true;
    m_baseSequence = 0;
    m_packetsReceived = 0;
    m_packetLoss.store(0);
    m_jitBuffLoss.store(0);
    m_rttUsecs.store(0);
    m_jitterUsecs.store(0);
    m_events.reset();
    m_lastSequence = 0;
}

// Limits and call state must be set before the base's run(), which does the work and returns when
// the device ends. The decode buffer lives only for that time.
void NetworkReaderThread::run()
{
    m_logger->log(1000, "Setting the window for the largest time between packets to %g seconds", kGapWindowSeconds);
    m_logger->log(1000, "Enabling dynamic dejitter buffer management. Buffers will be adjusted automatically.");
    resetCallState();
    setMinBufferUsecs(kMinBufferUsecs);
    setCurrentMinBufferUsecs(kMinBufferUsecs);
    m_dejitterTarget.store(kMinBufferUsecs / 1000000.0);
    // Starts in the filling phase: fillRing() opens the read gate once the target is reached.
    m_preload = true;
    setSkipQuantumUsecs(kSkipQuantumUsecs);
    setMaxBufferUsecs(kMaxBufferUsecs);
    // Dropping silence is the only way this device drains its buffer.
    m_noSkip = true;
    if (!m_decodeBuffer)
        m_decodeBuffer = new uint8_t[DecodeBufferBytes]();
    m_logger->log(10000, "NetworkReaderThread::run()");
    VirtualInputDevice::run();
    m_logger->log(10000, "End of Network Reader Thread");
    delete[] m_decodeBuffer;
    m_decodeBuffer = nullptr;
}

int NetworkReaderThread::openDevice()
{
    // Refusing here means a start without a codec fails with a code of its own.
    if (!m_codec) {
        m_logger->log(0, "Tried to start this device with an unassigned codec");
        return kNoCodecBound;
    }
    return 0;
}

int NetworkReaderThread::closeDevice()
{
    return 0;
}

// Hands the packet back to the session it came from, or deletes it when none is attached. Clearing
// the pointer makes a second call harmless.
void NetworkReaderThread::dropPacket()
{
    if (m_packet) {
        if (RTPSession* session = m_session.load())
            session->DeletePacket(m_packet);
        else
            delete m_packet;
        m_packet = nullptr;
    }
}

// Keeps the largest arrival gap of the last 2 s as the buffer's target. m_recentGaps is ordered by
// time with strictly falling gaps, so its front is the maximum. Gaps of 20, 120 and 20 ms leave
// 120 and 20, giving a target of 120 ms; once the 120 is over 2 s old, the 20 moves to the front.
void NetworkReaderThread::updateDejitterTarget(double arrival)
{
    const double delta = m_previousArrival > 0 ? arrival - m_previousArrival : 0.0;
    m_previousArrival = arrival;
    const double previousTarget = m_dejitterTarget.load();
    // An older gap that is no larger can never be the maximum again, since the new one outlives
    // it.
    while (!m_recentGaps.empty() && m_recentGaps.back().seconds <= delta)
        m_recentGaps.pop_back();
    m_recentGaps.push_back({arrival, delta});
    // The entry just added carries the current arrival time, so this loop stops before the list is
    // empty.
    while (m_recentGaps.front().arrival < arrival - kGapWindowSeconds)
        m_recentGaps.pop_front();
    // A late burst raises the target at once; once the packets come evenly
    // again it falls back within the window to what the gaps since need.
    const double floor = MinBufferUsecs / 1000000.0;
    // The cap keeps a long pause from inflating the buffer: a gap of 3 s counts as 0.5 s.
    const double target = std::min(std::max(m_recentGaps.front().seconds, floor), kMaxBufferSeconds);
    if (target != previousTarget)
        qCDebug(EngineTraces::media, "NRT %s Current max packet delta time is %g milliseconds", qPrintable(m_name),
                target * 1000.0);
    m_dejitterTarget.store(target);
}

// One step of the device. Whichever way it ends, the packet must have been given back:
// dropPacket() does so here, in processHeader() or in decode().
void NetworkReaderThread::processPacket()
{
    m_packet = nullptr;
    m_rawBuffer = nullptr;
    m_inputLength = 0;
    m_tookPacket = false;
    m_morePending = false;

    RTPSession* session = m_session.load();
    if (!session || !session->IsActive())
        return;
    // The session's data is held only while the packet and its source's figures are fetched. They
    // are copied to members because the source may not be used after EndDataAccess(), and decoding
    // then runs without blocking reception.
    session->BeginDataAccess();
    if (session->GotoFirstSourceWithData()) {
        m_packet = session->GetNextPacket();
        if (m_packet) {
            const RTPSourceData* source = session->GetCurrentSourceInfo();
            if (source) {
                const RTPTime rtt = source->INF_GetRoundtripTime();
                m_sourceRttUsecs = rtt.GetSeconds() * 1000000 + rtt.GetMicroSeconds();
                m_sourceJitter = source->INF_GetJitter();
            } else {
                m_sourceRttUsecs = 0;
                m_sourceJitter = 0;
            }
            // Packets of one arrival wake the device once: the rest are
            // taken at the following ticks.
            m_morePending = session->GotoFirstSourceWithData();
        }
    }
    session->EndDataAccess();
    // Noted now because m_packet is cleared as soon as the packet is dropped.
    m_tookPacket = m_packet != nullptr;

    if (!m_packet) {
        // Even without audio the ring's level must be checked, or an emptied buffer would not go
        // back to filling.
        fillRing(false);
        return;
    }
    // Done before the pause check so that arrivals are followed while paused; otherwise the first
    // packet after resuming would show the whole pause as one gap.
    if (m_dynamicDejitter)
        updateDejitterTarget(m_packet->GetReceiveTime().GetDouble());
    if (m_paused.load()) {
        fillRing(false);
        dropPacket();
        return;
    }
    if (!processHeader())
        return;

    decode();
    if (m_decodedLength <= 0) {
        fillRing(false);
        return;
    }
    if (m_vadEnabled.load() && !vadAllows()) {
        fillRing(false);
        return;
    }
    adaptFormat();
    // Silence beyond the jitter buffer's target is dropped: it is how the
    // buffer shrinks back after a burst, as this device never skips audio.
    if (!m_vadEnabled.load())
        vadAllows();
    // The excess is what fillRing() measured at an earlier step. With 20000 us of silence, an
    // excess of 5000 keeps 15000, and one of 30000 drops it entirely.
    if (m_vadSilent)
        m_packetDuration = m_excessTime >= m_packetDuration ? 0 : uint32_t(m_packetDuration - m_excessTime);
    // Peaks are taken before gain and volume, so they reflect the received level whatever volume
    // is set.
    measurePeaks(m_packetDuration);
    if (m_agcEnabled.load())
        applyAgc();
    applyVolume(m_packetDuration, m_volume.load());
    // Called before the append, so the level it judges does not include this packet.
    fillRing(true);
    if (m_packetDuration > 0 && m_currentPacket)
        m_rtpRing->appendRtp(m_currentPacket, m_packetDuration, m_timestamp, m_ssrc);
    freeBuffers();

    if (++s_cycleCounter % 1000 == 0)
        qCDebug(EngineTraces::media, "Ring of %s: Current level of buffer is %lu", qPrintable(m_name),
               static_cast<unsigned long>(m_ring->getBufferedUs()));
}

// Updates the statistics and sequence state, then tells whether the payload should be decoded.
// When it returns false the packet has already been dropped.
bool NetworkReaderThread::processHeader()
{
    // Sequence statistics.
    const uint32_t s = m_packet->GetExtendedSequenceNumber();
    if (!m_firstPacket && s < m_baseSequence)
        m_logger->log(100, "JRTPLIB provided a sequence number lower than the first we have seen! (Probation "
                           "disabled ornot well implemented in JRTP");
    ++m_packetsReceived;
    if (m_firstPacket)
        m_baseSequence = s;
    if (s > m_baseSequence) {
        // The span includes both ends: from base 100 to 109, ten packets are expected, and nine
        // received make a loss of 10 percent.
        const uint32_t expected = s - m_baseSequence + 1;
        if (expected > m_packetsReceived) {
            m_packetLoss.store(float((1.0 - double(m_packetsReceived) / double(expected)) * 100.0));
        } else {
            m_packetLoss.store(0);
            // As many packets as the sequence numbers span is a clean
            // stream, every packet of every call: only more than that is
            // odd (repeated packets) and worth a line in the device log.
            if (expected < m_packetsReceived)
                m_logger->log(10000, "JRTPLIB Returned a number of received RTP packets greater  than the "
                                     "difference between sequence numbers. Ignoring it.");
        }
        if (m_internalSamplesPerPacket == 0) {
            m_logger->log(100, "m_AudioUnencodedBufferSizeInSamples is not positive!!!");
        } else {
            // Converts the ring's skipped samples to packets: 320 samples at 160 per packet are 2
            // packets, or 2 percent of 100 expected.
            const double skippedPackets = double(m_ring->getSkipOffset()) / double(m_internalSamplesPerPacket);
            double loss = skippedPackets > 0 ? skippedPackets / double(expected) * 100.0 : 0.0;
            if (loss >= 100.0) {
                m_logger->log(100, "Ring reports a ring loss greater then 100%%!!! Ignoring it");
                loss = 0;
            }
            m_jitBuffLoss.store(float(loss));
        }
    } else if (s == m_baseSequence) {
        m_packetLoss.store(0);
        m_jitBuffLoss.store(0);
    } else {
        m_logger->log(100, "JRTPLIB Returned current RTP sequence number lower than base sequence number. Ignoring "
                           "it.");
        m_packetLoss.store(0);
        m_jitBuffLoss.store(0);
    }

    // Round-trip time and jitter of the source.
    if (m_sourceRttUsecs < 0) {
        m_logger->log(100, "JRTPLIB Returned negative value for RTT...ignoring it");
        m_sourceRttUsecs = 0;
    }
    m_rttUsecs.store(m_sourceRttUsecs);
    const int rate = m_codec ? m_codec->getSampleRate() : 0;
    int64_t jitter = int64_t(m_sourceJitter);
    // RTP jitter is counted in timestamp ticks. At 8000 Hz a tick is 125 us, so a jitter of 40
    // becomes 5000 us.
    if (rate <= 0)
        m_logger->log(100, "m_AudioCodec->getSampleRate() returned a value <=0 !!!");
    else
        jitter *= 1000000 / rate;
    if (jitter < 0) {
        m_logger->log(100, "JRTPLIB Returned negative value for Jitter...ignoring it");
        jitter = 0;
    }
    m_jitterUsecs.store(jitter);

    // Sequence tracking.
    m_payloadType = m_packet->GetPayloadType();
    m_sequence = m_packet->GetSequenceNumber();
    m_ssrc = m_packet->GetSSRC();
    // A number slightly below the last is a late packet: 498 after 500 leaves the newest sequence
    // and timestamp untouched. A drop of 10000 or more is taken as the 16-bit counter wrapping, as
    // with 0 after 65535, and is followed.
    if (m_firstPacket) {
        m_lastSequence = m_sequence;
        m_timestamp = m_packet->GetTimestamp();
    } else if (m_sequence < m_lastSequence && m_lastSequence - m_sequence < 10000) {
        m_logger->log(100, "[NRT - (%p)] Warning: out of sequence ---- old= %d, new= %d", static_cast<void*>(this),
                      int(m_lastSequence), int(m_sequence));
    } else {
        m_timestamp = m_packet->GetTimestamp();
        m_lastSequence = m_sequence;
    }
    m_firstPacket = false;

    // The packet layer checked header, CSRC list, extension and padding;
    // the payload it reports lies inside the datagram.
    m_rawBuffer = const_cast<uint8_t*>(m_packet->GetPayloadData());
    // Pointer and length describe memory inside the packet, so they hold only until it is dropped.
    m_inputLength = uint32_t(m_packet->GetPayloadLength());

    // Checked after the sequence tracking, because events share the stream's numbering and the
    // handler needs the updated values.
    if (int(m_payloadType) == m_dtmfPayloadType.load()) {
        handleTelephoneEvent();
        dropPacket();
        return false;
    }

    m_events.noteAudio(m_timestamp, rate);

    if (int(m_payloadType) != m_expectedPayloadType) {
        if (m_payloadType == 13)
            qCDebug(EngineTraces::media, "Sender signaled comfort noise (payload type %d)", int(m_payloadType));
        else
            qCDebug(EngineTraces::media, "Warning!!! MEDIA TYPE CHANGED now %d signaled %d", m_expectedPayloadType, int(m_payloadType));
    }

    // A two-byte G.729 payload is a silence descriptor; a speech frame takes 10 bytes.
    if (m_codec && m_codec->getName().contains(QLatin1String("729")) && m_inputLength == 2) {
        dropPacket();
        return false;
    }
    return true;
}

// Passes the event to m_events and emits the resulting starts and stops in the order given. For a
// late packet, sequence differs from acceptedSequence, which is how the receiver can tell.
void NetworkReaderThread::handleTelephoneEvent()
{
    TelephoneEventReceiver::Packet packet;
    packet.payload = m_rawBuffer;
    packet.length = m_inputLength;
    packet.sequence = m_sequence;
    packet.acceptedSequence = m_lastSequence;
    packet.timestamp = m_timestamp;
    packet.marker = m_packet->HasMarker();
    const TelephoneEventReceiver::Notices notices = m_events.receive(packet);
    for (int i = 0; i < notices.count; ++i) {
        const TelephoneEventReceiver::Notice& notice = notices.items[i];
        if (notice.started)
            emit sigDtmfStarted(notice.event);
        else
            emit sigDtmfStopped(notice.event, notice.duration);
    }
}

// Foresees the decoded size so that decode() can refuse a payload before anything is written. The
// codec must not be null.
uint64_t NetworkReaderThread::decodedBytesFor(uint32_t payloadBytes) const
{
    const QString name = m_codec->getName();
    // Widened to 64 bits so the multiplications below cannot wrap.
    const uint64_t bytes = payloadBytes;
    if (name == QLatin1String("PCMU") || name == QLatin1String("PCMA"))
        return bytes * 2;
    // 32 kbit/s: two 4-bit codes per byte.
    if (name.contains(QLatin1String("G726")))
        return bytes * 4;
    // A GSM frame of 33 bytes gives 160 samples of 16 bits, or 320 bytes. A partial frame is
    // rounded up: 34 bytes count as 640.
    if (name == QLatin1String("GSM"))
        return (bytes + 32) / 33 * 320;
    if (name == QLatin1String("DUMMY"))
        return bytes;
    // Frame decoders give one packet's audio whatever the payload's length.
    return m_codecBytesPerPacket;
}

void NetworkReaderThread::decode()
{
    // A payload that would decode to more than the receive buffer holds is
    // refused whole rather than cut.
    if (!m_codec || decodedBytesFor(m_inputLength) > DecodeBufferBytes || !m_decodeBuffer) {
        m_logger->log(100, "RTP payload of %u bytes would decode past the receive buffer: dropped", m_inputLength);
        // A negative length makes processPacket() stop after checking the ring.
        m_decodedLength = -1;
        dropPacket();
        return;
    }
    // Set again for every packet, since the base's decoding may leave the pointer on the payload
    // itself.
    m_decodedBuffer = m_decodeBuffer;
    m_decodedCapacity = DecodeBufferBytes;
    VirtualInputDevice::decode();
    // The decode buffer is kept from packet to packet.
    m_decodedOwned = false;
    if (m_decodedBuffer == m_rawBuffer && m_decodedLength > 0) {
        // Raw PCM: copied out of the packet, which goes now.
        std::memcpy(m_decodeBuffer, m_rawBuffer, size_t(m_decodedLength));
        m_decodedBuffer = m_decodeBuffer;
    }
    // Must follow the copy above, as the payload's memory goes with the packet.
    dropPacket();
    m_rawBuffer = nullptr;
}

// While streaming, waits one packet time, for example 20 ms for 20000 us, or 1 ms when more
// packets are queued. An arrival can end the wait early through the session's notifier.
uint32_t NetworkReaderThread::msUntilNextStep() const
{
    if (!isStreamRunning())
        return VirtualInputDevice::msUntilNextStep();
    const uint32_t packetMs = m_packetTime / 1000;
    return m_morePending || packetMs < 1 ? 1 : packetMs;
}

// Adds no audio itself: it applies the current target, works the read gate and measures the
// excess. The gate opens once the level reaches the target and closes when the ring runs empty, so
// playback resumes with a full reserve instead of stuttering.
void NetworkReaderThread::fillRing(bool delivered)
{
    if (m_dynamicDejitter) {
        const uint32_t target = uint32_t(m_dejitterTarget.load() * 1000000.0);
        if (target != m_currentMinBuffer)
            setCurrentMinBufferUsecs(target);
    }
    const uint64_t buffered = m_ring->getBufferedUs();
    if (m_preload) {
        if (delivered) {
            if (buffered >= m_currentMinBuffer) {
                qCDebug(EngineTraces::media, "Ring of %s: loading dejitter buffer. OK BUFFER FULL!!", qPrintable(m_name));
                m_preload = false;
                m_ring->openReadGate();
            } else {
                // With 20000 us buffered and a target of 40000 this reports 50 percent.
                qCDebug(EngineTraces::media, "Ring of %s: loading dejitter buffer %d percent", qPrintable(m_name),
                       m_currentMinBuffer ? int(buffered * 100 / m_currentMinBuffer) : 100);
            }
            // No excess while filling, otherwise silence would be trimmed and the target reached
            // later.
            m_excessTime = 0;
            return;
        }
    }
    // The comparison keeps the unsigned subtraction from wrapping. With 65000 us buffered and a
    // target of 40000, the excess is 25000.
    m_excessTime = buffered > m_currentMinBuffer ? buffered - m_currentMinBuffer : 0;
    if (buffered == 0) {
        m_ring->closeReadGate();
        m_preload = true;
    }
}
