/*
 * Mixes the audio of the connected input devices into one packet per packet time, then converts
 * and encodes it and passes it to consume. processOutput is the cycle: it takes over connection
 * changes, asks isTimeToOutput whether a packet is due, gathers and mixes the inputs or
 * substitutes silence, and releases the packet's buffers at the end. Inputs live in a fixed array
 * of atomic slots whose state says whether they may be read. Registering and unregistering only
 * prepare a slot; applyPendingChanges completes the change once CDOPPending is set. setCodec must
 * have succeeded before anything can be mixed, since it allocates the buffers.
 */
#include "virtualoutputdevice.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "mediaclock.h"
#include "rawaudiorbuf.h"
#include "virtualinputdevice.h"

#include "logging/internallogger.h"

#include <QDebug>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace {
// The unnamed namespace keeps this lock and list apart from the pair of the same name used for
// input devices.
QMutex s_registryMutex;
QList<VirtualOutputDevice*> s_registry;
} // namespace

VirtualOutputDevice::VirtualOutputDevice(const QString& name)
    : VirtualDevice(name)
{
    // Null marks a free slot, which is what registerVid searches for.
    for (auto& slot : vectInDevices)
        slot.store(nullptr);
    m_lastOutputTime = MediaClock::instance().now();
    QMutexLocker lock(&s_registryMutex);
    s_registry.append(this);
}

VirtualOutputDevice::~VirtualOutputDevice()
{
    // The thread goes first, because an output cycle still running would use the slots and buffers
    // freed below. The slots belong to this object; the input devices they point to do not and are
    // left alone.
    stopThread();
    {
        QMutexLocker lock(&s_registryMutex);
        s_registry.removeAll(this);
    }
    for (auto& slot : vectInDevices)
        delete slot.exchange(nullptr);
    releaseBuffers();
}

VirtualOutputDevice* VirtualOutputDevice::findById(int id)
{
    QMutexLocker lock(&s_registryMutex);
    for (VirtualOutputDevice* device : qAsConst(s_registry)) {
        if (device->getId() == id)
            return device;
    }
    return nullptr;
}

void VirtualOutputDevice::forEachDevice(const std::function<void(VirtualOutputDevice*)>& visit)
{
    QMutexLocker lock(&s_registryMutex);
    for (VirtualOutputDevice* device : qAsConst(s_registry))
        visit(device);
}

QList<VirtualOutputDevice*> VirtualOutputDevice::takeAll()
{
    QMutexLocker lock(&s_registryMutex);
    QList<VirtualOutputDevice*> taken;
    taken.swap(s_registry);
    return taken;
}

// An input still waiting to be connected is reported too; one marked for removal counts as gone
// although its slot still exists. An index out of range gives null.
VirtualInputDevice* VirtualOutputDevice::connectedInput(int slot) const
{
    if (slot < 0 || slot >= MaxInputs)
        return nullptr;
    const InputSlot* s = vectInDevices[size_t(slot)].load();
    if (!s || s->state.load() == InputSlot::PendingRemoval)
        return nullptr;
    return s->device;
}

void VirtualOutputDevice::run()
{
    m_expFeature.store(false);
    // Starts the schedule from now. Otherwise the time between construction and start would look
    // like a hold-up, and isTimeToOutput would report missed packets.
    m_lastOutputTime = MediaClock::instance().now();
    VirtualDevice::run();
}

int VirtualOutputDevice::openDevice()
{
    m_lastOutputTime = MediaClock::instance().now();
    return 0;
}

