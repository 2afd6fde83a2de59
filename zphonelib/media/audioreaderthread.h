#pragma once

#include "virtualinputdevice.h"

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>

// Sound-card capture: reads a packet from a blocking PortAudio input stream
// whenever the stream holds one and feeds its ring, which it keeps from 20 ms
// of audio on so that the devices reading it do not starve; a level that
// stays above 200 ms is drained so that they do not fall behind.
class AudioReaderThread : public VirtualInputDevice
{
    Q_OBJECT

public:
    // Zero rate, bits or channels stand for the internal audio format.
    AudioReaderThread(const QString& name, int deviceIndex, int rate, int bits, int channels);
    ~AudioReaderThread() override;

    // Opens the PortAudio input stream: 0, -202 (more channels than the
    // device has), -203 (32-bit samples) or -122.
    int initAudioDevice();
    int closeAudioStream();

    int getDeviceIndex() const { return m_deviceIndex; }
    int getSamplingRate() const { return m_samplingRate; }
    int getSampleWidth() const { return m_sampleWidth; }
    int getChannels() const { return m_channels; }
    bool isStreamOpen() const { return m_streamOpen.load(); }
    // Whether PortAudio listed the device index when the device was made.
    bool isDeviceFound() const { return m_deviceFound; }
    bool isRealTimeSource() const override { return true; }

public slots:
    void read() override;

protected:
    void run() override;
    void processPacket() override;
    int openDevice() override;
    int closeDevice() override;
    void fillRing(bool delivered) override;
    uint32_t msUntilNextStep() const override;
    // Frames of one packet at the stream's rate.
    unsigned long framesPerPacket() const;
    // Preload 20 ms, drain a level that stays above 200 ms by one sample at
    // a time.
    void setDejitterDefaults();
    // Told at every step, before the packet is read: how long since the
    // step before (gapUs; 0 for the first one) and how much audio the
    // stream holds (heldUs). A step a whole packet time or more late means
    // this thread was kept off the processor: the audio that piled up
    // meanwhile is dropped as it reaches the ring, so that the delay does
    // not grow by each such stall, however short. A source seen handing over more than a stall can
    // explain delivers in blocks and keeps all its audio.
    void noteStep(uint64_t gapUs, uint64_t heldUs);

private:
    void restartExcessWindow();

    std::atomic<bool> m_streamOpen{false};
    PaStream* m_stream = nullptr;
    int32_t m_deviceIndex;
    int32_t m_samplingRate = 0;
    int32_t m_sampleWidth = 0;
    int32_t m_channels = 0;
    bool m_deviceFound = false;
    // The lowest level of the ring after a delivered packet, over the audio
    // delivered since the window started.
    uint64_t m_lowestBufferedUs = UINT64_MAX;
    uint64_t m_excessWindowUs = 0;
    // Audio still to drop after a stall, and the level the ring keeps
    // while it goes.
    uint64_t m_stallDropUs = 0;
    uint64_t m_stallKeepUs = 0;
    // Since the last stall: the audio it piled up (its length, or what the
    // stream held then if more), what the stream showed of it then, the
    // audio read since, and the time gone since.
    uint64_t m_stallPileUs = 0;
    uint64_t m_stallShownUs = 0;
    uint64_t m_stallReadUs = 0;
    uint64_t m_stallSinceUs = 0;
    bool m_blockSource = false;
    std::chrono::steady_clock::time_point m_lastStep{};
};
