#pragma once

#include "audiocodec.h"

// iLBC (RFC 3951) as the factory lists it. No iLBC coder is available to
// this build, so the codec is permanently disabled: it cannot be enabled,
// never enters an SDP offer and is never created for a call.
class iLBC_Codec : public AudioCodec
{
public:
    iLBC_Codec();

    bool canBeEnabled() const override { return false; }
    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override {}
    void encoder_stop() override {}
};
