#pragma once

#include <cstdint>

// One side of a format conversion. For the target, length and data are
// outputs: data is a new[] block of length bytes that the caller deletes[].
struct AudioFormat
{
    double rate = 8000.0;
    int32_t bits = 16;
    int32_t channels = 1;
    bool littleEndian = true;
    bool isSigned = true;
    uint32_t length = 0;
    uint8_t* data = nullptr;
};
