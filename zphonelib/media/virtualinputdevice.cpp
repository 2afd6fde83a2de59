/*
 * Carries a packet read by a concrete input device through to that device's ring, in the internal
 * audio format. processInputPacket runs the steps in a fixed order: decode, silence check, format
 * conversion, peak measurement, gain, volume, append, and last fillRing, which hears whether the
 * packet counts as delivered. The steps hand data on through members, and two ownership flags tell
 * freeBuffers what to delete, because a step with nothing to change merely passes its pointer
 * along. A registry under one mutex lists the devices from construction until they are destroyed
 * or taken out.
 */
#include "virtualinputdevice.h"

#include "internalaudioformat.h"
#include "logging/enginetraces.h"
#include "rawaudiorbuf.h"

#include "logging/internallogger.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace {
// A default QMutex is not recursive, so a forEachDevice callback that calls findById, isLive or
// takeAll would deadlock.
QMutex s_registryMutex;
QList<VirtualInputDevice*> s_registry;

// Shift that moves a sample's top bit up to bit 31, so levels compare on one scale whatever the
// width. A 16-bit 1000 becomes 1000 * 65536 = 65536000. Widths other than 1 and 2 are taken as
// three bytes.
int shiftForWidth(int width)
{
    return width == 1 ? 24 : (width == 2 ? 16 : 8);
}
} // namespace

VirtualInputDevice::VirtualInputDevice(const QString& name)
    : VirtualDevice(name)
{
    QMutexLocker lock(&s_registryMutex);
    s_registry.append(this);
}

VirtualInputDevice::~VirtualInputDevice()
{
    // The thread has to stop first: the packet steps it may be running use m_ring, which is
    // deleted below.
    stopThread();
    {
        QMutexLocker lock(&s_registryMutex);
        // Finds nothing, harmlessly, when takeAll has already emptied the list.
        s_registry.removeAll(this);
    }
    delete m_ring;
}

// The lock covers the search only. The result carries no ownership, and nothing here keeps the
// device alive once the lock is released.
VirtualInputDevice* VirtualInputDevice::findById(int id)
{
    QMutexLocker lock(&s_registryMutex);
    for (VirtualInputDevice* device : qAsConst(s_registry)) {
        if (device->getId() == id)
            return device;
    }
    return nullptr;
}

bool VirtualInputDevice::isLive(const VirtualInputDevice* device)
{
    QMutexLocker lock(&s_registryMutex);
    return s_registry.contains(const_cast<VirtualInputDevice*>(device));
}

void VirtualInputDevice::forEachDevice(const std::function<void(VirtualInputDevice*)>& visit)
{
    QMutexLocker lock(&s_registryMutex);
    for (VirtualInputDevice* device : qAsConst(s_registry))
        visit(device);
}

QList<VirtualInputDevice*> VirtualInputDevice::takeAll()
{
    QMutexLocker lock(&s_registryMutex);
    QList<VirtualInputDevice*> taken;
    // The swap empties the registry in one step under the lock. From then on findById and isLive
    // no longer know these devices, though they exist until the caller deletes them.
    taken.swap(s_registry);
    return taken;
}

// Puts the ring and the silence detection back to their starting state before the base class takes
// over. Detection thresholds set before the start are replaced by the defaults here, so the
// setters take lasting effect only after this point.
void VirtualInputDevice::run()
{
    if (m_ring) {
        m_ring->reset();
        m_ring->closeReadGate();
    }
    m_preload = true;
    m_vadThreshold = 5e15;
    m_vadHangTime = 1000000;
    m_excessTime = 0;
    m_accumulatedSilence = 0;
    m_vadSilent = false;
    VirtualDevice::run();
}

int VirtualInputDevice::setVadTimeThreshold(int ms)
{
    if (ms < 0) {
        m_logger->log(100, "Cannot set VAD millisec timeout to %d", ms);
        return -3;
    }
    m_logger->log(100000, "Setting VAD millisec timeout to %d", ms);
    // Kept in microseconds to match the packet durations vadAllows adds up: 500 ms is stored as
    // 500000. With 0 the very first silent packet is already dropped.
    m_vadHangTime = uint32_t(ms) * 1000u;
    return 0;
}