int VirtualOutputDevice::setCodec(QSharedPointer<AudioCodec> codec, const CodecParams* params, unsigned usecsPerPkt)
{
    // The base class goes first: the sizes used below are read after it has accepted the codec. If
    // it refuses, the existing buffers stay untouched.
    const int result = VirtualDevice::setCodec(codec, params, usecsPerPkt);
    if (result != 0)
        return result;
    // Also clears m_codecBound, which is set again only once the new buffers are all in place.
    releaseBuffers();
    m_gatherBufferBytes = m_internalBytesPerPacket + (InternalAudioFormat::width() == 3 ? 4 : 0);
    for (auto& buffer : m_gatherBuffers)
        buffer = new uint8_t[m_gatherBufferBytes]();
    m_accumulator = new int32_t[m_internalSamplesPerPacket == 0 ? 1 : m_internalSamplesPerPacket]();
    m_mixBuffer = new uint8_t[m_gatherBufferBytes]();
    // With DUMMY no encoded buffer is allocated and m_encodedOwned stays false, so the release
    // methods only drop the pointer and do not delete what it refers to.
    if (m_codec->getName() != QLatin1String("DUMMY")) {
        m_encodedBuffer = new uint8_t[m_encodedBytesPerPacket == 0 ? 1 : m_encodedBytesPerPacket]();
        m_encodedOwned = true;
    }
    m_logger->log(10000, "Codec bound and buffers allocated");
    m_currentPacket = m_mixBuffer;
    m_codecBound = true;
    m_outputPeriod = m_packetTime;
    return 0;
}

// Looks through all slots for the device before taking a free one, so it cannot be entered twice.
// A slot awaiting removal still counts: adding the device again before the removal is carried out
// returns -201. A full array returns -202. CDOPPending is not set here, and applyPendingChanges
// does nothing without it.
int VirtualOutputDevice::registerVid(VirtualInputDevice* vid)
{
    for (auto& slot : vectInDevices) {
        InputSlot* s = slot.load();
        if (s && s->device == vid) {
            m_logger->log(100, "Trying to add an already existing VID (%p) to this VOD (%p)", static_cast<void*>(vid),
                          static_cast<void*>(this));
            return -201;
        }
    }
    for (int i = 0; i < MaxInputs; ++i) {
        if (!vectInDevices[size_t(i)].load()) {
            auto* s = new InputSlot;
            s->device = vid;
            vectInDevices[size_t(i)].store(s);
            m_logger->log(1000, "Add a VID (%p) to this VOD (%p) in position %d", static_cast<void*>(vid),
                          static_cast<void*>(this), i);
            return 0;
        }
    }
    m_logger->log(100, "Trying to add a VID (%p) to this VOD (%p) but no more space available",
                  static_cast<void*>(vid), static_cast<void*>(this));
    return -202;
}

int VirtualOutputDevice::unregisterVid(VirtualInputDevice* vid)
{
    for (int i = 0; i < MaxInputs; ++i) {
        InputSlot* s = vectInDevices[size_t(i)].load();
        if (s && s->device == vid && s->state.load() != InputSlot::PendingRemoval) {
            // Only marks the slot, since the output cycle may be reading it at this moment;
            // applyPendingChanges deletes it between packets. A second call for the same device
            // finds no match and returns -1.
            s->state.store(InputSlot::PendingRemoval);
            m_logger->log(1000, "Unregistering a VID (%p) found in this VOD (%p) in position %d",
                          static_cast<void*>(vid), static_cast<void*>(this), i);
            return 0;
        }
    }
    m_logger->log(100, "Trying to unregister a non existent VID (%p) from this VOD (%p)", static_cast<void*>(vid),
                  static_cast<void*>(this));
    return -1;
}

// Deletes marked slots at once, without looking at CDOPPending, and leaves waiting connections
// alone. No output cycle may be using the slots meanwhile.
void VirtualOutputDevice::dropInputsMarkedForRemoval()
{
    for (auto& slot : vectInDevices) {
        InputSlot* s = slot.load();
        if (s && s->state.load() == InputSlot::PendingRemoval) {
            slot.store(nullptr);
            delete s;
        }
    }
}

