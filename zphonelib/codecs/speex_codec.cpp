/*
 * Encodes and decodes Speex packets with libspeex. The constructor opens an encoder and a decoder
 * for the three modes whatever the payload type, and encode and decode pick theirs by the codec
 * mode in the params, taking mode 0 for null params or an unknown mode. Both directions use
 * m_frame as their working buffer, so the two calls must not overlap on one instance. Once a stop
 * method has run, the direction it closed returns 0.
 */
#include "speex_codec.h"

#include "logging/enginetraces.h"

#include <QDebug>

#include <cstring>
#include <speex/speex.h>

// m_frame is sized for the largest frame, 640 samples in ultra-wideband. A payload type outside 98
// to 100 leaves the name, rate and SDP line as the base class set them.
Speex_Codec::Speex_Codec(int payloadType)
    : AudioCodec(true)
    , m_frame(640)
    , m_encoded(kMaxEncodedBytes)
{
    m_payloadType = payloadType;
    m_variant = payloadType;
    m_sampleWidth = 2;
    m_channels = 1;
    m_allowedPacketTimes[0] = 20000;
    if (payloadType == 98) {
        m_sampleRate = 8000;
        m_samplesPerFrame = 160;
        m_description = QStringLiteral("Speex Narrowband - 8Khz 8bit mono");
    } else if (payloadType == 99) {
        m_sampleRate = 16000;
        m_samplesPerFrame = 320;
        m_description = QStringLiteral("Speex Wideband - 16Khz 8bit mono");
    } else if (payloadType == 100) {
        m_sampleRate = 32000;
        m_samplesPerFrame = 640;
        m_description = QStringLiteral("Speex Ultra-Wideband - 32Khz 8bit mono");
    }
    if (payloadType >= 98 && payloadType <= 100) {
        m_name = QStringLiteral("speex");
        m_sdpAttributes = QStringLiteral("a=rtpmap:%1 speex/%2\r\n").arg(payloadType).arg(m_sampleRate);
    }

    for (int mode = 2; mode >= 0; --mode) {
        const SpeexMode* speexMode = speex_lib_get_mode(mode);
        m_encoders[mode] = speex_encoder_init(speexMode);
        int frameSize = 0;
        speex_encoder_ctl(m_encoders[mode], SPEEX_GET_FRAME_SIZE, &frameSize);
        m_frameSizes[mode] = frameSize;
        int complexity = 3;
        speex_encoder_ctl(m_encoders[mode], SPEEX_SET_COMPLEXITY, &complexity);
        int rate = m_sampleRate;
        speex_encoder_ctl(m_encoders[mode], SPEEX_SET_SAMPLING_RATE, &rate);
        int lookahead = 0;
        speex_encoder_ctl(m_encoders[mode], SPEEX_GET_LOOKAHEAD, &lookahead);

        m_decoders[mode] = speex_decoder_init(speexMode);
        int enhance = 1;
        speex_decoder_ctl(m_decoders[mode], SPEEX_SET_ENH, &enhance);
    }
    speex_bits_init(&m_encoderBits);
    m_encoderBitsReady = true;
    speex_bits_init(&m_decoderBits);
    m_decoderBitsReady = true;
}

Speex_Codec::~Speex_Codec()
{
    encoder_stop();
    decoder_stop();
}

int Speex_Codec::modeOf(const CodecFrameParams* params)
{
    const int mode = params ? params->codecMode : 0;
    return (mode == 1 || mode == 2) ? mode : 0;
}

int Speex_Codec::encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params)
{
    const int mode = modeOf(params);
    if (!pcm || !out || !m_encoders[mode] || !m_encoderBitsReady)
        return 0;
    // One frame of the mode; a shorter packet is completed with silence.
    const int frameSize = m_frameSizes[mode];
    int samples = frameSize;
    if (params && params->pcmBytesPerPacket > 0 && int(params->pcmBytesPerPacket) / 2 < samples)
        samples = int(params->pcmBytesPerPacket) / 2;
    // libspeex may overwrite its input, so it works on this copy and the caller's samples stay
    // intact.
    std::memset(m_frame.data(), 0, size_t(frameSize) * sizeof(int16_t));
    std::memcpy(m_frame.data(), pcm, size_t(samples) * sizeof(int16_t));
    speex_encode_int(m_encoders[mode], m_frame.data(), &m_encoderBits);
    // Marks the end of the frames and fills up the last byte, so that a decoder stops with -1
    // instead of reading the padding as a frame.
    speex_bits_insert_terminator(&m_encoderBits);
    const int n = speex_bits_write(&m_encoderBits, m_encoded.data(), kMaxEncodedBytes);
    // Without the reset the next packet would begin with this one's bits.
    speex_bits_reset(&m_encoderBits);
    if (n > 0)
        std::memcpy(out, m_encoded.data(), size_t(n));
    return n;
}

int Speex_Codec::decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
                        const CodecFrameParams* params)
{
    const int mode = modeOf(params);
    if (!pcmOut || !in || inLen <= 0 || !m_decoders[mode] || !m_decoderBitsReady)
        return 0;
    const int frameSize = m_frameSizes[mode];
    speex_bits_read_from(&m_decoderBits, reinterpret_cast<const char*>(in), inLen);
    int frames = 0;
    // A packet may carry several frames. A result of -1 is the regular end of the stream and keeps
    // the frames decoded so far; -2, or a negative remainder after reading past the packet's end,
    // fails the whole call.
    while (speex_bits_remaining(&m_decoderBits) > 0) {
        const int result = speex_decode_int(m_decoders[mode], &m_decoderBits, m_frame.data());
        if (result == -2) {
            qCDebug(EngineTraces::codecs, "Decoding error: corrupted stream?\n");
            return -50;
        }
        if (result == -1)
            break;
        const int remaining = speex_bits_remaining(&m_decoderBits);
        if (remaining < 0) {
            qCDebug(EngineTraces::codecs, "Decoding overflow: corrupted stream? remain = %d\n", remaining);
            return -50;
        }
        // Frames beyond the caller's buffer are dropped, never written past it.
        if ((frames + 1) * frameSize * 2 > outCapacity)
            break;
        std::memcpy(pcmOut + frames * frameSize, m_frame.data(), size_t(frameSize) * sizeof(int16_t));
        ++frames;
    }
    // Counts bytes, not samples: two wideband frames give 2 * 320 * 2 = 1280.
    return frames * frameSize * 2;
}

void Speex_Codec::encoder_stop()
{
    // The null pointers and the flag make a repeated call do nothing, so the destructor may follow
    // an explicit stop.
    for (void*& state : m_encoders) {
        if (state) {
            speex_encoder_destroy(state);
            state = nullptr;
        }
    }
    if (m_encoderBitsReady) {
        speex_bits_destroy(&m_encoderBits);
        m_encoderBitsReady = false;
    }
}

void Speex_Codec::decoder_stop()
{
    // The encoder side is untouched: each direction has its own states and bit buffer.
    for (void*& state : m_decoders) {
        if (state) {
            speex_decoder_destroy(state);
            state = nullptr;
        }
    }
    if (m_decoderBitsReady) {
        speex_bits_destroy(&m_decoderBits);
        m_decoderBitsReady = false;
    }
}