int VirtualInputDevice::setVadPowerThreshold(int sensitivity)
{
    if (sensitivity < 0 || sensitivity > 100) {
        m_logger->log(100, "Cannot set VAD power sensivity to %d", sensitivity);
        return -3;
    }
    m_logger->log(100000, "Setting VAD power sensivity to %d", sensitivity);
    // The division is between integers, so the threshold moves in steps of ten: 50 to 59 all give
    // 10^15, and 60 gives 10^16. The result is compared with the mean square that vadAllows
    // computes; a higher setting makes more packets count as silence.
    m_vadThreshold = std::pow(10.0, sensitivity / 10 + 10);
    return 0;
}

void VirtualInputDevice::setMinBufferUsecs(unsigned us)
{
    const unsigned long ringLength = m_ring ? m_ring->getLengthUs() : 0;
    if (us < 10000) {
        m_logger->log(100, "Min buffer usecs should be at least 10000, ignoring command");
        return;
    }
    // Without a ring the length is 0, so any value is refused here, and m_ring is not null further
    // down.
    if (us >= ringLength) {
        m_logger->log(100,
                      "Min buffer usecs cannot be equal or more than %lu microseconds (total buffer lenght), ignoring "
                      "command",
                      ringLength);
        return;
    }
    // A larger minimum closes the read gate and returns to preloading, the same state run starts
    // in. An equal or smaller one leaves the gate as it is.
    if (us > MinBufferUsecs) {
        m_ring->closeReadGate();
        m_preload = true;
    }
    m_logger->log(10000, "Setting min buffer to %lu microseconds", static_cast<unsigned long>(us));
    // Must be stored before the call below, which refuses values under MinBufferUsecs. Going from
    // 40000 down to 20000 in the other order would leave the current minimum at 40000.
    MinBufferUsecs = us;
    setCurrentMinBufferUsecs(us);
}

void VirtualInputDevice::setCurrentMinBufferUsecs(unsigned us)
{
    const unsigned long ringLength = m_ring ? m_ring->getLengthUs() : 0;
    if (us < MinBufferUsecs) {
        m_logger->log(100, "Current Min buffer usecs should be at least MinBufferUsecs, ignoring command");
        return;
    }
    if (us >= ringLength) {
        m_logger->log(100,
                      "Current Min buffer usecs cannot be equal or more than %lu microseconds (total buffer lenght), "
                      "ignoring command",
                      ringLength);
        return;
    }
    m_logger->log(1000, "Setting current min buffer to %lu microseconds", static_cast<unsigned long>(us));
    qCDebug(EngineTraces::media, "Setting current min buffer to %lu microseconds", static_cast<unsigned long>(us));
    m_currentMinBuffer = us;
}

void VirtualInputDevice::setMaxBufferUsecs(unsigned us)
{
    const unsigned long ringLength = m_ring ? m_ring->getLengthUs() : 0;
    if (us < MinBufferUsecs) {
        m_logger->log(100,
                      "Max buffer usecs should be at least equal to min buffer usecs which currently is %lu, ignoring "
                      "command",
                      static_cast<unsigned long>(MinBufferUsecs));
        return;
    }
    if (us >= ringLength) {
        m_logger->log(100,
                      "Max buffer usecs cannot be equal or more than %lu microseconds (total buffer lenght), ignoring "
                      "command",
                      ringLength);
        return;
    }
    m_logger->log(1000, "Setting max buffer to %lu microseconds", static_cast<unsigned long>(us));
    m_maxBuffer = us;
}

void VirtualInputDevice::setSkipQuantumUsecs(unsigned us)
{
    // Length of one frame in whole microseconds, 125 at 8000 Hz. A request of 300 is then rounded
    // down to 250, and one of 100 is raised to 125.
    const unsigned long quantum = static_cast<unsigned long>(1000000.0 / InternalAudioFormat::rate());
    if (us >= quantum) {
        m_logger->log(1000, "Setting skip quantum to %lu microseconds", static_cast<unsigned long>(us));
        m_skipQuantum = uint32_t(us - us % quantum);
        m_logger->log(1000, "Skipping quantum rounded to %lu microseconds, to equal an exact number of samples",
                      static_cast<unsigned long>(m_skipQuantum));
    } else {
        m_logger->log(100,
                      "At the current middleware quality skipping quantum should be at least %lu, setting it "
                      "accordingly",
                      quantum);
        m_skipQuantum = uint32_t(quantum);
    }
}

