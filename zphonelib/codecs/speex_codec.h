#pragma once

#include "audiocodec.h"

#include <speex/speex_bits.h>

#include <vector>

// Speex narrowband (8 kHz, payload type 98), wideband (16 kHz, 99) and
// ultra-wideband (32 kHz, 100) over libspeex. Every instance holds an
// encoder and a decoder for all three modes; the codec mode of a call
// (0, 1, 2) picks the pair.
class Speex_Codec : public AudioCodec
{
public:
    static constexpr int kMaxEncodedBytes = 2000;

    explicit Speex_Codec(int payloadType);
    ~Speex_Codec() override;

    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override;
    void encoder_stop() override;

private:
    static int modeOf(const CodecFrameParams* params);

    void* m_encoders[3] = {nullptr, nullptr, nullptr};
    void* m_decoders[3] = {nullptr, nullptr, nullptr};
    int m_frameSizes[3] = {0, 0, 0};
    SpeexBits m_encoderBits;
    SpeexBits m_decoderBits;
    bool m_encoderBitsReady = false;
    bool m_decoderBitsReady = false;
    std::vector<int16_t> m_frame;
    std::vector<char> m_encoded;
};