bool VirtualOutputDevice::isTimeToOutput()
{
    const uint64_t now = MediaClock::instance().now();
    const uint64_t elapsed = uint32_t(now - m_lastOutputTime);
    const uint32_t periodMs = m_outputPeriod / 1000;
    // Woken within a packet time of its due time, the device keeps its
    // schedule (the next packet is due sooner). Held up longer (a stall of
    // the machine), it passes over the packets it missed rather than
    // sending them in a burst. The bound is in packet times: a fixed one
    // below two packet times dropped a packet whenever a device with long
    // packets woke a little late (40 ms packets: one in ten lost), and with
    // packets longer than it none was ever sent.
    if (elapsed > 2 * uint64_t(periodMs)) {
        // With 20 ms packets and 50 ms elapsed, two packets are missed and the last output time
        // becomes now - 10, so the next packet is due in 10 ms.
        const uint32_t missed = uint32_t(elapsed / periodMs);
        // The schedule stays on its grid: the next packet is due at the
        // next of its packet times, not a packet time from now. Restarted
        // from now, every hold-up that was not a whole number of packet
        // times would leave its remainder as delay for the rest of the
        // stream (the inputs' audio waits that much longer to be read), and
        // on a busy machine such hold-ups come every few seconds.
        m_lastOutputTime = now - elapsed % periodMs;
        // The packet due now goes with those missed: the hold-up spans them
        // all.
        heldUp(missed);
        return false;
    }
    if (elapsed >= periodMs) {
        // Moves on by one period rather than to now, so lateness does not add up: woken after 35
        // ms with 20 ms packets, the next one is due 5 ms later.
        m_lastOutputTime += periodMs;
        return true;
    }
    return false;
}

void VirtualOutputDevice::heldUp(uint32_t)
{
}

void VirtualOutputDevice::skipInputs(uint32_t durationUs)
{
    // Brings the slots up to date first, so that new connections are skipped forward too and
    // removed ones are not touched.
    applyPendingChanges();
    for (auto& slot : vectInDevices) {
        InputSlot* s = slot.load();
        if (!s || s->state.load() != InputSlot::Connected || !s->device->isRealTimeSource())
            continue;
        if (RawAudioRBuf* ring = s->device->ring())
            ring->skipReader(s->readPosition, durationUs, m_packetTime);
    }
}

uint32_t VirtualOutputDevice::msUntilNextStep() const
{
    if (!isStreamRunning() || m_outputPeriod != m_packetTime)
        return VirtualDevice::msUntilNextStep();
    // A device paced otherwise (a sound card's blocking write) never moves
    // the last output time on: it then steps at every tick.
    const uint32_t due = uint32_t(m_lastOutputTime) + m_outputPeriod / 1000;
    // The signed 32-bit difference stays right when the millisecond count wraps: due at 5 with now
    // at 4294967290 gives 11. A due time already past comes out negative and yields a wait of 1,
    // not 0.
    const int32_t left = int32_t(due - uint32_t(MediaClock::instance().now()));
    return left > 1 ? uint32_t(left) : 1;
}

// Runs as part of the output cycle, so a slot is not deleted while that cycle is reading it. Only
// the slot is deleted, not the input device.
void VirtualOutputDevice::applyPendingChanges()
{
    if (CDOPPending.load()) {
        for (auto& slot : vectInDevices) {
            InputSlot* s = slot.load();
            if (!s)
                continue;
            if (s->state.load() == InputSlot::PendingRemoval) {
                m_logger->log(1000, "Removing device %p from vectInDevices", static_cast<void*>(s->device));
                qCDebug(EngineTraces::media, "Removing device %p from vectInDevices\n", static_cast<void*>(s->device));
                slot.store(nullptr);
                delete s;
            } else if (s->state.load() == InputSlot::PendingConnection) {
                m_logger->log(1000, "Connecting device %p in vectInDevices", static_cast<void*>(s->device));
                qCDebug(EngineTraces::media, "Connecting device %p in vectInDevices\n", static_cast<void*>(s->device));
                s->state.store(InputSlot::Connected);
            }
        }
        // Cleared after the loop, so whoever waits for the flag to drop finds the changes made.
        CDOPPending.store(false);
    }
}

