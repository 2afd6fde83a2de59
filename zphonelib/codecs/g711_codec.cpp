/*
 * Converts between 16-bit linear samples and 8-bit G.711 codes, one byte per sample. The payload
 * type given to the constructor is kept as m_variant, which later selects A-law or mu-law in
 * encode and decode. The sample arithmetic sits in G711Law, and no state is carried from one
 * packet to the next, so packets can be coded in any order.
 */
#include "g711_codec.h"

#include "g711law.h"
#include "logging/enginetraces.h"

#include <QDebug>

G711_Codec::G711_Codec(int payloadType)
    : AudioCodec(true)
{
    m_payloadType = payloadType;
    m_variant = payloadType;
    m_sampleRate = 8000;
    m_sampleWidth = 2;
    m_channels = 1;
    m_acceptsAnyPacketTime = true;
    if (payloadType == 8) {
        m_name = QStringLiteral("PCMA");
        m_description = QStringLiteral("G711a - 8Khz 8bit mono");
        m_sdpAttributes = QStringLiteral("a=rtpmap:8 PCMA/8000\r\n");
    } else {
        m_name = QStringLiteral("PCMU");
        m_description = QStringLiteral("G711u - 8Khz 8bit mono");
        m_sdpAttributes = QStringLiteral("a=rtpmap:0 PCMU/8000\r\n");
    }
}

uint8_t G711_Codec::linearToAlaw(int16_t sample)
{
    return G711Law::linearToAlaw(sample);
}

uint8_t G711_Codec::linearToUlaw(int16_t sample)
{
    return G711Law::linearToUlaw(sample);
}

int16_t G711_Codec::alawToLinear(uint8_t code)
{
    return G711Law::alawToLinear(code);
}

int16_t G711_Codec::ulawToLinear(uint8_t code)
{
    return G711Law::ulawToLinear(code);
}

int G711_Codec::encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params)
{
    if (!params || !pcm || !out)
        return 0;
    // The packet size is in bytes and the loop runs over samples: 320 PCM bytes give 160 samples
    // and so 160 coded bytes. The caller must provide that much room in out, as its size is not
    // passed in.
    const int count = int(params->pcmBytesPerPacket) / m_sampleWidth;
    if (m_variant == 8) {
        for (int i = 0; i < count; ++i)
            out[i] = linearToAlaw(pcm[i]);
    } else {
        for (int i = 0; i < count; ++i)
            out[i] = linearToUlaw(pcm[i]);
    }
    return count;
}

int G711_Codec::decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
                       const CodecFrameParams*)
{
    if (!pcmOut || !in || inLen <= 0 || outCapacity <= 0)
        return 0;
    // A payload longer than the caller's buffer is cut, never written past it.
    int count = inLen;
    // The capacity is in bytes while count is in samples, so with 100 bytes of room at most 50
    // codes are expanded.
    if (count > outCapacity / m_sampleWidth)
        count = outCapacity / m_sampleWidth;
    if (m_variant == 0) {
        for (int i = 0; i < count; ++i)
            pcmOut[i] = ulawToLinear(in[i]);
    } else if (m_variant == 8) {
        for (int i = 0; i < count; ++i)
            pcmOut[i] = alawToLinear(in[i]);
    } else {
        const QByteArray text =
            QStringLiteral("This SHOULD NOT happen: assigning a different codec to G711 (%1)").arg(m_variant).toUtf8();
        qCDebug(EngineTraces::codecs, "%s", text.constData());
        warn(text.constData());
    }
    // The result is in PCM bytes, twice the number of codes: 160 codes return 320.
    return m_sampleWidth * count;
}
