#pragma once

#include "audiocodec.h"

// Pass-through codec of devices that carry raw PCM in their own format
// (sound cards, WAV files); devices recognise it by its name and skip coding.
class Dummy_Codec : public AudioCodec
{
public:
    Dummy_Codec(int rate, int width, int channels);

    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override {}
    void encoder_stop() override {}
};