// Reads one packet time from each connected input into the buffer of its slot and returns how many
// delivered. A stream counter of 0 ends the run: the running flag is cleared and -1 returned,
// which processOutput treats like no input.
int VirtualOutputDevice::gatherInputs()
{
    applyPendingChanges();
    if (m_StreamStartCounter.load() == 0) {
        m_DeviceIsRunning.store(false);
        return -1;
    }
    if (!m_codecBound)
        return 0;
    int delivered = 0;
    for (int i = 0; i < MaxInputs; ++i) {
        InputSlot* s = vectInDevices[size_t(i)].load();
        uint8_t* buffer = m_gatherBuffers[i];
        if (!s || s->state.load() != InputSlot::Connected)
            continue;
        RawAudioRBuf* ring = s->device->ring();
        // An input that is paused or has too little to read gets a zeroed buffer, because
        // mixInputs adds up all buffers, not just those that delivered.
        if (!s->device->isPaused() && ring && ring->read(buffer, s->readPosition, m_packetTime))
            ++delivered;
        else
            std::memset(buffer, 0, m_internalBytesPerPacket);
    }
    return delivered;
}

// Averages the inputs by dividing each sample before adding, so the sum stays within range: three
// 16-bit inputs at 32767 give 3 * 10922 = 32766. The count must be at least 1, which processOutput
// checks. Buffers that did not deliver hold zeros and add nothing.
void VirtualOutputDevice::mixInputs(int count)
{
    const int width = int(InternalAudioFormat::width());
    const int channels = int(InternalAudioFormat::channels());
    std::memset(m_accumulator, 0, sizeof(int32_t) * m_internalSamplesPerPacket);
    for (uint32_t j = 0; j < m_internalSamplesPerPacket; ++j) {
        for (uint8_t* buffer : m_gatherBuffers)
            m_accumulator[j] += readSample(buffer + size_t(j) * size_t(width), width) / count;
    }
    // Cleared after use so that a slot with no connected input at the next mix adds silence and
    // not this packet again.
    for (uint8_t* buffer : m_gatherBuffers)
        std::memset(buffer, 0, m_gatherBufferBytes);
    int32_t largest[32] = {};
    for (uint32_t j = 0; j < m_internalSamplesPerPacket; ++j) {
        uint8_t* p = m_mixBuffer + size_t(j) * size_t(width);
        writeSample(p, width, m_accumulator[j]);
        const int32_t magnitude = std::abs(readSample(p, width));
        // Samples are interleaved: with two channels the even positions count towards level 0 and
        // the odd ones towards level 1. Channels past the 32nd are mixed but not measured.
        const int c = channels > 0 ? int(j % uint32_t(channels)) : 0;
        if (c < 32 && magnitude > largest[c])
            largest[c] = magnitude;
    }
    for (int c = 0; c < channels && c < 32; ++c)
        m_peakLevels[c].store(int32_t(int64_t(largest[c]) * 100 / fullScale(width)));
}

void VirtualOutputDevice::convertToCodecFormat()
{
    const double rate = InternalAudioFormat::rate();
    const uint32_t width = InternalAudioFormat::width();
    const uint32_t channels = InternalAudioFormat::channels();
    if (double(m_codec->getSampleRate()) == rate && uint32_t(m_codec->getSampleWidth()) == width
        && uint32_t(m_codec->getChannels()) == channels && m_codec->isLittleEndian() && m_codec->isSigned()) {
        // Formats match, so the mix buffer itself is passed on. It is marked as not owned because
        // it is kept for the next packet.
        m_convertedBuffer = m_mixBuffer;
        m_convertedOwned = false;
        return;
    }
    AudioFormat source;
    source.rate = rate;
    source.bits = int32_t(width * 8);
    source.channels = int32_t(channels);
    source.length = m_internalBytesPerPacket;
    source.data = m_mixBuffer;
    AudioFormat target;
    target.rate = m_codec->getSampleRate();
    target.bits = m_codec->getSampleWidth() * 8;
    target.channels = m_codec->getChannels();
    m_converter->convert(&source, &target);
    // The codec side expects a whole packet of its format; a shorter
    // conversion result is padded with silence.
    if (target.length < m_codecBytesPerPacket) {
        auto* padded = new uint8_t[m_codecBytesPerPacket]();
        if (target.data)
            std::memcpy(padded, target.data, target.length);
        delete[] target.data;
        target.data = padded;
    }
    m_convertedBuffer = target.data;
    m_convertedOwned = true;
    // Raising the rate leaves images above the band of the source, which the filter takes out
    // before encoding.
    if (double(m_codec->getSampleRate()) > rate)
        lowPassDecoded();
}

