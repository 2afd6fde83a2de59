#pragma once

#include "inputslot.h"
#include "virtualdevice.h"

#include <QList>

#include <array>
#include <functional>

class VirtualInputDevice;

// A device that consumes audio: once per packet time it reads one packet
// from each connected input device's ring, mixes them, converts the mix to
// its codec's format and hands it on.
class VirtualOutputDevice : public VirtualDevice
{
    Q_OBJECT

public:
    static const int MaxInputs = 5;

    explicit VirtualOutputDevice(const QString& name);
    ~VirtualOutputDevice() override;

    int setCodec(QSharedPointer<AudioCodec> codec, const CodecParams* params, unsigned usecsPerPkt) override;

    // Engine thread: fills an empty slot, or marks a slot for removal; the
    // device's own thread applies the change once CDOPPending is set.
    int registerVid(VirtualInputDevice* vid);
    int unregisterVid(VirtualInputDevice* vid);
    // Only while the stream is closed (no thread reads the slots then):
    // frees the slots marked for removal at once, which the device's own
    // thread would otherwise do only in its next running cycle.
    void dropInputsMarkedForRemoval();

    bool isSilent() const { return m_silence.load(); }
    bool isCodecBound() const { return m_codecBound; }

    // The input in a mixing slot (0 .. MaxInputs - 1); null when the slot is
    // free or its input is on its way out.
    VirtualInputDevice* connectedInput(int slot) const;

    // A switch for trying out features on this device; the thread clears it
    // whenever it starts.
    void enableExpFeature(bool enabled) { m_expFeature.store(enabled); }
    bool isExpFeatureEnabled() const { return m_expFeature.load(); }

    // The device with this id among the live output devices; null when none.
    static VirtualOutputDevice* findById(int id);
    // Calls visit for every live output device, in creation order, with the
    // list's lock held: visit must not create or delete devices.
    static void forEachDevice(const std::function<void(VirtualOutputDevice*)>& visit);
    // Takes every device out of the list and hands them to the caller.
    static QList<VirtualOutputDevice*> takeAll();

protected:
    void run() override;
    int openDevice() override;
    void lowPassDecoded() override;
    void lowPassAdapted() override;
    virtual void consume() = 0;
    virtual void encode() = 0;
    virtual void processOutput();
    virtual bool isTimeToOutput();
    // The device was held up for missedPackets packet times (a stall of the
    // machine) and passes over their packets: the next one is due at the
    // schedule's next packet time. Nothing by default.
    virtual void heldUp(uint32_t missedPackets);
    // Moves the reading of every connected real-time input (a sound card)
    // past up to durationUs of the audio it has not read, leaving a packet
    // of it. Other inputs make their audio on the media clock, held up too:
    // nothing of theirs piled up.
    void skipInputs(uint32_t durationUs);
    // Sleeps until the next packet is due.
    uint32_t msUntilNextStep() const override;

    // Device thread: makes the slots marked by registerVid and unregisterVid
    // take effect and clears CDOPPending.
    void applyPendingChanges();
    int gatherInputs();
    void mixInputs(int count);
    void convertToCodecFormat();
    void releasePacketBuffers();
    void releaseBuffers();

    std::array<std::atomic<InputSlot*>, MaxInputs> vectInDevices;
    uint64_t m_lastOutputTime = 0;
    uint32_t m_outputPeriod = 20000;
    std::atomic<bool> m_silence{false};
    std::atomic<bool> m_expFeature{false};
    bool m_convertedOwned = false;
    bool m_encodedOwned = false;
    bool m_codecBound = false;
    uint32_t m_gatherBufferBytes = 0;
};
