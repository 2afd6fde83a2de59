#pragma once

#include <cstdint>

// What a device hands to every encode and decode call of its bound codec.
struct CodecFrameParams
{
    int16_t codecMode = 0;
    int16_t framesPerPacket = 1;
    uint32_t pcmBytesPerPacket = 0;
};
