/*
 * Wraps one libgsm encoder state and one decoder state, owned by the codec, behind the AudioCodec
 * interface.
 */
#pragma once

#include "audiocodec.h"

// Declared here so that users of this header need not include gsm.h.
struct gsm_state;

// GSM 06.10 full rate over libgsm: 160 samples in a 33-byte frame.
class Gsm_Codec : public AudioCodec
{
public:
    static constexpr int kSamplesPerFrame = 160;
    static constexpr int kFrameBytes = 33;

    Gsm_Codec();
    ~Gsm_Codec() override;

    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override;
    void encoder_stop() override;

private:
    gsm_state* m_encoder = nullptr;
    gsm_state* m_decoder = nullptr;
    bool m_encoderReady = false;
    bool m_decoderReady = false;
    // Stays 1 until encode receives params.
    int32_t m_framesPerPacket = 1;
};
