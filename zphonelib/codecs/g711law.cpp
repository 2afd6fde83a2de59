/*
 * Compands linear samples to 8-bit codes made of a sign, a 3-bit segment and a 4-bit mantissa, and
 * expands them again. Encoding finds the segment from a table of upper bounds; decoding rebuilds
 * the value by shifting.
 */
#include "g711law.h"

namespace {
const int kAlawSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
const int kUlawSegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

int segmentOf(int value, const int (&ends)[8])
{
    for (int k = 0; k < 8; ++k) {
        if (value <= ends[k])
            return k;
    }
    return 8;
}
} // namespace

namespace G711Law {

uint8_t linearToAlaw(int linear)
{
    int value = linear >> 3;
    int mask = 0xD5;
    if (value < 0) {
        // Subtracting one maps -1 to 0, so the negative side also starts at magnitude 0.
        value = -value - 1;
        mask = 0x55;
    }
    const int seg = segmentOf(value, kAlawSegmentEnds);
    if (seg >= 8)
        return uint8_t(0x7F ^ mask);
    const int mantissa = (seg < 2 ? value >> 1 : value >> seg) & 0xF;
    // For 1000, value is 125, seg 2 and mantissa 15, giving 0x2F ^ 0xD5 = 0xFA, which decodes to
    // 1008.
    return uint8_t((seg * 16 + mantissa) ^ mask);
}

uint8_t linearToUlaw(int linear)
{
    int value = linear >> 2;
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > 8159)
        value = 8159;
    // The bias of 33 makes segments double in width; decoding subtracts it again as 0x84, which is
    // 33 * 4.
    value += 33;
    const int seg = segmentOf(value, kUlawSegmentEnds);
    if (seg >= 8)
        return uint8_t(0x7F ^ mask);
    return uint8_t((seg * 16 + ((value >> (seg + 1)) & 0xF)) ^ mask);
}

int16_t alawToLinear(uint8_t code)
{
    const int a = code ^ 0x55;
    int t = (a & 0xF) * 16;
    const int seg = (a >> 4) & 7;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

int16_t ulawToLinear(uint8_t code)
{
    const int u = uint8_t(~code);
    const int t = ((u & 0xF) * 8 + 0x84) << ((u >> 4) & 7);
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

} // namespace G711Law
