/*
 * Declares a stateless codec for both G.711 laws, which is why the two stop methods have nothing
 * to do.
 */
#pragma once

#include "audiocodec.h"

// ITU-T G.711: A-law for payload type 8, mu-law for payload type 0.
class G711_Codec : public AudioCodec
{
public:
    explicit G711_Codec(int payloadType);

    int encode(const int16_t* pcm, uint8_t* out, const CodecFrameParams* params) override;
    int decode(int16_t* pcmOut, int outCapacity, const uint8_t* in, int inLen,
               const CodecFrameParams* params) override;
    void decoder_stop() override {}
    void encoder_stop() override {}

    // Static, so that the G.726 codec can convert its samples to and from A-law without a
    // G711_Codec instance.
    static uint8_t linearToAlaw(int16_t sample);
    static uint8_t linearToUlaw(int16_t sample);
    static int16_t alawToLinear(uint8_t code);
    static int16_t ulawToLinear(uint8_t code);
};
