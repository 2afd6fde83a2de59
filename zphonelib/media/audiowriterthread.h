#pragma once

#include "virtualoutputdevice.h"

#include <portaudio.h>

#include <atomic>

// Sound-card playback: mixes its inputs and writes one packet per cycle to a
// blocking PortAudio output stream, whose write paces the device.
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

private:
    std::atomic<bool> m_streamOpen{false};
    int32_t m_sampleWidth = 0;
    int32_t m_channels = 0;
    int32_t m_samplingRate = 0;
    int32_t m_deviceIndex;
    PaStream* m_stream = nullptr;
    bool m_deviceFound = false;
};
