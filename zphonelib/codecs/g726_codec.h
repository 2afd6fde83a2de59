#pragma once

#include "audiocodec.h"
#include "g726coder.h"

#include <vector>

// ITU-T G.726 at 32 kbit/s over A-law, one 20 ms frame (160 samples, 80
// bytes) per packet. Payload type 94 is "G726-32" (first code of a byte in
// the low nibble), 96 is "AAL2-G726-32" (first code in the high nibble).
class G726_Codec : public AudioCodec
{
public:
    static constexpr int kSamplesPerFrame = 160;
    static constexpr int kBytesPerFrame = 80;

    explicit G726_Codec(int payloadType);

    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override {}
    void encoder_stop() override {}

private:
    G726Coder m_encoder;
    G726Coder m_decoder;
    std::vector<uint8_t> m_codes;
};