void VirtualInputDevice::decode()
{
    if (m_codec->getName() == QLatin1String("DUMMY")) {
        // The decoded buffer is only another name for the raw buffer here, so it is marked as not
        // owned and freeBuffers leaves it alone.
        m_decodedBuffer = m_rawBuffer;
        m_decodedLength = int32_t(m_codecBytesPerPacket);
        // A short read leaves fewer valid bytes than a whole packet.
        if (uint32_t(m_decodedLength) > m_inputLength)
            m_decodedLength = int32_t(m_inputLength);
        m_decodedOwned = false;
        return;
    }
    m_decodedLength = m_codec->decode(reinterpret_cast<int16_t*>(m_decodedBuffer), int(m_decodedCapacity),
                                      m_rawBuffer, int(m_inputLength), m_codecCallParams);
    // Set even when the codec reports an error, so that the early exit in processInputPacket still
    // frees the buffer. freeBuffers also nulls the pointer, so a buffer must be in place again
    // before the next decode.
    m_decodedOwned = true;
}

void VirtualInputDevice::adaptFormat()
{
    const double rate = InternalAudioFormat::rate();
    const uint32_t width = InternalAudioFormat::width();
    const uint32_t channels = InternalAudioFormat::channels();
    m_packetDuration = uint32_t(m_codec->usecsForBytes(m_decodedLength));
    if (double(m_codec->getSampleRate()) == rate && uint32_t(m_codec->getSampleWidth()) == width
        && uint32_t(m_codec->getChannels()) == channels && m_codec->isLittleEndian() && m_codec->isSigned()) {
        // Formats match, so both pointers share one buffer and only the decoded flag may own it; a
        // second owner would delete it twice. Gain and volume then change the decoded data in
        // place.
        m_currentPacket = m_decodedBuffer;
        m_adaptedOwned = false;
        return;
    }
    AudioFormat source;
    source.rate = m_codec->getSampleRate();
    source.bits = m_codec->getSampleWidth() * 8;
    source.channels = m_codec->getChannels();
    source.littleEndian = m_codec->isLittleEndian();
    source.isSigned = m_codec->isSigned();
    source.length = uint32_t(m_decodedLength);
    source.data = m_decodedBuffer;
    AudioFormat target;
    target.rate = rate;
    target.bits = int32_t(width * 8);
    target.channels = int32_t(channels);
    m_converter->convert(&source, &target);
    m_currentPacket = target.data;
    m_adaptedOwned = true;
    // The ring takes exactly the frames the converted packet holds, which at
    // odd rates can be a frame less than the packet's nominal time.
    const uint32_t frameBytes = width * channels;
    if (frameBytes > 0) {
        // For example, 159 frames at 8000 Hz last 19875 us, so a nominal 20000 us packet is
        // shortened to that. Later steps derive their sample counts from this duration and would
        // otherwise run past the converted data.
        const uint32_t heldUs = uint32_t(double(target.length / frameBytes) * 1000000.0 / rate);
        if (heldUs < m_packetDuration)
            m_packetDuration = heldUs;
    }
    if (double(m_codec->getSampleRate()) < rate)
        lowPassAdapted();
}

// Compares the packet's mean square with the threshold and lets silence through until it has
// lasted the hang time. With 20 ms packets and the default 1000000 us, 49 silent packets pass and
// the 50th is dropped. One loud packet restarts the count. Packets it cannot judge are let
// through.
bool VirtualInputDevice::vadAllows()
{
    if (!m_codec->isLittleEndian() || !m_codec->isSigned()) {
        m_logger->log(0, " VAD is not yet supported either for non little-endian or unsigned audio....please disable "
                         "it!");
        return true;
    }
    const int width = int(InternalAudioFormat::width());
    const uint32_t count = width > 0 ? uint32_t(m_decodedLength) / uint32_t(width) : 0;
    if (count == 0 || !m_decodedBuffer)
        return true;
    const int shift = shiftForWidth(width);
    double energy = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // On this scale a steady 16-bit level of 1000 gives about 4.3e15, silent under the default
        // 5e15, while 1100 gives about 5.2e15 and counts as sound.
        const double scaled = std::ldexp(double(readSample(m_decodedBuffer + size_t(i) * size_t(width), width)), shift);
        energy += scaled * scaled;
    }
    energy /= count;
    if (energy < m_vadThreshold) {
        m_accumulatedSilence += uint32_t(m_codec->usecsForBytes(m_decodedLength));
        m_vadSilent = true;
        return m_accumulatedSilence < m_vadHangTime;
    }
    m_accumulatedSilence = 0;
    m_vadSilent = false;
    return true;
}

