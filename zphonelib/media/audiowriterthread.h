#pragma once

#include "virtualoutputdevice.h"

#include <portaudio.h>

#include <atomic>
#include <vector>

// Sound-card playback: mixes its inputs and writes one packet to a blocking
// PortAudio output stream whenever the stream has room for it (in parts
// when the stream's buffer is smaller than a packet); the sound card's
// pace is the device's. Paused, it writes nothing and keeps the media
// clock's pace of one packet per packet time.
class AudioWriterThread : public VirtualOutputDevice
{
    Q_OBJECT

public:
    // Zero rate, bits or channels stand for the internal audio format.
    AudioWriterThread(const QString& name, int deviceIndex, int rate, int bits, int channels);
    ~AudioWriterThread() override;

    // Opens the PortAudio output stream: 0, -203 (32-bit samples) or -122.
    int initAudioDevice();
    int closeAudioStream();

    int getDeviceIndex() const { return m_deviceIndex; }
    int getSamplingRate() const { return m_samplingRate; }
    int getSampleWidth() const { return m_sampleWidth; }
    int getChannels() const { return m_channels; }
    bool isStreamOpen() const { return m_streamOpen.load(); }
    // Whether PortAudio listed the device index when the device was made.
    bool isDeviceFound() const { return m_deviceFound; }

protected:
    void run() override;
    void processPacket() override;
    int openDevice() override;
    int closeDevice() override;
    void consume() override;
    void encode() override;
    bool isTimeToOutput() override;
    uint32_t msUntilNextStep() const override;

private:
    // Frames of one packet at the stream's rate.
    unsigned long framesPerPacket() const;
    size_t frameBytes() const;
    // Frames of room the next write waits for.
    long roomWanted() const;
    // Writes what fits of the packet left over from the last cycles.
    void writePending(long room);

    // Device thread: the largest room the stream has shown since it
    // started (its buffer), the room its last write left, and the
    // unwritten rest of the last packet.
    long m_largestRoom = 0;
    long m_roomAfterWrite = -1;
    std::vector<uint8_t> m_pending;
    size_t m_pendingOffset = 0;
    long m_pendingFrames = 0;

    std::atomic<bool> m_streamOpen{false};
    int32_t m_sampleWidth = 0;
    int32_t m_channels = 0;
    int32_t m_samplingRate = 0;
    int32_t m_deviceIndex;
    PaStream* m_stream = nullptr;
    bool m_deviceFound = false;
};
