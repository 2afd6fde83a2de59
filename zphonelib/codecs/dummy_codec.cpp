/*
 * Describes a raw PCM format through the codec interface without transforming any samples; any
 * packet time is accepted.
 */
#include "dummy_codec.h"

Dummy_Codec::Dummy_Codec(int rate, int width, int channels)
    : AudioCodec(true)
{
    m_name = QStringLiteral("DUMMY");
    m_payloadType = 160374;
    m_variant = 160374;
    m_sampleRate = rate;
    m_sampleWidth = width;
    m_channels = channels;
    m_description = QStringLiteral("Dummy Codec");
    m_sdpAttributes = QStringLiteral("WARNING THIS IS A DUMMY CODEC\r\n");
    m_acceptsAnyPacketTime = true;
}

int Dummy_Codec::encode(const int16_t*, uint8_t*, const CodecFrameParams* params)
{
    // Only the packet's byte count is reported; out is left untouched, so the caller must not
    // expect data there.
    return params ? int(params->pcmBytesPerPacket) : 0;
}

int Dummy_Codec::decode(int16_t*, int, const uint8_t*, int, const CodecFrameParams*)
{
    return 0;
}
