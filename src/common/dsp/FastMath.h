#pragma once

// Stand-ins for the transcendental functions that run per sample: tanh and tan inside the saturating
// filters and shapers (the voice filter, the battery stage, the drive and the speaker's saturator),
// and a power near a known one in the modulation. tanh and tan are truncated Lambert continued
// fractions, written out as one polynomial over another with their exact integer coefficients, so
// each costs a handful of multiply-adds and one division instead of a library call; the power is a
// short series. Their largest relative errors against the std:: functions are stated below and
// checked over the whole input range by the unit tests.
class FastMath
{
public:
    // Beyond this magnitude tanh is taken as exactly +-1 (1 - tanh (7) = 1.7e-6).
    static constexpr double tanhSaturation = 7.0;

    // Largest argument the tangent is accurate for: the voice filter's prewarping never goes past
    // pi x 0.46 (its cutoff is held at or below 0.92 x Nyquist).
    static constexpr double tanLimit = 3.14159265358979323846 * 0.46;

    // tanh (x) for any double. Maximum relative error 2e-6 over the whole real line (the fraction
    // is worst just inside +-7, the saturation just outside); the result never leaves -1..1, is odd,
    // and a NaN stays NaN. Ten terms of x / (1 + x^2 / (3 + x^2 / (5 + ... / 19))).
    static double tanh (double x) noexcept
    {
        if (x >= tanhSaturation)
            return 1.0;
        if (x <= -tanhSaturation)
            return -1.0;

        // Both polynomials in z = x^2 are evaluated in pairs of terms (Estrin's scheme) rather than
        // term by term: the filters call this inside their feedback loops, where the length of the
        // chain of dependent operations sets the speed.
        const double z = x * x;
        const double z2 = z * z;
        const double p = (654729075.0 + 91891800.0 * z) + z2 * ((2837835.0 + 25740.0 * z) + 55.0 * z2);
        const double q =
            (654729075.0 + 310134825.0 * z) + z2 * ((18918900.0 + 315315.0 * z) + z2 * (1485.0 + z));
        return x * p / q;
    }

    // Two doubles side by side, as the compiler's portable vector type.
    typedef double Double2 __attribute__ ((vector_size (16)));

    // tanh of both lanes, each bit for bit what tanh (double) gives: the same operations in the same
    // order. Lets two channels' saturating feedback loops run side by side unchanged.
    static Double2 tanh (Double2 x) noexcept
    {
        const Double2 z = x * x;
        const Double2 z2 = z * z;
        const Double2 p = (654729075.0 + 91891800.0 * z) + z2 * ((2837835.0 + 25740.0 * z) + 55.0 * z2);
        const Double2 q =
            (654729075.0 + 310134825.0 * z) + z2 * ((18918900.0 + 315315.0 * z) + z2 * (1485.0 + z));
        const Double2 fraction = x * p / q;
        const Double2 one = { 1.0, 1.0 };
        return x >= tanhSaturation ? one : (x <= -tanhSaturation ? -one : fraction);
    }

    // tan (x) for |x| <= tanLimit (1.445). Maximum relative error 1e-8 over that range. Seven terms
    // of x / (1 - x^2 / (3 - x^2 / (5 - ... / 13))).
    static double tan (double x) noexcept
    {
        const double z = x * x;
        const double p = ((378.0 - z) * z - 17325.0) * z + 135135.0;
        const double q = ((3150.0 - 28.0 * z) * z - 62370.0) * z + 135135.0;
        return x * p / q;
    }

    // tan of both lanes, each bit for bit what tan (double) gives (the same operations in the same
    // order).
    static Double2 tan (Double2 x) noexcept
    {
        const Double2 z = x * x;
        const Double2 p = ((378.0 - z) * z - 17325.0) * z + 135135.0;
        const Double2 q = ((3150.0 - 28.0 * z) * z - 62370.0) * z + 135135.0;
        return x * p / q;
    }

    // Largest |e| powNear is accurate for (+-1.2 % around the centre).
    static constexpr double powNearLimit = 0.012;

    // x^p for x = c (1 + e) close to a centre c whose power cp = c^p is known: cp (1 + e)^p by the
    // first four terms of the binomial series. For |e| <= powNearLimit and 1 <= p <= 2 the relative
    // error is below 6e-10 (the size of the first term left out), far below a float's rounding; a library
    // power per sample becomes four multiply-adds.
    static double powNear (double cp, double e, double p) noexcept
    {
        const double c2 = p * (p - 1.0) / 2.0;
        const double c3 = c2 * (p - 2.0) / 3.0;
        return cp * (1.0 + e * (p + e * (c2 + e * c3)));
    }
};
