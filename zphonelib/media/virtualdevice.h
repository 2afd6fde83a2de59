#pragma once

#include "audioformatconverter.h"
#include "devicelogsink.h"

#include "codecs/audiocodec.h"
#include "codecs/codecframeparams.h"
#include "codecs/codecparams.h"

#include <QMutex>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

class InternalLogger;

// Base of every media endpoint: a thread doing one step of packet work at
// the ticks of the media clock it has work at, with a bound codec, packet
// sizes, volume, peak levels and a low-pass filter.
class VirtualDevice : public QThread
{
    Q_OBJECT

public:
    explicit VirtualDevice(const QString& name);
    ~VirtualDevice() override;

    int getId() const { return m_id; }
    QString getName() const { return m_name; }

    void setDebugLevel(int level);
    int setVolumeLevel(int volume);
    int getVolumeLevel() const { return m_volume.load(); }
    int getPeakLevel(int channel) const;
    void setPaused(bool paused);
    bool isPaused() const { return m_paused.load(); }
    void enableVad(bool enabled);
    bool isVadEnabled() const { return m_vadEnabled.load(); }

    // Starts the device's thread, as QThread::start() does (and, like it,
    // does nothing while the thread runs). A stop asked before, of a thread
    // that was not running, was for no thread and is forgotten; one asked
    // from here on ends this thread, also when the system runs it only
    // after the stop was asked.
    void start(QThread::Priority priority = QThread::InheritPriority);

    virtual int startStream();
    virtual int stopStream();
    virtual int setCodec(QSharedPointer<AudioCodec> codec, const CodecParams* params, unsigned usecsPerPkt);

    QSharedPointer<AudioCodec> getCodec() const { return m_codec; }
    uint32_t getPacketTime() const { return m_packetTime; }
    uint32_t getEncodedBytesPerPacket() const { return m_encodedBytesPerPacket; }
    uint32_t getCodecBytesPerPacket() const { return m_codecBytesPerPacket; }
    uint32_t getInternalBytesPerPacket() const { return m_internalBytesPerPacket; }
    uint32_t getInternalSamplesPerPacket() const { return m_internalSamplesPerPacket; }
    int getStreamStartCounter() const { return m_StreamStartCounter.load(); }
    bool isDeviceRunning() const { return m_DeviceIsRunning.load(); }
    // The stream is open and no stop has been asked for.
    bool isStreamRunning() const { return m_DeviceHasStreamOpen.load() && !m_StopStreamRequested.load(); }
    // Ends an idle thread (one whose stream was never started) and waits
    // for it.
    void stopIdleThread();
    // Stops every start of its stream and then its thread, and waits for
    // it; a device whose thread does not run is left alone.
    void stopThreadWithStreams();
    // Asks the thread to end without waiting for it: a thread started that
    // has yet to run ends as soon as it runs.
    void askThreadToStop();
    // Ends the device's current wait for its next step at once (from any
    // thread): its input arrived.
    void wakeForStep();

    // Set by the engine after it changed this output device's input slots;
    // cleared by the device's thread once it has applied the change.
    std::atomic<bool> CDOPPending{false};

protected:
    void run() override;
    virtual void processPacket() = 0;
    virtual int openDevice() = 0;
    virtual int closeDevice() = 0;
    virtual void applyVolume(unsigned durationUs, int volume);
    virtual void lowPassDecoded() = 0;
    virtual void lowPassAdapted() = 0;

    void measurePeaks(unsigned durationUs);
    // Filters count mono 16-bit samples in place.
    void lowPass(uint8_t* data, uint32_t count, int channels, int width);
    // Blocks until the tick of the media clock at which the device has work
    // again (see msUntilNextStep), or its stream was started or stopped;
    // false once the device no longer runs.
    bool waitForStep();
    // Media time from the last tick until the device's next step, at least
    // one tick. A device without an open stream only waits for it to open.
    virtual uint32_t msUntilNextStep() const;
    static constexpr uint32_t kIdleWaitMs = 100;
    // Milliseconds that frames last at rate, rounded up, at least 1: how
    // long a sound card takes to play or record them.
    static uint32_t msForFrames(unsigned long frames, int rate);
    // Ends the thread and waits for it: concrete devices call it first in
    // their destructors, so no packet work runs on a half-destroyed object.
    void stopThread();

    static int32_t readSample(const uint8_t* p, int width);
    static void writeSample(uint8_t* p, int width, int32_t value);
    static int32_t fullScale(int width);

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_DeviceIsRunning{false};
    std::atomic<bool> m_DeviceHasStreamOpen{false};
    std::atomic<bool> m_StopStreamRequested{false};
    // Set with every stop of the thread (m_DeviceIsRunning cleared from
    // outside it), cleared by start(): run() sets m_DeviceIsRunning when its
    // thread begins to run, which may be after the stop.
    std::atomic<bool> m_ThreadStopRequested{false};
    std::atomic<bool> m_vadEnabled{false};
    int32_t m_id;
    std::atomic<int32_t> m_StreamStartCounter{0};
    uint32_t m_encodedBytesPerPacket = 0;
    uint32_t m_rawSamplesPerPacket = 0;
    uint32_t m_codecBytesPerPacket = 0;
    uint32_t m_codecSamplesPerPacket = 0;
    uint32_t m_internalBytesPerPacket = 0;
    uint32_t m_internalSamplesPerPacket = 0;

    uint8_t* m_mixBuffer = nullptr;
    uint8_t* m_encodedBuffer = nullptr;
    uint8_t* m_convertedBuffer = nullptr;
    uint8_t* m_gatherBuffers[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t* m_accumulator = nullptr;

    uint8_t* m_currentPacket = nullptr;
    uint8_t* m_rawBuffer = nullptr;
    uint8_t* m_decodedBuffer = nullptr;

    std::atomic<int32_t> m_volume{63};
    uint32_t m_packetTime = 20000;
    QSharedPointer<AudioCodec> m_codec;
    CodecFrameParams* m_codecCallParams = nullptr;
    QString m_name;
    std::atomic<int32_t> m_peakLevels[32];
    AudioFormatConverter* m_converter;
    InternalLogger* m_logger;
    DeviceLogSink m_logSink;
    QMutex m_tickMutex;
    // Held by the device's thread while it works a packet step and works
    // out its next one, and by a change of a running device's codec (a call
    // line's media changes in mid-call): no step sees half of a change.
    QMutex m_stepMutex;
    // Counted up by wakeForStep(); the count seen before the last step, so
    // an arrival during that step ends the following wait at once.
    std::atomic<uint64_t> m_stepKicks{0};
    uint64_t m_seenKicks = 0;
    double m_filterCoefficients[17] = {};
    double m_filterDelay[17] = {};

protected slots:
    void checkFinishedState();

private:
    static int32_t nextId();
};