void VirtualOutputDevice::lowPassDecoded()
{
    // Counts at the codec's rate, as the converted packet is already in its format: 16000 Hz over
    // 20000 us gives 320.
    const uint32_t count = uint32_t(uint64_t(m_codec->getSampleRate()) * m_packetTime / 1000000u);
    lowPass(m_convertedBuffer, count, m_codec->getChannels(), m_codec->getSampleWidth());
}

void VirtualOutputDevice::lowPassAdapted()
{
    const uint32_t count = uint32_t(uint64_t(m_packetTime) * uint64_t(InternalAudioFormat::rate()) / 1000000u);
    lowPass(m_mixBuffer, count, int(InternalAudioFormat::channels()), int(InternalAudioFormat::width()));
}

void VirtualOutputDevice::processOutput()
{
    if (!m_DeviceIsRunning.load())
        return;
    // Follows a changed packet time before the schedule is checked, so that isTimeToOutput and
    // msUntilNextStep work with the new period.
    if (m_outputPeriod != m_packetTime) {
        m_logger->log(1000, "VOD Timing changed! Changing parameters accordingly,");
        m_outputPeriod = m_packetTime;
    }
    // Connection changes are taken every cycle, packet due or not: the
    // engine's caller waits for them.
    applyPendingChanges();
    if (!isTimeToOutput())
        return;
    const int count = gatherInputs();
    if (!m_codecBound) {
        // Without a codec there are no packet buffers to mix into.
        qCDebug(EngineTraces::media, "AAARGGHHHHHHHHHHHHHHHHHHHHH Codec is not bound!!!!!!");
        return;
    }
    // A paused device still gathers its inputs but sends silence, with the peak levels at zero, so
    // packets keep going out on schedule.
    if (count > 0 && !m_paused.load()) {
        mixInputs(count);
        m_silence.store(false);
    } else {
        std::memset(m_mixBuffer, 0, m_internalBytesPerPacket);
        m_silence.store(true);
        for (auto& peak : m_peakLevels)
            peak.store(0);
    }
    m_currentPacket = m_mixBuffer;
    applyVolume(m_packetTime, m_volume.load());
    convertToCodecFormat();
    encode();
    // Checked again because gatherInputs may have cleared the flag in this very cycle; the packet
    // is then built but not handed over.
    if (m_DeviceIsRunning.load())
        consume();
    releasePacketBuffers();
}

// Ends one packet. An owned encoded buffer is kept for the next one, while a borrowed pointer is
// dropped. A converted buffer is deleted only if the conversion allocated it, since otherwise it
// is the mix buffer.
void VirtualOutputDevice::releasePacketBuffers()
{
    if (!m_encodedOwned)
        m_encodedBuffer = nullptr;
    if (m_convertedOwned) {
        delete[] m_convertedBuffer;
        m_convertedOwned = false;
    }
    m_convertedBuffer = nullptr;
}

// Works before the first setCodec as well, as deleting null does nothing. The pointers are nulled
// and m_encodedOwned cleared so that a change to DUMMY does not inherit ownership from the
// previous codec.
void VirtualOutputDevice::releaseBuffers()
{
    delete[] m_mixBuffer;
    m_mixBuffer = nullptr;
    if (m_encodedOwned)
        delete[] m_encodedBuffer;
    m_encodedBuffer = nullptr;
    m_encodedOwned = false;
    for (auto& buffer : m_gatherBuffers) {
        delete[] buffer;
        buffer = nullptr;
    }
    delete[] m_accumulator;
    m_accumulator = nullptr;
    m_currentPacket = nullptr;
    m_codecBound = false;
}
