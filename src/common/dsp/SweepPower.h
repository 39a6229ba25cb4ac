#pragma once

#include "common/dsp/FastMath.h"

#include <cmath>

// base^x for a fixed positive base, two at a time, for level-like values that sweep every sample
// (the LFO's cutoff sweep). Each power is 2^(x log2 base) in double precision: the
// nearest whole power of two, built from its bits, times 2^r for the remainder |r| <= 0.5 by the
// exponential series in r ln 2 up to its eighth power (the first term left out is below 3e-10 of
// the result). Rounded to a float that is within one float step (relative 1.2e-7) of the library's
// float power, at a few multiply-adds that run two at a time instead of a call per sample.
class SweepPower
{
public:
    // Exponents beyond this magnitude (in powers of two) are held there: 2^+-200 is already
    // infinite or zero as a float.
    static constexpr double exponentLimit = 200.0;

    explicit SweepPower (float base) noexcept
        : log2Base (std::log2 ((double) base))
    {
    }

    // base^x0 and base^x1 (NaN exponents give NaN).
    FastMath::Double2 pair (float x0, float x1) const noexcept
    {
        return exp2 (FastMath::Double2{ (double) x0, (double) x1 } * log2Base);
    }

    // 2^y in both lanes, relative error below 3e-10 for |y| <= exponentLimit (held there beyond).
    static FastMath::Double2 exp2 (FastMath::Double2 y) noexcept
    {
        typedef unsigned long long Bits2 __attribute__ ((vector_size (16)));
        using D2 = FastMath::Double2;

        const D2 limit = { exponentLimit, exponentLimit };
        y = y > limit ? limit : (y < -limit ? -limit : y);

        // Adding 1.5 x 2^52 rounds y to a whole number n, held in the low bits of the sum.
        const D2 shifter = { 6755399441055744.0, 6755399441055744.0 };
        const D2 shifted = y + shifter;
        const D2 whole = shifted - shifter;
        const D2 r = y - whole; // exact, |r| <= 0.5

        // 2^r = e^(r ln 2): the series' coefficients (ln 2)^k / k!, k = 1..8.
        const D2 c8 = { 1.321548679014431e-06, 1.321548679014431e-06 };
        const D2 c7 = { 1.5252733804059841e-05, 1.5252733804059841e-05 };
        const D2 c6 = { 1.540353039338161e-04, 1.540353039338161e-04 };
        const D2 c5 = { 1.3333558146428443e-03, 1.3333558146428443e-03 };
        const D2 c4 = { 9.618129107628477e-03, 9.618129107628477e-03 };
        const D2 c3 = { 5.550410866482158e-02, 5.550410866482158e-02 };
        const D2 c2 = { 2.4022650695910072e-01, 2.4022650695910072e-01 };
        const D2 c1 = { 6.931471805599453e-01, 6.931471805599453e-01 };
        const D2 one = { 1.0, 1.0 };
        const D2 series =
            (((((((c8 * r + c7) * r + c6) * r + c5) * r + c4) * r + c3) * r + c2) * r + c1) * r + one;

        // 2^n from its bits: n moved into the exponent field, plus the bias (unsigned, so a negative
        // n's bits shift and wrap without overflow).
        const Bits2 bits = ((Bits2) shifted << 52) + Bits2{ 1023ULL << 52, 1023ULL << 52 };
        return series * (D2) bits;
    }

private:
    double log2Base;
};