// Scales the packet in place so that its loudest sample reaches full scale. Each packet gets its
// own gain; nothing is carried over from the one before. It relies on adaptFormat having set
// m_currentPacket and m_packetDuration.
void VirtualInputDevice::applyAgc()
{
    if (!m_codec->isLittleEndian() || !m_codec->isSigned()) {
        m_logger->log(0, " AGC is not yet supported either for non little-endian or unsigned audio....please disable "
                         "it!");
        return;
    }
    if (!m_currentPacket)
        return;
    const int width = int(InternalAudioFormat::width());
    const int shift = shiftForWidth(width);
    const uint64_t samples = uint64_t(double(m_packetDuration) * InternalAudioFormat::rate()
                                      * InternalAudioFormat::channels() / 1000000.0);
    double peak = 0;
    for (uint64_t i = 0; i < samples; ++i) {
        const double v = std::fabs(std::ldexp(double(readSample(m_currentPacket + i * uint64_t(width), width)), shift));
        if (v > peak)
            peak = v;
    }
    // An all-zero packet has no peak to divide by and stays as it is.
    if (peak == 0)
        return;
    const double gain = 2147483647.0 / peak;
    for (uint64_t i = 0; i < samples; ++i) {
        uint8_t* p = m_currentPacket + i * uint64_t(width);
        const double s = std::ldexp(double(readSample(p, width)), shift);
        // Truncation keeps the peak in range. A 16-bit peak of 16384 gets a gain just under 2 and
        // lands at 32767.99998, stored as 32767; rounding would give 32768, which does not fit.
        writeSample(p, width, int32_t(std::trunc(std::ldexp(s * gain, -shift))));
    }
}

// Deletes only what the flags mark as owned and clears them, so a repeated call does nothing.
void VirtualInputDevice::freeBuffers()
{
    if (m_decodedOwned) {
        if (!m_decodedBuffer)
            m_logger->log(0, "There was a request to delete decoded media buffer but pointer is null");
        delete[] m_decodedBuffer;
        m_decodedBuffer = nullptr;
        m_decodedOwned = false;
    }
    if (m_adaptedOwned) {
        if (!m_currentPacket)
            m_logger->log(0, "There was a request to delete adapted media buffer but pointer is null");
        delete[] m_currentPacket;
        m_currentPacket = nullptr;
        m_adaptedOwned = false;
    }
}

void VirtualInputDevice::lowPassDecoded()
{
    lowPass(m_decodedBuffer, uint32_t(m_decodedLength > 0 ? m_decodedLength / 2 : 0), m_codec->getChannels(),
            m_codec->getSampleWidth());
}

void VirtualInputDevice::lowPassAdapted()
{
    // The product needs 64 bits: 100000 us at 48000 Hz is 4.8 billion before the division.
    const uint32_t count = uint32_t(uint64_t(m_packetDuration) * uint64_t(InternalAudioFormat::rate()) / 1000000u);
    lowPass(m_currentPacket, count, int(InternalAudioFormat::channels()), int(InternalAudioFormat::width()));
}

// Each path through here calls fillRing exactly once, after the packet's buffers are released.
void VirtualInputDevice::processInputPacket(uint32_t inputLength, bool vadDropDelivers)
{
    if (m_paused.load()) {
        fillRing(false);
        return;
    }
    m_inputLength = inputLength;
    decode();
    if (m_decodedLength <= 0) {
        freeBuffers();
        fillRing(false);
        return;
    }
    // The check reads the decoded data, so a dropped packet is never converted.
    if (m_vadEnabled.load() && !vadAllows()) {
        freeBuffers();
        fillRing(vadDropDelivers);
        return;
    }
    adaptFormat();
    // Peaks are taken before gain and volume, so they show the level as it came in.
    measurePeaks(m_packetDuration);
    if (m_agcEnabled.load())
        applyAgc();
    applyVolume(m_packetDuration, m_volume.load());
    if (m_ring && m_currentPacket)
        m_ring->append(m_currentPacket, m_packetDuration);
    freeBuffers();
    fillRing(true);
}
