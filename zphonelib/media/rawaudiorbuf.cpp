/*
 * Holds raw audio for one writer and several readers without locks. All positions are frame counts
 * that keep growing and become storage slots only through a modulo. Each reader keeps its own
 * readPosition, which leaves out skipped frames, so the frame it wants next is m_skipOffset +
 * readPosition. m_furthestRead follows the reader that is most ahead, and it alone decides how
 * full the ring is. The writer announces a write in m_writeReserve, copies the bytes, then
 * publishes them in m_writeCounter; a reader copies first and checks the reservation afterwards.
 */
#include "rawaudiorbuf.h"

#include "medialogsink.h"

#include <algorithm>
#include <cmath>

RawAudioRBuf::RawAudioRBuf(double frequency, uint32_t sampleWidth, uint32_t channels, uint32_t lengthMs,
                           MediaLogSink* logger)
    : m_frequency(std::isnan(frequency) ? 8000.0 : frequency)
    , m_sampleWidth(sampleWidth)
    , m_channels(channels)
    , m_lengthUs(lengthMs * 1000u)
    , m_slots(uint32_t(double(lengthMs) * m_frequency / 1000.0))
    , m_frameBytes(sampleWidth * channels)
    , m_logger(logger)
{
    // The writer may be m_slots ahead of the furthest reader while another reader trails it by the
    // lag limit. Storage covers both distances, so that filling the ring does not overwrite what a
    // reader within the limit has yet to read.
    m_storageFrames = uint64_t(m_slots) + lagLimitFrames() + 1;
    const size_t bytes = size_t(m_storageFrames) * m_frameBytes;
    m_data.reset(new std::atomic<uint8_t>[bytes == 0 ? 1 : bytes]);
    for (size_t i = 0; i < bytes; ++i)
        m_data[i].store(0, std::memory_order_relaxed);
    MediaLogSink::debugf(m_logger,
                         "New raw sound ring created: frequency is %g, length in milliseconds %lu, number of raw "
                         "samples %lu, channels %lu, channel width %lu bytes",
                         m_frequency, static_cast<unsigned long>(lengthMs), static_cast<unsigned long>(m_slots),
                         static_cast<unsigned long>(m_channels), static_cast<unsigned long>(m_sampleWidth));
    MediaLogSink::debugf(m_logger, "Ring address is %p", static_cast<void*>(this));
}

RawAudioRBuf::~RawAudioRBuf()
{
    MediaLogSink::debugf(m_logger, "Deleting rawaudiorbuf %p", static_cast<void*>(this));
}

uint64_t RawAudioRBuf::framesFor(uint32_t durationUs) const
{
    // Rounds down to whole frames: 20000 us are 160 frames at 8000 Hz, but 220 and not 220.5 at
    // 11025 Hz.
    return uint64_t(double(durationUs) * m_frequency / 1000000.0);
}

uint64_t RawAudioRBuf::lagLimitFrames() const
{
    return uint64_t(double(kReaderLagLimitMs) * m_frequency / 1000.0);
}

// Does not wrap: the caller splits a range that crosses the end of the storage. Bytes are stored
// one by one as atomics because a stalled reader may be loading the same ones, which would be a
// data race with a plain copy.
void RawAudioRBuf::storeFrames(uint64_t slot, const uint8_t* src, uint64_t frames)
{
    std::atomic<uint8_t>* dst = m_data.get() + slot * m_frameBytes;
    const size_t bytes = size_t(frames) * m_frameBytes;
    for (size_t i = 0; i < bytes; ++i)
        dst[i].store(src[i], std::memory_order_release);
}

void RawAudioRBuf::loadFrames(uint64_t slot, uint8_t* dst, uint64_t frames) const
{
    const std::atomic<uint8_t>* src = m_data.get() + slot * m_frameBytes;
    const size_t bytes = size_t(frames) * m_frameBytes;
    for (size_t i = 0; i < bytes; ++i)
        dst[i] = src[i].load(std::memory_order_acquire);
}

uint64_t RawAudioRBuf::getWriteCounter() const
{
    return m_writeCounter.load(std::memory_order_acquire);
}

uint64_t RawAudioRBuf::getFurthestRead() const
{
    return m_furthestRead.load(std::memory_order_acquire);
}

uint64_t RawAudioRBuf::getSkipOffset() const
{
    return m_skipOffset.load(std::memory_order_acquire);
}

bool RawAudioRBuf::isReadGateOpen() const
{
    return m_readGateOpen.load(std::memory_order_acquire);
}

void RawAudioRBuf::closeReadGate()
{
    // Stops later reads only; one already past its gate check still completes, and appends go on
    // regardless.
    m_readGateOpen.store(false, std::memory_order_release);
}

