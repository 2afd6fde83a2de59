/*
 * Sends one line's audio and DTMF digits as RTP, at most one packet per call of consume().
 * encode() leaves the codec's output in m_encodedBuffer and its length in m_encodedLength, and
 * consume() then chooses between staying silent, sending that audio and sending a step of the
 * digit at the front of m_dtmfQueue. The RTP timestamp also moves on for silence, finished events
 * and hold-ups, so that the audio after them keeps its place. m_dtmfMutex guards the queue, and a
 * digit stays at its front until its last packet. A codec must be bound before the device opens.
 */
#include "networkwriterthread.h"

#include "logging/enginetraces.h"
#include "logging/internallogger.h"
#include "rtperrors.h"
#include "rtpsession.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
const int kNoCodecBound = -21;
// Telephone-event durations count in units of 8000 Hz ("telephone-event/8000"),
// whatever the audio codec's clock.
const int32_t kEventUnitsPerMs = 8;
const int32_t kLongEventDuration = 4960;
const int32_t kShortEventDuration = 1920;
const uint32_t kLongEventEndPackets = 3;
const uint32_t kShortEventEndPackets = 2;

// Gives -1 for whatever has no code here, lower-case letters included; 'C' gives 12 + 2 = 14. A
// character outside Latin-1 becomes 0 in toLatin1() and is refused as well.
int eventCode(QChar digit)
{
    const char c = digit.toLatin1();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == '*')
        return 10;
    if (c == '#')
        return 11;
    if (c >= 'A' && c <= 'D')
        return 12 + (c - 'A');
    if (c == 'R')
        return 16;
    return -1;
}
} // namespace

NetworkWriterThread::NetworkWriterThread(const QString& name)
    : VirtualOutputDevice(name)
{
    m_logger->log(10000, "NetworkWriterThread created at address %p", static_cast<void*>(this));
}

NetworkWriterThread::~NetworkWriterThread()
{
    // The thread has to end here, while this class's members and overrides still exist; after this
    // body, virtual calls would no longer reach them.
    stopThread();
}

void NetworkWriterThread::setLineId(int id)
{
    m_lineId = id;
    m_logger->setModuleName(QString::asprintf("NWT - Line %d \t(%p)", id, static_cast<void*>(this)));
}

void NetworkWriterThread::setDtmfPayloadType(int pt)
{
    // 96-127 is RTP's range for dynamic payload types; a refused value leaves the former one in
    // force.
    if (pt < 96 || pt > 127) {
        m_logger->log(100, "DTMF payload type cannot be changed to values outside the range 96-127");
        return;
    }
    m_logger->log(100000, "Setting new DTMF payload type to %d", pt);
    m_dtmfPayloadType.store(pt);
}

void NetworkWriterThread::setRemoteAddress(const QString& address)
{
    QMutexLocker lock(&m_addressMutex);
    m_remoteAddress = address;
}

QString NetworkWriterThread::getRemoteAddress() const
{
    QMutexLocker lock(&m_addressMutex);
    return m_remoteAddress;
}

void NetworkWriterThread::sendDtmf(char digit)
{
    QMutexLocker lock(&m_dtmfMutex);
    m_dtmfQueue.append(QString(QChar::fromLatin1(digit)));
}

int NetworkWriterThread::setCodec(QSharedPointer<AudioCodec> codec, CodecParams params)
{
    // The call's media may change while the device sends (a re-INVITE).
    QMutexLocker stepLock(&m_stepMutex);
    return VirtualOutputDevice::setCodec(codec, &params, 0);
}

uint32_t NetworkWriterThread::getSamplesPerPacket() const
{
    if (!m_codec)
        return 0;
    // m_packetTime is in microseconds: 8000 Hz and 20000 us give 8 * 20 = 160 samples. Both
    // divisions drop the remainder, so a rate of 11025 Hz counts as 11 samples per millisecond.
    return uint32_t(m_codec->getSampleRate() / 1000) * (m_packetTime / 1000);
}

void NetworkWriterThread::run()
{
    m_logger->log(1000, "Starting Network Writer Thread for this line");
    VirtualOutputDevice::run();
    m_logger->log(1000, "-------> Done with Network Writer Thread for this line");
}

void NetworkWriterThread::processPacket()
{
    processOutput();
}

int NetworkWriterThread::openDevice()
{
    // encode() uses m_codec without a check, so the device must not start without one.
    if (!m_codec || !m_codecBound) {
        m_logger->log(0, "Tried to start this device with an unassigned codec");
        return kNoCodecBound;
    }
    // A new stream (the line's next call) owes nothing to the last one.
    m_heldUpSamples = 0;
    return VirtualOutputDevice::openDevice();
}

int NetworkWriterThread::closeDevice()
{
    return 0;
}

void NetworkWriterThread::encode()
{
    m_encodedLength = m_codec->encode(reinterpret_cast<const int16_t*>(m_convertedBuffer), m_encodedBuffer,
                                      m_codecCallParams);
}

