#include "common/dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
double relativeError (double approximation, double exact)
{
    return exact == 0.0 ? std::abs (approximation) : std::abs (approximation / exact - 1.0);
}
} // namespace

// The stated bounds (2e-6 for tanh, 1e-8 for tan) sit well inside the 1e-5 the audio path allows.
TEST (FastMath, TanhStaysWithinItsErrorBoundOverTheWholeLine)
{
    double worst = 0.0, worstAt = 0.0, previous = -1.0;

    // Dense where the fraction works, out past the saturation, then very large and very small.
    for (int i = 0; i <= 2'000'000; ++i)
    {
        const double x = -20.0 + 40.0 * i / 2'000'000.0;
        const double y = FastMath::tanh (x);
        const double e = relativeError (y, std::tanh (x));
        if (e > worst)
        {
            worst = e;
            worstAt = x;
        }

        ASSERT_LE (std::abs (y), 1.0) << x;
        ASSERT_GE (y, previous) << "must rise monotonically, at " << x;
        ASSERT_EQ (FastMath::tanh (-x), -y) << x;
        previous = y;
    }

    for (double x : { 1.0e-300, 1.0e-12, 1.0e-6, 1.0e-3, 7.0, 50.0, 1.0e6, 1.0e300 })
        for (double s : { x, -x })
        {
            const double e = relativeError (FastMath::tanh (s), std::tanh (s));
            if (e > worst)
            {
                worst = e;
                worstAt = s;
            }
        }

    EXPECT_LT (worst, 2.0e-6) << "at " << worstAt;
}

TEST (FastMath, TanhSpecialValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ (FastMath::tanh (0.0), 0.0);
    EXPECT_EQ (FastMath::tanh (inf), 1.0);
    EXPECT_EQ (FastMath::tanh (-inf), -1.0);
    EXPECT_TRUE (std::isnan (FastMath::tanh (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ (FastMath::tanh (std::numeric_limits<double>::denorm_min()),
               std::numeric_limits<double>::denorm_min());
}

TEST (FastMath, PairedTanhIsTheScalarTanhInEachLane)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double special[] = {
        0.0, -0.0, 7.0, -7.0, 6.999999999, -6.999999999, 1.0e300, -1.0e300, inf, -inf
    };

    const auto check = [] (double a, double b)
    {
        const FastMath::Double2 y = FastMath::tanh (FastMath::Double2{ a, b });
        ASSERT_EQ (y[0], FastMath::tanh (a)) << a;
        ASSERT_EQ (y[1], FastMath::tanh (b)) << b;
    };

    for (int i = 0; i <= 200'000; ++i)
    {
        const double x = -20.0 + 40.0 * i / 200'000.0;
        check (x, -0.37 * x);
    }
    for (double a : special)
        for (double b : special)
            check (a, b);

    const FastMath::Double2 y = FastMath::tanh (FastMath::Double2{ nan, 0.5 });
    EXPECT_TRUE (std::isnan (y[0]));
    EXPECT_EQ (y[1], FastMath::tanh (0.5));
}

TEST (FastMath, PairedTanIsTheScalarTanInEachLane)
{
    // Over the filter's whole range (0 .. 0.46 pi) and a little past it, both signs.
    for (int i = 0; i <= 200'000; ++i)
    {
        const double a = -1.6 + 3.2 * i / 200'000.0;
        const double b = 0.61 * a + 0.3;
        const FastMath::Double2 y = FastMath::tan (FastMath::Double2{ a, b });
        ASSERT_EQ (y[0], FastMath::tan (a)) << a;
        ASSERT_EQ (y[1], FastMath::tan (b)) << b;
    }
}

TEST (FastMath, TanStaysWithinItsErrorBoundUpToTheFilterCeiling)
{
    // The voice filter feeds it pi x cutoff / rate for cutoffs from 10 Hz at any rate up to 0.92 x
    // Nyquist: (0, 0.46 pi].
    double worst = 0.0, worstAt = 0.0;

    for (int i = 0; i <= 2'000'000; ++i)
    {
        const double x = FastMath::tanLimit * i / 2'000'000.0;
        for (double s : { x, -x })
        {
            const double e = relativeError (FastMath::tan (s), std::tan (s));
            if (e > worst)
            {
                worst = e;
                worstAt = s;
            }
        }
    }

    // The smallest arguments: 10 Hz at very high sample rates.
    for (double x : { 1.0e-300, 1.0e-9, 3.1415926e-5, 1.0e-4 })
    {
        const double e = relativeError (FastMath::tan (x), std::tan (x));
        if (e > worst)
        {
            worst = e;
            worstAt = x;
        }
    }

    EXPECT_LT (worst, 1.0e-8) << "at " << worstAt;
    EXPECT_EQ (FastMath::tan (0.0), 0.0);
}

TEST (FastMath, PowNearStaysWithinItsErrorBoundAroundTheCentre)
{
    // Centres and exponents as the engine uses them (1.7) and at the ends of the stated range.
    for (const double p : { 1.0, 1.5, 1.7, 2.0 })
        for (const double centre : { 0.001, 0.3, 0.87 })
        {
            const double cp = std::pow (centre, p);
            double worst = 0.0;
            for (int i = -1000; i <= 1000; ++i)
            {
                const double e = FastMath::powNearLimit * i / 1000.0;
                const double exact = std::pow (centre * (1.0 + e), p);
                worst = std::max (worst, std::abs (FastMath::powNear (cp, e, p) - exact) / exact);
            }
            EXPECT_LT (worst, 6.0e-10) << "p " << p << " centre " << centre;
        }
}
