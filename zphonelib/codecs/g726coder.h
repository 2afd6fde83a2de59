#pragma once

#include <cstdint>

// One direction of ITU-T G.726 ADPCM at 32 kbit/s with the A-law interface:
// the encoder takes A-law codes and gives 4-bit codes, the decoder takes
// 4-bit codes and gives A-law codes with the synchronous coding adjustment
// that keeps tandem A-law -> ADPCM -> A-law codings transparent. Each object
// holds the adaptive state of the recommendation and starts in its reset state.
class G726Coder
{
public:
    G726Coder();

    void reset();
    uint8_t encode(uint8_t alaw);
    uint8_t decode(uint8_t code);

    static int16_t alawToLinear(uint8_t alaw);
    static uint8_t linearToAlaw(int linear);

private:
    int predictorZero() const;
    int predictorPole() const;
    int stepSize() const;
    void update(int y, int wi, int fi, int dq, int sr, int dqsez);
    uint8_t tandemAdjust(int sr, int se, int y, int code) const;

    int32_t m_yl;     // locked (slow) quantizer scale factor
    int16_t m_yu;     // unlocked (fast) quantizer scale factor
    int16_t m_dms;    // short-term average of F[I]
    int16_t m_dml;    // long-term average of F[I]
    int16_t m_ap;     // speed control
    int16_t m_a[2];   // pole predictor coefficients
    int16_t m_b[6];   // zero predictor coefficients
    int16_t m_pk[2];  // signs of the last two partial reconstructions
    int16_t m_dq[6];  // last six quantized differences, floating format
    int16_t m_sr[2];  // last two reconstructed signals, floating format
    int8_t m_td;      // tone detected
};