void NetworkWriterThread::consume()
{
    RTPSession* session = m_session.load();
    if (!session)
        return;
    {
        // Every packet of a telephone event carries the event's timestamp:
        // the time a hold-up lost counts from the event's end.
        QMutexLocker lock(&m_dtmfMutex);
        if (m_heldUpSamples > 0 && m_eventPacket == 0) {
            session->IncrementTimestamp(m_heldUpSamples);
            m_heldUpSamples = 0;
        }
    }
    // The timestamp advances although nothing is sent, which lets the peer see the pause as
    // elapsed time and not as lost packets.
    if (m_vadEnabled.load() && m_silence.load()) {
        m_logger->log(1000, "VAD is enabled...no data will be sent on the network");
        session->IncrementTimestampDefault();
        return;
    }
    session->SetDefaultMark(false);
    QMutexLocker lock(&m_dtmfMutex);
    int status = 0;
    if (m_dtmfQueue.isEmpty()) {
        session->SetDefaultPayloadType(m_payloadType.load());
        // With no encoded bytes there is no packet, but the packet time has still passed and is
        // added to the timestamp.
        if (m_encodedLength > 0)
            status = session->SendPacket(m_encodedBuffer, size_t(m_encodedLength));
        else
            session->IncrementTimestampDefault();
    } else {
        sendTelephoneEvent(session);
        return;
    }
    if (status < 0)
        m_logger->log(0, "Error Sending RTP Packet: %s", RTPGetErrorString(status).c_str());
}

void NetworkWriterThread::heldUp(uint32_t missedPackets)
{
    m_logger->log(1000, "Held up for %u packet times: their audio is passed over", missedPackets);
    // Inputs are skipped in microseconds, the timestamp in samples: 3 missed packets of 20 ms at
    // 8000 Hz pass over 60000 us and add 480. The sum builds up until consume() can apply it.
    skipInputs(missedPackets * m_packetTime);
    m_heldUpSamples += missedPackets * getSamplesPerPacket();
}

void NetworkWriterThread::sendTelephoneEvent(RTPSession* session)
{
    const QString digit = m_dtmfQueue.first();
    m_logger->log(10000, "Sending a DTMF for %s", qPrintable(digit));
    const int event = eventCode(digit.at(0));
    if (event < 0) {
        m_logger->log(100, "Rejecting a non-standard DTMF: %c", digit.at(0).toLatin1());
        // Left at the front, a refused digit would keep consume() out of its audio branch and
        // block the digits behind it.
        m_dtmfQueue.removeFirst();
        m_eventDuration = 0;
        m_eventPacket = 0;
        return;
    }
    const bool longEvent = event == 10 || event == 11;
    const int32_t total = longEvent ? kLongEventDuration : kShortEventDuration;
    const uint32_t endPackets = longEvent ? kLongEventEndPackets : kShortEventEndPackets;
    // A packet time below one millisecond would make the step zero and the division below fail,
    // hence the 20 ms fallback.
    const int32_t packetMs = int32_t(m_packetTime / 1000) > 0 ? int32_t(m_packetTime / 1000) : 20;
    const int32_t step = kEventUnitsPerMs * packetMs;
    // Rounded up, plus one because the first packet reports duration 0. With 20 ms packets the
    // step is 160, so a short event takes 12 + 1 = 13 packets and a long one 31 + 1 = 32.
    const uint32_t packets = uint32_t((total + step - 1) / step) + 1;

    // The end packets all carry the event's final duration.
    const bool end = m_eventPacket + endPackets >= packets;
    // For a short event of 13 packets, packets 0 to 10 report 0 to 1600, and packets 11 and 12
    // both report 1920.
    m_eventDuration = end ? total : int32_t(m_eventPacket) * step;

    uint8_t payload[4];
    payload[0] = uint8_t(event);
    // The top bit marks the end of the event; the low six bits hold the volume, 16 in both cases.
    // The duration follows with its high byte first.
    payload[1] = end ? 0x90 : 0x10;
    payload[2] = uint8_t((m_eventDuration >> 8) & 0xff);
    payload[3] = uint8_t(m_eventDuration & 0xff);
    qCDebug(EngineTraces::media, "%d %d %d %d", event, 16, int(payload[2]), int(payload[3]));

    // Every packet of one event carries the timestamp of its first packet;
    // the first one is marked as the start of the event.
    const int status = session->SendPacket(payload, sizeof(payload), uint8_t(m_dtmfPayloadType.load()),
                                           m_eventPacket == 0, 0);
    if (status < 0)
        m_logger->log(0, "Error Sending RTP Packet: %s", RTPGetErrorString(status).c_str());
    ++m_eventPacket;
    // The event's packets went out with a timestamp increment of 0, so their whole time is added
    // at once, in the codec's clock: 13 packets of 160 samples add 2080.
    if (m_eventPacket >= packets) {
        m_dtmfQueue.removeFirst();
        // The audio that follows keeps its place in time.
        session->IncrementTimestamp(packets * getSamplesPerPacket());
        m_eventDuration = 0;
        m_eventPacket = 0;
    }
}