void RawAudioRBuf::openReadGate()
{
    m_readGateOpen.store(true, std::memory_order_release);
}

uint64_t RawAudioRBuf::getBufferedUs() const
{
    // Measured from the furthest reader, so a slow one does not hold the writer back. The
    // comparison comes first because the unsigned difference would wrap round if the counters were
    // caught in mid-change.
    const uint64_t written = m_writeCounter.load(std::memory_order_acquire);
    const uint64_t furthest = m_furthestRead.load(std::memory_order_acquire);
    const uint64_t skipped = m_skipOffset.load(std::memory_order_acquire);
    if (written <= furthest + skipped)
        return 0;
    return uint64_t(double(written - furthest - skipped) * 1000000.0 / m_frequency);
}

int RawAudioRBuf::append(const void* data, uint32_t durationUs)
{
    uint64_t first = 0;
    uint64_t frames = 0;
    return appendFrames(data, durationUs, first, frames);
}

// Must be called by one thread at a time: m_writeCounter is loaded and later stored, not
// incremented atomically. On rejection frames is 0 and firstFrame stays as it was.
int RawAudioRBuf::appendFrames(const void* data, uint32_t durationUs, uint64_t& firstFrame, uint64_t& frames)
{
    frames = 0;
    if (!data) {
        MediaLogSink::debugf(m_logger, "Ring %p: Input device XYZ provided a NULL input device",
                             static_cast<void*>(this));
        MediaLogSink::logf(m_logger, 0, "Input device provided a NULL pointer to this ring");
        return -1;
    }
    if (durationUs == 0)
        return -1;
    // Audio is taken whole or refused: a 100 ms ring holding 80 ms accepts 20 ms more but not 21
    // ms.
    if (getBufferedUs() + durationUs > m_lengthUs) {
        MediaLogSink::logf(m_logger, 100, "Ring %p: Buffer is full, rejecting append", static_cast<void*>(this));
        return -1;
    }
    uint64_t count = framesFor(durationUs);
    if (count > m_slots) {
        MediaLogSink::debugf(m_logger, "---------------Too much stuff to write!!!----------------");
        MediaLogSink::debugf(m_logger, "Samples to write: %lu - raw_samples: %lu", static_cast<unsigned long>(count),
                             static_cast<unsigned long>(m_slots));
        MediaLogSink::logf(m_logger, 0, "Too many samples provided: to write (%lu) -- raw (%lu)",
                           static_cast<unsigned long>(count), static_cast<unsigned long>(m_slots));
        count = m_slots;
    }
    const uint64_t written = m_writeCounter.load(std::memory_order_relaxed);
    const uint64_t p = written % m_storageFrames;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (p + count >= m_storageFrames)
        MediaLogSink::debugf(m_logger, "------------------Ring buffer %p wrapped!!!------------------",
                             static_cast<void*>(this));
    // Announced before the first byte changes: each byte store below is a
    // release, so a reader that sees a new byte also sees this reservation.
    m_writeReserve.store(written + count, std::memory_order_relaxed);
    if (p + count <= m_storageFrames) {
        storeFrames(p, src, count);
    } else {
        MediaLogSink::debugf(m_logger,
                             "------------------Boundary crossing write (%p)!!! Ok working good!------------------",
                             static_cast<void*>(this));
        MediaLogSink::logf(m_logger, 100,
                           "Boundary crossing write: This means that probably skipping is finer grained than packet "
                           "length");
        // With 1000 storage frames, p = 900 and count = 160, the first 100 frames go to the end
        // and the other 60 to slot 0.
        const uint64_t head = m_storageFrames - p;
        storeFrames(p, src, head);
        storeFrames(0, src + head * m_frameBytes, count - head);
    }
    firstFrame = written;
    frames = count;
    // Published last and with release, so a reader that acquires this count also finds the bytes
    // of the frames it covers.
    m_writeCounter.store(written + count, std::memory_order_release);
    return 0;
}

