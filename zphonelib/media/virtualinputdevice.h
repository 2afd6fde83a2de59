#pragma once

#include "virtualdevice.h"

#include <QList>

#include <functional>

class RawAudioRBuf;

// A device that produces audio: it decodes each packet it reads, brings it
// into the internal format, and writes it into its ring for the output
// devices connected to it.
class VirtualInputDevice : public VirtualDevice
{
    Q_OBJECT

public:
    explicit VirtualInputDevice(const QString& name);
    ~VirtualInputDevice() override;

    RawAudioRBuf* ring() const { return m_ring; }
    // Whether the device's audio comes on its own clock, recorded while the
    // process does not run (a sound card), rather than when this device
    // makes it (a file): what piles up of it during a hold-up is stale.
    virtual bool isRealTimeSource() const { return false; }

    int setVadTimeThreshold(int ms);
    int setVadPowerThreshold(int sensitivity);
    double getVadThreshold() const { return m_vadThreshold; }
    uint32_t getVadHangTime() const { return m_vadHangTime; }
    bool isVadSilent() const { return m_vadSilent; }
    void enableAgc(bool enabled) { m_agcEnabled.store(enabled); }
    bool isAgcEnabled() const { return m_agcEnabled.load(); }

    void setMinBufferUsecs(unsigned us);
    void setCurrentMinBufferUsecs(unsigned us);
    void setMaxBufferUsecs(unsigned us);
    void setSkipQuantumUsecs(unsigned us);
    uint32_t getMinBufferUsecs() const { return MinBufferUsecs; }
    uint32_t getCurrentMinBufferUsecs() const { return m_currentMinBuffer; }
    uint32_t getMaxBufferUsecs() const { return m_maxBuffer; }
    uint32_t getSkipQuantumUsecs() const { return m_skipQuantum; }

    // The device with this id among the live input devices; null when none.
    static VirtualInputDevice* findById(int id);
    // Whether the device is still among the live input devices (the pointer
    // is compared, never followed).
    static bool isLive(const VirtualInputDevice* device);
    // Calls visit for every live input device, in creation order, with the
    // list's lock held: visit must not create or delete devices.
    static void forEachDevice(const std::function<void(VirtualInputDevice*)>& visit);
    // Takes every device out of the list and hands them to the caller.
    static QList<VirtualInputDevice*> takeAll();

public slots:
    virtual void read() = 0;

protected:
    void run() override;
    void lowPassDecoded() override;
    void lowPassAdapted() override;
    virtual void fillRing(bool delivered) = 0;
    virtual void freeBuffers();
    virtual void decode();
    virtual void adaptFormat();
    bool vadAllows();
    void applyAgc();
    // Steps of the packet pipeline after a packet was read into the raw
    // buffer (inputLength bytes). vadDropDelivers is what fillRing hears when
    // voice-activity detection drops the packet.
    void processInputPacket(uint32_t inputLength, bool vadDropDelivers);

    RawAudioRBuf* m_ring = nullptr;
    int32_t m_decodedLength = 0;
    uint32_t m_inputLength = 0;
    uint32_t m_packetDuration = 0;
    bool m_decodedOwned = false;
    bool m_adaptedOwned = false;
    bool m_preload = false;
    bool m_noSkip = true;
    bool m_vadSilent = false;
    uint64_t m_excessTime = 0;
    uint32_t m_accumulatedSilence = 0;
    uint32_t m_vadHangTime = 1000000;
    double m_vadThreshold = 5e15;
    std::atomic<bool> m_agcEnabled{false};
    uint32_t MinBufferUsecs = 0;
    uint32_t m_maxBuffer = 0;
    uint32_t m_skipQuantum = 0;
    uint32_t m_currentMinBuffer = 0;
    // Bytes the concrete device's decoded buffer holds; decode never writes
    // more.
    uint32_t m_decodedCapacity = 0;
};
