#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

class MediaLogSink;

// Ring of raw audio frames written by one input device and read by any
// number of output devices, each with a read position of its own. It never
// blocks: counters are atomics, so the writer and the readers may run in
// different threads without a lock.
class RawAudioRBuf
{
public:
    RawAudioRBuf(double frequency, uint32_t sampleWidth, uint32_t channels, uint32_t lengthMs,
                 MediaLogSink* logger = nullptr);
    virtual ~RawAudioRBuf();

    RawAudioRBuf(const RawAudioRBuf&) = delete;
    RawAudioRBuf& operator=(const RawAudioRBuf&) = delete;

    void setLogger(MediaLogSink* logger) { m_logger = logger; }

    // Writer side (the input device's thread only).
    int append(const void* data, uint32_t durationUs);
    uint32_t skip(uint32_t durationUs);
    void reset();
    void closeReadGate();
    void openReadGate();

    // Reader side: true when durationUs of audio were copied to out.
    virtual bool read(void* out, uint64_t& readPosition, uint32_t durationUs);
    // Reader side: moves the reader past up to durationUs of its unread
    // audio, leaving at least keepUs of it unread; the duration passed.
    uint32_t skipReader(uint64_t& readPosition, uint32_t durationUs, uint32_t keepUs);

    uint64_t getBufferedUs() const;
    uint64_t getSkipOffset() const;
    bool isReadGateOpen() const;
    double getFrequency() const { return m_frequency; }
    uint32_t getLengthUs() const { return m_lengthUs; }
    // Frames that fit in the ring's length.
    uint32_t getSlots() const { return m_slots; }
    uint64_t getWriteCounter() const;
    uint64_t getFurthestRead() const;

protected:
    uint64_t framesFor(uint32_t durationUs) const;
    // Appends like append(); firstFrame receives the absolute index of the
    // first frame written and frames the number written.
    int appendFrames(const void* data, uint32_t durationUs, uint64_t& firstFrame, uint64_t& frames);
    // Frames of storage: the ring's length plus room for readers lagging
    // behind the furthest one, so an append never overwrites audio that a
    // reader still allowed to read has not read yet.
    uint64_t storageFrames() const { return m_storageFrames; }

private:
    uint64_t lagLimitFrames() const;
    void storeFrames(uint64_t slot, const uint8_t* src, uint64_t frames);
    void loadFrames(uint64_t slot, uint8_t* dst, uint64_t frames) const;

    double m_frequency;
    uint32_t m_sampleWidth;
    uint32_t m_channels;
    uint32_t m_lengthUs;
    uint32_t m_slots;
    uint32_t m_frameBytes;
    uint64_t m_storageFrames;
    // Bytes are atomics so a reader copying while the writer reuses
    // storage is a detected overlap (see read()), not a data race.
    std::unique_ptr<std::atomic<uint8_t>[]> m_data;

    std::atomic<uint64_t> m_writeCounter{0};
    // End of the frames the writer is writing or has written; moves ahead of
    // the write counter for the time of a copy into storage.
    std::atomic<uint64_t> m_writeReserve{0};
    std::atomic<uint64_t> m_furthestRead{0};
    std::atomic<uint64_t> m_skipOffset{0};
    std::atomic<bool> m_readGateOpen{true};

    MediaLogSink* m_logger = nullptr;

    static const uint32_t kReaderLagLimitMs = 50;
};
