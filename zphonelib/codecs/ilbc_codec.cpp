/*
 * Fills in the descriptive and SDP fields for iLBC but codes no audio: encode warns and returns 0
 * bytes, decode warns and returns -50, the value the GSM and Speex decoders give for a bad stream.
 */
#include "ilbc_codec.h"

iLBC_Codec::iLBC_Codec()
    : AudioCodec(false)
{
    m_name = QStringLiteral("iLBC");
    m_payloadType = 97;
    m_variant = 97;
    m_sampleRate = 8000;
    m_sampleWidth = 2;
    m_channels = 1;
    m_description = QStringLiteral("iLBC - 15.2Kbps - 8KHz, 16bit mono");
    m_sdpAttributes = QStringLiteral("a=rtpmap:97 iLBC/8000\r\na=fmtp:97 mode=20\r\n");
    m_allowedPacketTimes[0] = 20000;
    m_allowedPacketTimes[1] = 30000;
}

int iLBC_Codec::encode(const int16_t*, uint8_t*, const CodecFrameParams*)
{
    warn("iLBC is not available: nothing encoded");
    return 0;
}

int iLBC_Codec::decode(int16_t*, int, const uint8_t*, int, const CodecFrameParams*)
{
    warn("iLBC is not available: nothing decoded");
    return -50;
}
