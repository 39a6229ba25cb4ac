// The cutoff sweep's power: its exponential against the library's across the whole range, and the
// float powers it hands the modulation within one float step of the library's float power.
#include "common/dsp/SweepPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SweepPower, Exp2StaysWithinItsBoundAndIsExactAtWholePowers)
{
    const auto exp2 = [] (double y) { return SweepPower::exp2 (FastMath::Double2{ y, -y }); };

    // Dense near 0 (where the sweep lives) and coarse out to the limit, both signs at once.
    double worst = 0.0;
    for (int k = 0; k <= 400000; ++k)
    {
        const double y =
            k <= 200000 ? k * 1.0e-5 : 2.0 + (k - 200000) * (SweepPower::exponentLimit - 2.0) / 200000.0;
        const auto v = exp2 (y);
        worst = std::max (worst, std::abs (v[0] / std::exp2 (y) - 1.0));
        worst = std::max (worst, std::abs (v[1] / std::exp2 (-y) - 1.0));
    }
    EXPECT_LT (worst, 3.0e-10);

    for (int k = -200; k <= 200; ++k)
        ASSERT_EQ (exp2 ((double) k)[0], std::ldexp (1.0, k)) << k;

    // Held at the limit beyond it; NaN stays NaN.
    EXPECT_EQ (exp2 (5000.0)[0], std::ldexp (1.0, 200));
    EXPECT_EQ (exp2 (5000.0)[1], std::ldexp (1.0, -200));
    EXPECT_TRUE (std::isnan (exp2 (std::numeric_limits<double>::quiet_NaN())[0]));
}

TEST (SweepPower, FloatPowersAreWithinOneStepOfTheLibrary)
{
    // The engine's sweep: 1.16 to the power of 12 x the LFO's depth, which reaches about +-25. The
    // float result is the library's or one of its neighbours (relative 1.2e-7), and exactly 1 at 0.
    const SweepPower power (1.16f);

    for (int k = -400000; k < 400000; k += 2)
    {
        const float x0 = (float) k * 1.0e-4f;
        const float x1 = (float) (k + 1) * 1.0e-4f;
        const auto v = power.pair (x0, x1);

        for (const auto& [x, y] :
             { std::pair<float, double>{ x0, v[0] }, std::pair<float, double>{ x1, v[1] } })
        {
            const float mine = (float) y;
            const float library = std::pow (1.16f, x);
            if (mine != library)
            {
                ASSERT_TRUE (mine == std::nextafter (library, 0.0f) ||
                             mine == std::nextafter (library, 1.0e30f))
                    << x << ": " << mine << " vs " << library;
            }
        }
    }
    EXPECT_EQ ((float) power.pair (0.0f, -0.0f)[0], 1.0f);
    EXPECT_EQ ((float) power.pair (0.0f, -0.0f)[1], 1.0f);
}
