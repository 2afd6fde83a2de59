#pragma once

#include "virtualoutputdevice.h"

#include <QMutex>
#include <QStringList>

#include <atomic>
#include <cstdint>

class RTPSession;

// The send side of a call line: encodes the mix of its inputs with the
// negotiated codec and sends it as RTP through the line's session; sends
// queued DTMF digits as RFC 2833 telephone events in place of the audio, and
// nothing while voice-activity detection hears silence.
class NetworkWriterThread : public VirtualOutputDevice
{
    Q_OBJECT

public:
    explicit NetworkWriterThread(const QString& name);
    ~NetworkWriterThread() override;

    void setRtpSession(RTPSession* session) { m_session.store(session); }
    void setLineId(int id);
    void setDtmfPayloadType(int pt);
    int getDtmfPayloadType() const { return m_dtmfPayloadType.load(); }
    void setPayloadType(uint8_t pt) { m_payloadType.store(pt); }
    uint8_t getPayloadType() const { return m_payloadType.load(); }

    // The peer's RTP address, given by the negotiation and read by the line.
    void setRemoteAddress(const QString& address);
    QString getRemoteAddress() const;
    void setRemotePort(uint32_t port) { m_remotePort.store(port); }
    uint32_t getRemotePort() const { return m_remotePort.load(); }

    void sendDtmf(char digit);

    using VirtualOutputDevice::setCodec;
    int setCodec(QSharedPointer<AudioCodec> codec, CodecParams params);
    uint32_t getSamplesPerPacket() const;

protected:
    void run() override;
    void processPacket() override;
    int openDevice() override;
    int closeDevice() override;
    void encode() override;
    void consume() override;
    // A sender held up does not send the audio of the hold-up late: it
    // passes over it and its timestamps jump by the time it lost.
    void heldUp(uint32_t missedPackets) override;

private:
    void sendTelephoneEvent(RTPSession* session);

    std::atomic<RTPSession*> m_session{nullptr};
    int32_t m_lineId = -1;
    std::atomic<uint8_t> m_payloadType{0};
    std::atomic<int32_t> m_dtmfPayloadType{101};
    std::atomic<uint32_t> m_remotePort{0};
    mutable QMutex m_addressMutex;
    QString m_remoteAddress;

    QMutex m_dtmfMutex;
    QStringList m_dtmfQueue;
    int32_t m_eventDuration = 0;
    uint32_t m_eventPacket = 0;
    int32_t m_encodedLength = 0;
    // Timestamp units lost to hold-ups, added before the next packet that
    // does not belong to a telephone event under way.
    uint32_t m_heldUpSamples = 0;
};
