#pragma once

#include <vector>

// Spectrum and level measurements for tests that judge audio by numbers.
namespace testhelpers
{
// One-sided power spectrum of a Blackman-Harris windowed block (side lobes about -92 dB, main lobe
// +-4 bins). Powers are scaled so that the bins of a band sum to the mean-square level of the signal
// in that band: a sine of amplitude A sums to A^2 / 2 over its main lobe.
struct Spectrum
{
    double sampleRate = 44100.0; // Hz
    int fftSize = 0;             // samples analysed (a power of two)
    std::vector<double> power;   // fftSize / 2 + 1 bins, bin k at k * sampleRate / fftSize Hz

    double binWidth() const { return sampleRate / fftSize; }         // Hz per bin
    double binFrequency (int bin) const { return bin * binWidth(); } // Hz
    int binFor (double hz) const;                                    // nearest bin, clamped
    int numBins() const { return static_cast<int> (power.size()); }
};

// Spectrum of the first fftSize samples, fftSize being the largest power of two <= numSamples
// (numSamples >= 16).
Spectrum computeSpectrum (const float* samples, int numSamples, double sampleRate);
Spectrum computeSpectrum (const double* samples, int numSamples, double sampleRate);
Spectrum computeSpectrum (const std::vector<float>& samples, double sampleRate);
Spectrum computeSpectrum (const std::vector<double>& samples, double sampleRate);

// Mean-square power of the bins whose centre lies in [loHz, hiHz].
double bandEnergy (const Spectrum& s, double loHz, double hiHz);
// The same in dB (10 log10, floor -300 dB).
double bandEnergyDb (const Spectrum& s, double loHz, double hiHz);
// Mean-square power of every bin except DC.
double totalEnergy (const Spectrum& s);

// Power of the bins farther than guardBins from every multiple of f0 (DC included as multiple 0):
// what a periodic signal with fundamental f0 puts between its harmonics (aliases, noise).
double inharmonicEnergy (const Spectrum& s, double f0, int guardBins = 8);

// Frequency (Hz) of the strongest bin in [loHz, hiHz] (hiHz < 0: up to Nyquist), refined by a
// parabola through the log powers of its neighbours.
double peakFrequency (const Spectrum& s, double loHz = 0.0, double hiHz = -1.0);

// Root-mean-square level and the same in dBFS (floor -300 dB).
double rms (const float* samples, int numSamples);
double rms (const double* samples, int numSamples);
double rms (const std::vector<float>& samples);
double rms (const std::vector<double>& samples);
double gainToDb (double gain);   // 20 log10
double powerToDb (double power); // 10 log10
} // namespace testhelpers
