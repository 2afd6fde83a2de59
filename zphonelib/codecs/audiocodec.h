#pragma once

#include "codecframeparams.h"

#include <QObject>
#include <QString>
#include <cstdint>

class InternalLogger;

// Base of every codec of the engine. The PCM side is always interleaved
// linear samples; the coded side is whatever the codec produces.
class AudioCodec : public QObject
{
public:
    explicit AudioCodec(bool enabled);
    ~AudioCodec() override;

    // Encodes exactly one packet of PCM (params->pcmBytesPerPacket bytes);
    // returns the bytes written to out.
    virtual int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) = 0;
    // Decodes inLen bytes into pcmOut, never writing more than outCapacity
    // bytes; returns the PCM bytes written, 0 when nothing was decoded, -50
    // when the data cannot be decoded.
    virtual int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
                       const CodecFrameParams* params) = 0;
    virtual void decoder_stop() = 0;
    virtual void encoder_stop() = 0;

    QString getName() const;
    QString getSdpAttributes() const { return m_sdpAttributes; }
    QString getDescription() const { return m_description; }
    int getSampleRate() const { return m_sampleRate; }
    int getChannels() const { return m_channels; }
    int getSampleWidth() const { return m_sampleWidth; }
    int getPayloadType() const { return m_payloadType; }
    int getVariant() const { return m_variant; }
    int getSamplesPerFrame() const { return m_samplesPerFrame; }
    int getPacketSizeOverride() const { return m_packetSizeOverride; }
    int getFirstAllowedPacketTime() const { return m_allowedPacketTimes[0]; }
    bool isLittleEndian() const { return m_littleEndian; }
    bool isSigned() const { return m_signed; }
    void setSigned(bool isSigned) { m_signed = isSigned; }
    bool isEnabled() const { return m_enabled; }
    // A codec whose coder is missing from the build stays disabled.
    virtual bool canBeEnabled() const { return true; }
    void setEnabled(bool enabled) { m_enabled = enabled && canBeEnabled(); }
    bool acceptsAnyPacketTime() const { return m_acceptsAnyPacketTime; }

    bool isCompatiblePacketTime(int usecsPerPkt) const;
    int usecsForBytes(int bytes) const;

    InternalLogger* logger() const { return m_logger; }

protected:
    // A warning in the codec log, under the codec's name.
    void warn(const char* text) const;

    int32_t m_channels = 1;
    int32_t m_sampleRate = 8000;
    int32_t m_samplesPerFrame = 0;
    int32_t m_payloadType = 0;
    int32_t m_sampleWidth = 2;
    int32_t m_allowedPacketTimes[4] = {20000, 0, 0, 0};
    int32_t m_packetSizeOverride = 0;
    bool m_littleEndian = true;
    bool m_signed = true;
    int32_t m_variant = 0;
    QString m_description;
    QString m_sdpAttributes;
    QString m_name;
    bool m_enabled;
    bool m_acceptsAnyPacketTime = false;
    InternalLogger* m_logger;
};
