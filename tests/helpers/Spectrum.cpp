/*
 * Computes windowed power spectra and level figures for audio tests. Every computeSpectrum
 * overload goes through spectrumOf, which windows the largest power-of-two prefix of the samples,
 * runs the local radix-2 fft and scales the bins to mean-square power. The band, total, inharmonic
 * and peak queries then read the Spectrum's power vector by bin index, while the rms and dB
 * helpers work directly on samples or values.
 */
#include "Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testhelpers
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// In-place iterative radix-2 FFT (double precision, so quiet bins are not buried in rounding).
void fft (std::vector<std::complex<double>>& x)
{
    // n must be a power of two, which spectrumOf ensures. This loop puts the samples in
    // bit-reversed order: j holds the reverse of i, advanced by adding one with the carry running
    // from the top bit down. For n = 8, i = 1 pairs with 4 and i = 3 with 6. Swapping only when i
    // < j exchanges each pair once.
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }

    // Butterfly stages of width 2, 4, … n. The twiddle factor w steps by e^(−2πi/len), which gives
    // the forward transform.
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -2.0 * pi / static_cast<double> (len);
        const std::complex<double> wLen (std::cos (angle), std::sin (angle));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = x[i + k];
                const auto v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                w *= wLen;
            }
        }
    }
}

template <typename T>
Spectrum spectrumOf (const T* samples, int numSamples, double sampleRate)
{
    Spectrum s;
    s.sampleRate = sampleRate;
    int n = 1;
    // For example, 3000 samples give n = 2048, and the last 952 samples are ignored.
    while (n * 2 <= numSamples)
        n *= 2;
    s.fftSize = n;

    const auto size = static_cast<size_t> (n);
    std::vector<std::complex<double>> x (size);
    double windowPower = 0.0;
    for (size_t i = 0; i < size; ++i)
    {
        // Four-term Blackman-Harris.
        const double phase = 2.0 * pi * static_cast<double> (i) / static_cast<double> (n);
        const double w = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase) -
                         0.01168 * std::cos (3.0 * phase);
        windowPower += w * w;
        x[i] = static_cast<double> (samples[i]) * w;
    }

    fft (x);

    s.power.resize (size / 2 + 1);
    // By Parseval, the two-sided |X|² sum equals about n·Σw² times the signal's mean square, so
    // dividing by n·Σw² turns the bins into shares of the mean square.
    const double scale = 1.0 / (static_cast<double> (n) * windowPower);
    for (size_t k = 0; k <= size / 2; ++k)
    {
        // The DC and Nyquist bins have no mirror image in the two-sided spectrum, so they are not
        // doubled.
        const double onesided = (k == 0 || k == size / 2) ? 1.0 : 2.0;
        s.power[k] = onesided * std::norm (x[k]) * scale;
    }
    return s;
}

template <typename T>
double rmsOf (const T* samples, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    return std::sqrt (sum / numSamples);
}
} // namespace

int Spectrum::binFor (double hz) const
{
    // At 44.1 kHz with fftSize 4096, a bin is 10.77 Hz, so 1000 Hz maps to 92.88, which rounds to
    // bin 93. Negative frequencies and frequencies past Nyquist clamp to the end bins.
    const int bin = static_cast<int> (std::lround (hz / binWidth()));
    return std::clamp (bin, 0, numBins() - 1);
}

Spectrum computeSpectrum (const float* samples, int numSamples, double sampleRate)
{
    return spectrumOf (samples, numSamples, sampleRate);
}

Spectrum computeSpectrum (const double* samples, int numSamples, double sampleRate)
{
    return spectrumOf (samples, numSamples, sampleRate);
}

Spectrum computeSpectrum (const std::vector<float>& samples, double sampleRate)
{
    return spectrumOf (samples.data(), static_cast<int> (samples.size()), sampleRate);
}

Spectrum computeSpectrum (const std::vector<double>& samples, double sampleRate)
{
    return spectrumOf (samples.data(), static_cast<int> (samples.size()), sampleRate);
}

double bandEnergy (const Spectrum& s, double loHz, double hiHz)
{
    double sum = 0.0;
    for (int k = 0; k < s.numBins(); ++k)
    {
        const double f = s.binFrequency (k);
        // Both ends are inclusive, and a band narrower than a bin may hold no bin centre at all,
        // in which case the result is 0.
        if (f >= loHz && f <= hiHz)
            sum += s.power[static_cast<size_t> (k)];
    }
    return sum;
}

double bandEnergyDb (const Spectrum& s, double loHz, double hiHz)
{
    return powerToDb (bandEnergy (s, loHz, hiHz));
}

double totalEnergy (const Spectrum& s)
{
    double sum = 0.0;
    for (size_t k = 1; k < s.power.size(); ++k)
        sum += s.power[k];
    return sum;
}

double inharmonicEnergy (const Spectrum& s, double f0, int guardBins)
{
    const double harmonicSpacing = f0 / s.binWidth(); // in bins
    double sum = 0.0;
    for (int k = 0; k < s.numBins(); ++k)
    {
        // With f0 = 440 and a bin width of 10.77 Hz, the spacing is 40.87 bins. Bin 60 lies 19.1
        // bins from 40.87 and counts; bin 45 lies 4.1 away and does not.
        const double nearest = std::round (k / harmonicSpacing) * harmonicSpacing;
        if (std::abs (k - nearest) > guardBins)
            sum += s.power[static_cast<size_t> (k)];
    }
    return sum;
}

double peakFrequency (const Spectrum& s, double loHz, double hiHz)
{
    // Starting at bin 1 leaves out DC.
    const int lo = std::max (1, s.binFor (loHz));
    const int hi = hiHz < 0.0 ? s.numBins() - 1 : s.binFor (hiHz);
    int best = lo;
    // The strict > keeps the lowest bin on ties, and if hi < lo the result stays at lo.
    for (int k = lo; k <= hi; ++k)
        if (s.power[static_cast<size_t> (k)] > s.power[static_cast<size_t> (best)])
            best = k;

    double offset = 0.0;
    // The vertex of a parabola through three log powers lies at 0.5(a − c)/(a − 2b + c) bins. It
    // is applied only when the parabola opens downward. For a = −2, b = 0, c = −1 the offset is
    // +0.17, toward the stronger neighbour. 1e-300 keeps log off zero.
    if (best > 0 && best < s.numBins() - 1)
    {
        const double a = std::log (s.power[static_cast<size_t> (best - 1)] + 1e-300);
        const double b = std::log (s.power[static_cast<size_t> (best)] + 1e-300);
        const double c = std::log (s.power[static_cast<size_t> (best + 1)] + 1e-300);
        const double denominator = a - 2.0 * b + c;
        if (denominator < 0.0)
            offset = 0.5 * (a - c) / denominator;
    }
    return (best + offset) * s.binWidth();
}

double rms (const float* samples, int numSamples)
{
    return rmsOf (samples, numSamples);
}

double rms (const double* samples, int numSamples)
{
    return rmsOf (samples, numSamples);
}

double rms (const std::vector<float>& samples)
{
    return rmsOf (samples.data(), static_cast<int> (samples.size()));
}

double rms (const std::vector<double>& samples)
{
    return rmsOf (samples.data(), static_cast<int> (samples.size()));
}

double gainToDb (double gain)
{
    // A gain of 1e-15 is −300 dB, and so is a power of 1e-30, so both helpers share the same
    // floor.
    return gain > 1e-15 ? 20.0 * std::log10 (gain) : -300.0;
}

double powerToDb (double power)
{
    return power > 1e-30 ? 10.0 * std::log10 (power) : -300.0;
}
} // namespace testhelpers
