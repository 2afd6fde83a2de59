/*
 * Codes PCM to 4-bit G.726 and back, using A-law as the step between linear samples and the coder.
 * Encoding fills m_codes one code per sample and then packs them in pairs; decoding unpacks each
 * byte and runs both halves through m_decoder. The payload type chooses only the packing order, so
 * the two variants share everything else.
 */
#include "g726_codec.h"

#include "g711_codec.h"

G726_Codec::G726_Codec(int payloadType)
    : AudioCodec(true)
    , m_codes(kSamplesPerFrame)
{
    m_payloadType = payloadType;
    m_variant = payloadType;
    m_sampleRate = 8000;
    m_sampleWidth = 2;
    m_channels = 1;
    m_acceptsAnyPacketTime = true;
    if (payloadType == 94) {
        m_name = QStringLiteral("G726");
        m_description = QStringLiteral("G726 (RFC3551) - 8Khz 32bit mono");
        m_sdpAttributes = QStringLiteral("a=rtpmap:94 G726-32/8000\r\n");
    } else if (payloadType == 96) {
        m_name = QStringLiteral("AAL2_G726_32");
        m_description = QStringLiteral("G726 (AAL2) - 8Khz 32bit mono");
        m_sdpAttributes = QStringLiteral("a=rtpmap:96 AAL2-G726-32/8000\r\n");
    }
}

int G726_Codec::encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params)
{
    if (!pcm || !out)
        return 0;
    // One frame per call; a shorter packet is coded as far as it goes, so
    // nothing past the caller's samples is read.
    int samples = kSamplesPerFrame;
    // With no params or a packet size of zero, a full frame is read, so pcm must then hold
    // kSamplesPerFrame samples.
    if (params && params->pcmBytesPerPacket > 0 && int(params->pcmBytesPerPacket) / 2 < samples)
        samples = int(params->pcmBytesPerPacket) / 2;
    // Two codes fill one byte, so an odd last sample is dropped: 25 samples become 24, and 12
    // bytes.
    samples &= ~1;
    for (int i = 0; i < samples; ++i)
        m_codes[size_t(i)] = m_encoder.encode(G711_Codec::linearToAlaw(pcm[i]));
    // Codes 1 and 2 pack to 0x12 for payload type 96 and to 0x21 otherwise; decode must use the
    // same rule or samples swap in pairs.
    const bool highFirst = m_variant == 96;
    for (int k = 0; k < samples / 2; ++k) {
        const uint8_t first = m_codes[size_t(2 * k)];
        const uint8_t second = m_codes[size_t(2 * k + 1)];
        out[k] = highFirst ? uint8_t(first << 4 | second) : uint8_t(second << 4 | first);
    }
    return samples / 2;
}

int G726_Codec::decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
                       const CodecFrameParams*)
{
    if (!pcmOut || !in || inLen <= 0 || outCapacity <= 0)
        return 0;
    // Only what arrived is decoded: a short payload gives fewer samples.
    int bytes = inLen < kBytesPerFrame ? inLen : kBytesPerFrame;
    // Each coded byte grows to two 16-bit samples, or 4 PCM bytes, so 10 bytes of room allow 2
    // coded bytes.
    if (bytes * 2 > outCapacity / 2)
        bytes = outCapacity / 4;
    const bool highFirst = m_variant == 96;
    int n = 0;
    for (int k = 0; k < bytes; ++k) {
        const uint8_t hi = in[k] >> 4;
        const uint8_t lo = in[k] & 0x0F;
        pcmOut[n++] = G711_Codec::alawToLinear(m_decoder.decode(highFirst ? hi : lo));
        pcmOut[n++] = G711_Codec::alawToLinear(m_decoder.decode(highFirst ? lo : hi));
    }
    return n * 2;
}