bool RawAudioRBuf::read(void* out, uint64_t& readPosition, uint32_t durationUs)
{
    if (!m_readGateOpen.load(std::memory_order_acquire))
        return false;
    if (!out) {
        MediaLogSink::debugf(m_logger, "Ring [%p]: Output Device X provided a NULL output buffer!",
                             static_cast<void*>(this));
        MediaLogSink::logf(m_logger, 0, "Ring [%p]: Output Device X provided a NULL output buffer!",
                           static_cast<void*>(this));
        return false;
    }
    const uint64_t furthest = m_furthestRead.load(std::memory_order_acquire);
    // A position ahead of the furthest reader, or too far behind it, cannot be continued. It is
    // moved to the furthest reader's place and this call fails, so audio comes with the next call
    // at the earliest.
    if (readPosition > furthest || furthest - readPosition > lagLimitFrames()) {
        MediaLogSink::logf(m_logger, 10000, "Ring [%p]: Resetting device. New Read value is %llu",
                           static_cast<void*>(this), static_cast<unsigned long long>(furthest));
        readPosition = furthest;
        return false;
    }
    const uint64_t written = m_writeCounter.load(std::memory_order_acquire);
    const uint64_t skipped = m_skipOffset.load(std::memory_order_acquire);
    // Keeps the unsigned subtraction below from wrapping round to a huge amount of available
    // audio.
    if (written < skipped + readPosition)
        return false;
    const uint64_t availableUs = uint64_t(double((written - skipped - readPosition) * 1000000ull) / m_frequency);
    // No partial reads: with 160 frames left at 8000 Hz, 20000 us can be read, while 20001 us fail
    // and leave readPosition alone.
    if (durationUs > availableUs)
        return false;
    const uint64_t frames = framesFor(durationUs);
    const uint64_t s = (skipped + readPosition) % m_storageFrames;
    uint8_t* dst = static_cast<uint8_t*>(out);
    // A range ending exactly at the end of the storage takes the other branch, where the second
    // copy has length zero.
    if (s + frames < m_storageFrames) {
        loadFrames(s, dst, frames);
    } else {
        const uint64_t head = m_storageFrames - s;
        loadFrames(s, dst, head);
        loadFrames(0, dst + head * m_frameBytes, frames - head);
    }
    // A reader stalled long enough for the writer to come round again would
    // have copied a mix of old and new audio: such a read fails instead.
    if (m_writeReserve.load(std::memory_order_relaxed) > skipped + readPosition + m_storageFrames)
        return false;
    readPosition += frames;
    uint64_t seen = m_furthestRead.load(std::memory_order_relaxed);
    // Raises the shared maximum without ever lowering it: a failed exchange reloads seen, and the
    // loop ends once another reader has got as far.
    while (seen < readPosition
           && !m_furthestRead.compare_exchange_weak(seen, readPosition, std::memory_order_acq_rel,
                                                    std::memory_order_relaxed)) {
    }
    return true;
}

// Moves one reader only, unlike skip(), and leaves at least keepUs unread. At 8000 Hz with 800
// frames unread, a request for 100 ms that keeps 20 ms passes 800 - 160 = 640 frames and returns
// 80000.
uint32_t RawAudioRBuf::skipReader(uint64_t& readPosition, uint32_t durationUs, uint32_t keepUs)
{
    const uint64_t furthest = m_furthestRead.load(std::memory_order_acquire);
    // A reader the next read would resynchronise has nothing to pass.
    if (readPosition > furthest || furthest - readPosition > lagLimitFrames())
        return 0;
    const uint64_t written = m_writeCounter.load(std::memory_order_acquire);
    const uint64_t skipped = m_skipOffset.load(std::memory_order_acquire);
    const uint64_t unread = written > skipped + readPosition ? written - skipped - readPosition : 0;
    const uint64_t keep = framesFor(keepUs);
    if (unread <= keep)
        return 0;
    const uint64_t frames = std::min(framesFor(durationUs), unread - keep);
    readPosition += frames;
    uint64_t seen = m_furthestRead.load(std::memory_order_relaxed);
    while (seen < readPosition
           && !m_furthestRead.compare_exchange_weak(seen, readPosition, std::memory_order_acq_rel,
                                                    std::memory_order_relaxed)) {
    }
    return uint32_t(double(frames) * 1000000.0 / m_frequency);
}

// Drops audio for all readers at once by shifting the offset added to their positions. It is
// capped at what the furthest reader has left, and the result is in frames, not microseconds.
uint32_t RawAudioRBuf::skip(uint32_t durationUs)
{
    const uint64_t written = m_writeCounter.load(std::memory_order_relaxed);
    const uint64_t furthest = m_furthestRead.load(std::memory_order_acquire);
    const uint64_t skipped = m_skipOffset.load(std::memory_order_relaxed);
    const uint64_t buffered = written > furthest + skipped ? written - furthest - skipped : 0;
    uint64_t frames = framesFor(durationUs);
    if (frames > buffered)
        frames = buffered;
    m_skipOffset.store(skipped + frames, std::memory_order_release);
    return uint32_t(frames);
}

void RawAudioRBuf::reset()
{
    MediaLogSink::logf(m_logger, 100000, "Ring [%p]: reset()", static_cast<void*>(this));
    // Empties the ring by declaring everything written as read: with 8000 written, 7000 read and
    // 200 skipped, the furthest read becomes 8000. Clearing the offset first would briefly show
    // the 200 skipped frames as buffered again.
    m_furthestRead.store(m_writeCounter.load(std::memory_order_relaxed), std::memory_order_release);
    m_skipOffset.store(0, std::memory_order_release);
}
