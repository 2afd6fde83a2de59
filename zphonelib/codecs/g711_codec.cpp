#include "g711_codec.h"

#include <QDebug>

namespace {
const int kAlawSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
const int kUlawSegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

int segmentOf(int value, const int (&ends)[8])
{
    for (int k = 0; k < 8; ++k) {
        if (value <= ends[k])
            return k;
    }
    return 8;
}
} // namespace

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
    int value = sample >> 3;
    int mask = 0xD5;
    if (value < 0) {
        value = -value - 1;
        mask = 0x55;
    }
    const int seg = segmentOf(value, kAlawSegmentEnds);
    if (seg >= 8)
        return uint8_t(0x7F ^ mask);
    const int mantissa = (seg < 2 ? value >> 1 : value >> seg) & 0xF;
    return uint8_t((seg * 16 + mantissa) ^ mask);
}

uint8_t G711_Codec::linearToUlaw(int16_t sample)
{
    int value = sample >> 2;
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > 8159)
        value = 8159;
    value += 33;
    const int seg = segmentOf(value, kUlawSegmentEnds);
    if (seg >= 8)
        return uint8_t(0x7F ^ mask);
    return uint8_t((seg * 16 + ((value >> (seg + 1)) & 0xF)) ^ mask);
}

int16_t G711_Codec::alawToLinear(uint8_t code)
{
    const int a = code ^ 0x55;
    int t = (a & 0xF) * 16;
    const int seg = (a >> 4) & 7;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

int16_t G711_Codec::ulawToLinear(uint8_t code)
{
    const int u = uint8_t(~code);
    const int t = ((u & 0xF) * 8 + 0x84) << ((u >> 4) & 7);
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

int G711_Codec::encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params)
{
    if (!params || !pcm || !out)
        return 0;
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
        qDebug("%s", text.constData());
        warn(text.constData());
    }
    return m_sampleWidth * count;
}
