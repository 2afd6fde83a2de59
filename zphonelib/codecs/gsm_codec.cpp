/*
 * Codes one 160-sample GSM frame to 33 bytes and back through two separate libgsm states. The
 * constructor creates both states, encode and decode return 0 once their state is gone, and the
 * stop methods free them for good, since no method here creates them again. m_framesPerPacket is
 * set by encode from its params and is also checked by decode.
 */
#include "gsm_codec.h"

#include <cstring>

extern "C" {
#include <gsm.h>
}

Gsm_Codec::Gsm_Codec()
    : AudioCodec(true)
{
    m_name = QStringLiteral("GSM");
    m_payloadType = 3;
    m_variant = 3;
    m_sampleRate = 8000;
    m_sampleWidth = 2;
    m_channels = 1;
    m_description = QStringLiteral("GSM - 8Khz 16bit mono");
    m_sdpAttributes = QStringLiteral("a=rtpmap:3 GSM/8000\r\n");
    m_allowedPacketTimes[0] = 20000;

    m_encoder = gsm_create();
    m_encoderReady = m_encoder != nullptr;
    if (!m_encoderReady)
        warn("GSM Encoder Init Error");
    m_decoder = gsm_create();
    m_decoderReady = m_decoder != nullptr;
    if (!m_decoderReady)
        warn("GSM Decoder Init Error");
}

Gsm_Codec::~Gsm_Codec()
{
    encoder_stop();
    decoder_stop();
}

int Gsm_Codec::encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params)
{
    if (params)
        m_framesPerPacket = params->framesPerPacket;
    if (!m_encoderReady || !pcm || !out || m_framesPerPacket < 1)
        return 0;
    // A packet shorter than a frame is completed with silence rather than
    // read past its end.
    gsm_signal frame[kSamplesPerFrame] = {0};
    // 100 bytes per packet give 50 samples and 110 zeros; with a size of 0 or null params, pcm
    // must hold a full frame.
    int samples = kSamplesPerFrame;
    if (params && params->pcmBytesPerPacket > 0 && int(params->pcmBytesPerPacket) / 2 < samples)
        samples = int(params->pcmBytesPerPacket) / 2;
    std::memcpy(frame, pcm, size_t(samples) * sizeof(gsm_signal));
    gsm_byte coded[kFrameBytes];
    gsm_encode(m_encoder, frame, coded);
    std::memcpy(out, coded, kFrameBytes);
    return kFrameBytes;
}

int Gsm_Codec::decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
                      const CodecFrameParams*)
{
    if (!m_decoderReady || !pcmOut || !in || m_framesPerPacket < 1)
        return 0;
    // Bytes past the first 33 are ignored.
    if (inLen < kFrameBytes) {
        warn("GSM Decoding ERROR: Bad Frame");
        return -50;
    }
    gsm_byte frame[kFrameBytes];
    std::memcpy(frame, in, kFrameBytes);
    gsm_signal samples[kSamplesPerFrame];
    if (gsm_decode(m_decoder, frame, samples) < 0) {
        warn("GSM Decoding ERROR: Bad Frame");
        return -50;
    }
    // The capacity counts bytes and is rounded down to an even number so that no sample is cut in
    // half: 101 becomes 100.
    int bytes = kSamplesPerFrame * 2;
    if (bytes > outCapacity)
        bytes = outCapacity & ~1;
    if (bytes <= 0)
        return 0;
    std::memcpy(pcmOut, samples, size_t(bytes));
    return bytes;
}

void Gsm_Codec::encoder_stop()
{
    // The flag keeps a second stop, such as the destructor's after an explicit one, from freeing
    // the state twice.
    if (!m_encoderReady) {
        warn("encoder_stop ERROR: Gsm Encoder not initialized");
        return;
    }
    gsm_destroy(m_encoder);
    m_encoder = nullptr;
    m_encoderReady = false;
}

void Gsm_Codec::decoder_stop()
{
    if (!m_decoderReady) {
        warn("decoder_stop ERROR: Gsm Decoder not initialized");
        return;
    }
    gsm_destroy(m_decoder);
    m_decoder = nullptr;
    m_decoderReady = false;
}
