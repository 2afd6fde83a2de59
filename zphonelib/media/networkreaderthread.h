#pragma once

#include "telephoneeventreceiver.h"
#include "virtualinputdevice.h"

#include <atomic>
#include <cstdint>
#include <deque>

class RTPSession;
class RTPPacket;
class RawAudioRtpRBuf;

// The receive side of a call line: takes the peer's RTP packets from the
// line's session, reports RFC 2833 telephone events, keeps the call
// statistics, decodes the audio and feeds it through an adaptive jitter
// buffer into its ring.
class NetworkReaderThread : public VirtualInputDevice
{
    Q_OBJECT

public:
    static constexpr uint32_t DecodeBufferBytes = 4096;

    explicit NetworkReaderThread(const QString& name);
    ~NetworkReaderThread() override;

    // The session must outlive this device, or be replaced first.
    void setRtpSession(RTPSession* session);
    void setLineId(int id);
    void setDtmfPayloadType(int pt);
    int getDtmfPayloadType() const { return m_dtmfPayloadType.load(); }

    using VirtualDevice::setCodec;
    int setCodec(QSharedPointer<AudioCodec> codec, CodecParams params);

    float getCallPacketLoss() const { return m_packetLoss.load(); }
    float getCallJitBuffPktLossPercent() const { return m_jitBuffLoss.load(); }
    int64_t getCallJitterUsecs() const { return m_jitterUsecs.load(); }
    int64_t getCallCurrentRTTUsecs();
    // The jitter buffer's current target, in seconds.
    double getDejitterTarget() const { return m_dejitterTarget.load(); }

signals:
    void sigDtmfStarted(int event);
    void sigDtmfStopped(int event, int duration);

public slots:
    void read() override;

protected:
    void run() override;
    void processPacket() override;
    int openDevice() override;
    int closeDevice() override;
    void decode() override;
    void fillRing(bool delivered) override;
    // Takes queued packets one per tick; once none is left, sleeps until
    // the session reports an arrival, or a packet time at most (so the
    // jitter buffer still sees a stream that stopped).
    uint32_t msUntilNextStep() const override;

private:
    void resetCallState();
    void updateDejitterTarget(double arrival);
    // False when the cycle ends with the header (the packet is then gone).
    bool processHeader();
    void handleTelephoneEvent();
    void dropPacket();
    // The most PCM bytes the bound codec makes of a payload of that length.
    uint64_t decodedBytesFor(uint32_t payloadBytes) const;

    std::atomic<RTPSession*> m_session{nullptr};
    RawAudioRtpRBuf* m_rtpRing;
    uint8_t* m_decodeBuffer = nullptr;
    int32_t m_lineId = -1;
    int32_t m_expectedPayloadType = -1;
    std::atomic<int32_t> m_dtmfPayloadType{101};

    // The packet of this cycle.
    RTPPacket* m_packet = nullptr;
    bool m_tookPacket = false;
    bool m_morePending = false;
    uint32_t m_packetExtSeq = 0;
    int64_t m_sourceRttUsecs = 0;
    uint32_t m_sourceJitter = 0;
    uint8_t m_payloadType = 0;
    uint16_t m_sequence = 0;
    uint16_t m_lastSequence = 0;
    uint32_t m_timestamp = 0;
    uint32_t m_ssrc = 0;

    // Statistics: written by the device thread, read by the engine thread.
    bool m_firstPacket = true;
    uint32_t m_baseSequence = 0;
    uint32_t m_packetsReceived = 0;
    std::atomic<float> m_packetLoss{0};
    std::atomic<float> m_jitBuffLoss{0};
    std::atomic<int64_t> m_rttUsecs{0};
    std::atomic<int64_t> m_jitterUsecs{0};

    TelephoneEventReceiver m_events;

    // Dynamic dejitter: the target is the largest gap between arrivals of
    // the last few seconds, each gap kept with its arrival time; a gap
    // followed by a larger one can no longer be the largest and goes.
    struct Gap
    {
        double arrival;
        double seconds;
    };
    bool m_dynamicDejitter = false;
    double m_previousArrival = 0;
    std::deque<Gap> m_recentGaps;
    std::atomic<double> m_dejitterTarget{0.04};
};
