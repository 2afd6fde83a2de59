/*
 * Turns A-law samples into 4-bit ADPCM codes and back by predicting the next sample and coding the
 * scaled prediction error. Both directions form an estimate from the two predictors, take the
 * scale from stepSize, rebuild the quantized difference from the code and hand the result to
 * update, which rewrites the adaptive state. Encoder and decoder stay in step as long as both
 * start from the reset state and see the same codes in the same order. Estimate and scale must be
 * taken before update, which overwrites what they are computed from.
 */
#include "g726coder.h"

#include "g711law.h"

#include <cstdlib>

namespace {

// Quantizer decision levels of the 32 kbit/s rate (log2 domain).
const int kQuantTable[7] = {-124, 80, 178, 246, 300, 349, 400};
// Inverse quantizer outputs, scale factor multipliers and speed-control
// function values per 4-bit code.
const int kDqlnTable[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
// Held at 1/32 of the scale that update works in, hence the factor 32 in encode and decode.
const int kWiTable[16] = {-12, 18, 41, 64, 112, 198, 355, 1122, 1122, 355, 198, 112, 64, 41, 18, -12};
const int kFiTable[16] = {0, 0, 0, 0x200, 0x200, 0x200, 0x600, 0xE00, 0xE00, 0x600, 0x200, 0x200, 0x200, 0, 0, 0};

// Index of the first power of two above val (0..15).
int log2Index(int val)
{
    if (val <= 0)
        return 0;
    const int i = 32 - __builtin_clz(static_cast<unsigned>(val));
    return i < 15 ? i : 15;
}

int quan(int val, const int *table, int size)
{
    int i = 0;
    while (i < size && val >= table[i])
        ++i;
    return i;
}

// Multiplies a predictor coefficient by a signal in floating format (FMULT).
int fmult(int an, int srn)
{
    // srn holds a 6-bit mantissa, a 4-bit exponent above it and a sign made by subtracting 0x400,
    // which leaves those ten bits unchanged. The magnitude 100 is stored as 498: exponent 7,
    // mantissa 50.
    const int anmag = an > 0 ? an : ((-an) & 0x1FFF);
    const int anexp = log2Index(anmag) - 6;
    const int anmant = anmag == 0 ? 32 : (anexp >= 0 ? anmag >> anexp : anmag << -anexp);
    const int wanexp = anexp + ((srn >> 6) & 0xF) - 13;
    const int wanmant = (anmant * (srn & 077) + 0x30) >> 4;
    const int retval = wanexp >= 0 ? ((wanmant << wanexp) & 0x7FFF) : (wanmant >> -wanexp);
    return ((an ^ srn) < 0) ? -retval : retval;
}

// Adaptive quantizer: the 4-bit code of the difference d at scale y.
int quantize(int d, int y)
{
    // dl is a logarithm with 7 fraction bits, so subtracting y >> 2 divides by the scale. For d =
    // 100 and y = 2048, exp is 6 and mant 72, dl = 840 and dln = 328, which gives code 5; d = -100
    // gives 15 - 5 = 10.
    const int dqm = std::abs(d);
    const int exp = log2Index(dqm >> 1);
    const int mant = ((dqm << 7) >> exp) & 0x7F;
    const int dl = (exp << 7) + mant;
    const int dln = dl - (y >> 2);
    const int i = quan(dln, kQuantTable, 7);
    if (d < 0)
        return 15 - i;
    // Code 0 is not produced: a non-negative difference below the first level shares code 15 with
    // the negative side.
    if (i == 0)
        return 15;
    return i;
}

// Inverse adaptive quantizer: the quantized difference in sign-magnitude form.
int reconstruct(bool negative, int dqln, int y)
{
    const int dql = dqln + (y >> 2);
    if (dql < 0)
        return negative ? -0x8000 : 0;
    // Undoes the logarithm: code 5 at y = 2048 gives dql = 323 + 512 = 835, dex = 6, dqt = 195 and
    // dq = 97. The negative form is 97 - 0x8000, whose low 15 bits still read 97.
    const int dex = (dql >> 7) & 15;
    const int dqt = 128 + (dql & 127);
    const int dq = (dqt << 7) >> (14 - dex);
    return negative ? dq - 0x8000 : dq;
}

} // namespace

G726Coder::G726Coder()
{
    reset();
}

void G726Coder::reset()
{
    // The two scale factors agree at the start: m_yl has 6 more fraction bits, and 544 * 64 =
    // 34816.
    m_yl = 34816;
    m_yu = 544;
    m_dms = 0;
    m_dml = 0;
    m_ap = 0;
    for (int i = 0; i < 2; ++i) {
        m_a[i] = 0;
        m_pk[i] = 0;
        m_sr[i] = 32;
    }
    for (int i = 0; i < 6; ++i) {
        m_b[i] = 0;
        m_dq[i] = 32;
    }
    m_td = 0;
}

int16_t G726Coder::alawToLinear(uint8_t alaw)
{
    return G711Law::alawToLinear(alaw);
}

uint8_t G726Coder::linearToAlaw(int linear)
{
    return G711Law::linearToAlaw(linear);
}

int G726Coder::predictorZero() const
{
    int sezi = fmult(m_b[0] >> 2, m_dq[0]);
    for (int i = 1; i < 6; ++i)
        sezi += fmult(m_b[i] >> 2, m_dq[i]);
    return sezi;
}

int G726Coder::predictorPole() const
{
    return fmult(m_a[1] >> 2, m_sr[1]) + fmult(m_a[0] >> 2, m_sr[0]);
}

int G726Coder::stepSize() const
{
    if (m_ap >= 256)
        return m_yu;
    int y = m_yl >> 6;
    const int dif = m_yu - y;
    const int al = m_ap >> 2;
    // al weighs the fast factor against the slow one in 64ths: m_ap = 128, m_yu = 800 and a slow
    // factor of 600 give 700. Adding 0x3F makes the negative case round toward zero too.
    if (dif > 0)
        y += (dif * al) >> 6;
    else if (dif < 0)
        y += (dif * al + 0x3F) >> 6;
    return y;
}

void G726Coder::update(int y, int wi, int fi, int dq, int sr, int dqsez)
{
    const int pk0 = dqsez < 0 ? 1 : 0;
    int mag = dq & 0x7FFF;

    // Transition detector: a tone that stops resets the predictor.
    const int ylint = m_yl >> 15;
    const int ylfrac = (m_yl >> 10) & 0x1F;
    const int thr1 = (32 + ylfrac) << ylint;
    const int thr2 = ylint > 9 ? 31 << 10 : thr1;
    const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    const bool tr = m_td != 0 && mag > dqthr;

    // Quantizer scale factor adaptation.
    int yu = y + ((wi - y) >> 5);
    if (yu < 544)
        yu = 544;
    else if (yu > 5120)
        yu = 5120;
    m_yu = static_cast<int16_t>(yu);
    // Uses the clamped yu, and adds nothing once m_yl equals 64 * yu.
    m_yl += yu + ((-m_yl) >> 6);

    int a2p = 0;
    if (tr) {
        m_a[0] = m_a[1] = 0;
        for (int i = 0; i < 6; ++i)
            m_b[i] = 0;
    } else {
        const int pks1 = pk0 ^ m_pk[0];
        a2p = m_a[1] - (m_a[1] >> 7);
        if (dqsez != 0) {
            const int fa1 = pks1 ? m_a[0] : -m_a[0];
            if (fa1 < -8191)
                a2p -= 0x100;
            else if (fa1 > 8191)
                a2p += 0xFF;
            else
                a2p += fa1 >> 5;
            if (pk0 ^ m_pk[1]) {
                // The bounds are tested before the step of 0x80 so that a2p stays within +/-12288:
                // -12160 - 0x80 is exactly -12288.
                if (a2p <= -12160)
                    a2p = -12288;
                else if (a2p >= 12416)
                    a2p = 12288;
                else
                    a2p -= 0x80;
            } else if (a2p <= -12416) {
                a2p = -12288;
            } else if (a2p >= 12160) {
                a2p = 12288;
            } else {
                a2p += 0x80;
            }
        }
        m_a[1] = static_cast<int16_t>(a2p);

        int a1 = m_a[0] - (m_a[0] >> 8);
        if (dqsez != 0)
            a1 += pks1 == 0 ? 192 : -192;
        // The limit on a1 depends on the new a2p, so the second coefficient has to be settled
        // first.
        const int a1ul = 15360 - a2p;
        if (a1 < -a1ul)
            a1 = -a1ul;
        else if (a1 > a1ul)
            a1 = a1ul;
        m_a[0] = static_cast<int16_t>(a1);

        // Compares signs with the past differences, so it must run before m_dq is shifted below.
        for (int i = 0; i < 6; ++i) {
            int b = m_b[i] - (m_b[i] >> 8);
            if (dq & 0x7FFF)
                b += ((dq ^ m_dq[i]) >= 0) ? 128 : -128;
            m_b[i] = static_cast<int16_t>(b);
        }
    }

    for (int i = 5; i > 0; --i)
        m_dq[i] = m_dq[i - 1];
    if (mag == 0) {
        m_dq[0] = static_cast<int16_t>(dq >= 0 ? 0x20 : 0xFC20 - 0x10000);
    } else {
        const int exp = log2Index(mag);
        const int f = (exp << 6) + ((mag << 6) >> exp);
        m_dq[0] = static_cast<int16_t>(dq >= 0 ? f : f - 0x400);
    }

    m_sr[1] = m_sr[0];
    if (sr == 0) {
        m_sr[0] = 0x20;
    } else if (sr > 0) {
        const int exp = log2Index(sr);
        m_sr[0] = static_cast<int16_t>((exp << 6) + ((sr << 6) >> exp));
    } else if (sr > -32768) {
        mag = -sr;
        const int exp = log2Index(mag);
        m_sr[0] = static_cast<int16_t>((exp << 6) + ((mag << 6) >> exp) - 0x400);
    } else {
        m_sr[0] = static_cast<int16_t>(0xFC20 - 0x10000);
    }

    m_pk[1] = m_pk[0];
    m_pk[0] = static_cast<int16_t>(pk0);

    // Tone detector.
    m_td = (!tr && a2p < -11776) ? 1 : 0;

    // Adaptation speed control.
    m_dms = static_cast<int16_t>(m_dms + ((fi - m_dms) >> 5));
    m_dml = static_cast<int16_t>(m_dml + ((fi * 4 - m_dml) >> 7));
    // An m_ap of 256 or more makes stepSize use the fast factor alone; steady signals let m_ap
    // decay toward the slow one.
    if (tr)
        m_ap = 256;
    else if (y < 1536 || m_td == 1 || std::abs(m_dms * 4 - m_dml) >= (m_dml >> 3))
        m_ap = static_cast<int16_t>(m_ap + ((0x200 - m_ap) >> 4));
    else
        m_ap = static_cast<int16_t>(m_ap + ((-m_ap) >> 4));
}

uint8_t G726Coder::encode(uint8_t alaw)
{
    const int sl = alawToLinear(alaw) >> 2;
    const int sezi = predictorZero();
    const int sez = sezi >> 1;
    const int se = (sezi + predictorPole()) >> 1;
    const int d = sl - se;
    const int y = stepSize();
    const int code = quantize(d, y);
    // Rebuilds the signal from the code rather than from d, as the decoder will, so that both ends
    // adapt on the same values.
    const int dq = reconstruct((code & 8) != 0, kDqlnTable[code], y);
    const int sr = dq < 0 ? se - (dq & 0x3FFF) : se + dq;
    const int dqsez = sr + sez - se;
    update(y, kWiTable[code] * 32, kFiTable[code], dq, sr, dqsez);
    return static_cast<uint8_t>(code);
}

uint8_t G726Coder::decode(uint8_t code)
{
    // Keeps the table index within the 16 entries.
    code &= 0x0F;
    const int sezi = predictorZero();
    const int sez = sezi >> 1;
    const int se = (sezi + predictorPole()) >> 1;
    const int y = stepSize();
    const int dq = reconstruct((code & 8) != 0, kDqlnTable[code], y);
    const int sr = dq < 0 ? se - (dq & 0x3FFF) : se + dq;
    const int dqsez = sr - se + sez;
    update(y, kWiTable[code] * 32, kFiTable[code], dq, sr, dqsez);
    return tandemAdjust(sr, se, y, code);
}

// Re-encodes the output with the estimate and scale that decode took before update. If the code
// differs from the received one, the output moves one A-law step toward it.
uint8_t G726Coder::tandemAdjust(int sr, int se, int y, int code) const
{
    if (sr <= -32768)
        sr = -1;
    const uint8_t sp = linearToAlaw((sr >> 1) * 8);
    const int dx = (alawToLinear(sp) >> 2) - se;
    int id = quantize(dx, y);
    if (id == code)
        return sp;
    // Codes in order of the reconstructed value: 8, 9 .. 15, 0, 1 .. 7.
    const int im = code ^ 8;
    id ^= 8;
    int sd;
    // With bit 3 flipped the codes compare in order, so id > im means the output is too high. XOR
    // 0x55 undoes the A-law bit inversion, after which the magnitude moves by 1. 0xD5 and 0x55 are
    // the smallest values on either side of zero, where a step changes the sign; 0xAA and 0x2A are
    // the ends of the range.
    if (id > im) {
        // One A-law step down.
        if (sp & 0x80)
            sd = sp == 0xD5 ? 0x55 : ((sp ^ 0x55) - 1) ^ 0x55;
        else
            sd = sp == 0x2A ? 0x2A : ((sp ^ 0x55) + 1) ^ 0x55;
    } else {
        // One A-law step up.
        if (sp & 0x80)
            sd = sp == 0xAA ? 0xAA : ((sp ^ 0x55) + 1) ^ 0x55;
        else
            sd = sp == 0x55 ? 0xD5 : ((sp ^ 0x55) - 1) ^ 0x55;
    }
    return static_cast<uint8_t>(sd);
}
