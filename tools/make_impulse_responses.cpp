// Writes the speaker emulation's five cabinet impulse responses (mono 32-bit float WAV) into a folder:
//   make_impulse_responses resources/ir
//
// The cabinet is modelled, not measured: a small closed box with a low-end resonance, a mid-range
// presence lift, a cone break-up peak and a steep roll-off above 5 kHz. The same analogue model is
// rendered at each sample rate through pre-warped bilinear biquads, so the five files sound alike.
// Every file is 0.122 s long, peaks at 1.0 about 1 ms in, and sums to (almost) zero, so the
// convolution adds no DC.
//
// Build by hand:  g++ -std=c++17 -O2 -o /tmp/make_impulse_responses tools/make_impulse_responses.cpp
// or through CMake as the target make_impulse_responses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;

    double process (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};

// Analogue prototype b(s)/a(s) with s normalised to the corner, mapped with the corner pre-warped.
Biquad bilinear (double sampleRate, double cornerHz, double nb0, double nb1, double nb2, double na0,
                 double na1, double na2)
{
    const double k = 1.0 / std::tan (pi * cornerHz / sampleRate); // s = k (1 - z^-1) / (1 + z^-1)
    const double k2 = k * k;
    const double a0 = na2 * k2 + na1 * k + na0;

    Biquad f;
    f.b0 = (nb2 * k2 + nb1 * k + nb0) / a0;
    f.b1 = (2.0 * nb0 - 2.0 * nb2 * k2) / a0;
    f.b2 = (nb2 * k2 - nb1 * k + nb0) / a0;
    f.a1 = (2.0 * na0 - 2.0 * na2 * k2) / a0;
    f.a2 = (na2 * k2 - na1 * k + na0) / a0;
    return f;
}

Biquad highpass (double sr, double hz, double q)
{
    return bilinear (sr, hz, 0, 0, 1, 1, 1.0 / q, 1);
}
Biquad lowpass (double sr, double hz, double q)
{
    return bilinear (sr, hz, 1, 0, 0, 1, 1.0 / q, 1);
}

Biquad peak (double sr, double hz, double q, double dB)
{
    const double a = std::pow (10.0, dB / 40.0);
    return bilinear (sr, hz, 1, a / q, 1, 1, 1.0 / (a * q), 1);
}

// The cabinet: a closed box resonating around 110 Hz, a presence lift, the cone's break-up peak and
// dip, and a 24 dB/oct roll-off where a small driver runs out of treble.
std::vector<Biquad> cabinet (double sr)
{
    return {
        highpass (sr, 85.0, 1.1),     // box resonance above the low cut
        highpass (sr, 40.0, 0.7),     // keeps sub-sonic energy (and the DC sum) out
        peak (sr, 180.0, 1.2, -3.0),  // boxy low-mid scoop
        peak (sr, 1400.0, 1.0, 3.5),  // presence
        peak (sr, 2700.0, 2.5, 5.0),  // cone break-up
        peak (sr, 4000.0, 3.0, -7.0), // dip just after the break-up
        lowpass (sr, 5200.0, 0.9),    // driver roll-off, two stages
        lowpass (sr, 5600.0, 0.6),
    };
}

std::vector<float> render (double sampleRate, int frames)
{
    // Render long enough for the low resonance to ring out, then place the main peak at 1 ms.
    const int longFrames = frames * 2;
    std::vector<double> h ((size_t) longFrames, 0.0);
    auto chain = cabinet (sampleRate);

    for (int i = 0; i < longFrames; ++i)
    {
        double x = i == 0 ? 1.0 : 0.0;
        for (auto& f : chain)
            x = f.process (x);
        h[(size_t) i] = x;
    }

    const auto peakIt = std::max_element (h.begin(), h.end(),
                                          [] (double a, double b) { return std::abs (a) < std::abs (b); });
    const int peakIndex = (int) (peakIt - h.begin());
    const double polarity = *peakIt < 0 ? -1.0 : 1.0;
    const int target = (int) std::lround (0.001 * sampleRate);
    const int shift = std::max (0, target - peakIndex);

    std::vector<double> out ((size_t) frames, 0.0);
    for (int i = shift; i < frames; ++i)
        out[(size_t) i] = polarity * h[(size_t) (i - shift)];

    // Fade the last 40 % out with a half cosine so the cut is inaudible.
    const int fadeStart = frames * 6 / 10;
    for (int i = fadeStart; i < frames; ++i)
    {
        const double t = (double) (i - fadeStart) / (double) (frames - fadeStart);
        out[(size_t) i] *= 0.5 * (1.0 + std::cos (pi * t));
    }

    // The high-pass already removes DC; spread the truncation's small remainder over the tail so the
    // sum comes out at zero.
    double sum = 0.0, weight = 0.0;
    for (int i = 0; i < frames; ++i)
        sum += out[(size_t) i];
    for (int i = fadeStart; i < frames; ++i)
        weight += std::sin (pi * (i - fadeStart) / (double) (frames - fadeStart));
    for (int i = fadeStart; i < frames; ++i)
        out[(size_t) i] -= sum * std::sin (pi * (i - fadeStart) / (double) (frames - fadeStart)) / weight;

    double maxAbs = 0.0;
    for (auto v : out)
        maxAbs = std::max (maxAbs, std::abs (v));

    std::vector<float> result ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        result[(size_t) i] = (float) (out[(size_t) i] / maxAbs);
    result[(size_t) (std::max_element (result.begin(), result.end()) - result.begin())] = 1.0f;
    return result;
}

void put32 (std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back ((char) ((v >> (8 * i)) & 0xff));
}

void put16 (std::string& s, uint16_t v)
{
    s.push_back ((char) (v & 0xff));
    s.push_back ((char) (v >> 8));
}

void putFloat (std::string& s, float f)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &f, sizeof bits);
    put32 (s, bits);
}

// RIFF/WAVE, format 3 (IEEE float), 32 bits, mono. With `withPeak` the file also carries the "fact"
// chunk (frame count) and a "PEAK" chunk (version, time stamp, peak value and its position).
std::string wavFile (const std::vector<float>& samples, uint32_t sampleRate, bool withPeak)
{
    const auto frames = (uint32_t) samples.size();
    std::string body;
    body += "WAVE";

    body += "fmt ";
    put32 (body, 16);
    put16 (body, 3); // IEEE float
    put16 (body, 1); // mono
    put32 (body, sampleRate);
    put32 (body, sampleRate * 4); // bytes per second
    put16 (body, 4);              // bytes per frame
    put16 (body, 32);             // bits per sample

    if (withPeak)
    {
        body += "fact";
        put32 (body, 4);
        put32 (body, frames);

        const auto peakPos = (uint32_t) (std::max_element (samples.begin(), samples.end()) - samples.begin());
        body += "PEAK";
        put32 (body, 16);
        put32 (body, 1); // version
        put32 (body, 0); // time stamp: left at zero so the files are reproducible
        putFloat (body, samples[peakPos]);
        put32 (body, peakPos);
    }

    body += "data";
    put32 (body, frames * 4);
    for (auto v : samples)
        putFloat (body, v);

    std::string file = "RIFF";
    put32 (file, (uint32_t) body.size());
    return file + body;
}

struct Response
{
    const char* name;
    uint32_t sampleRate;
    int frames;
    bool withPeak;
};

constexpr Response responses[] = {
    { "ImpulseResponse44k", 44100, 5378, false },   { "ImpulseResponse48k", 48000, 5854, true },
    { "ImpulseResponse88k", 88200, 10756, true },   { "ImpulseResponse96k", 96000, 11707, false },
    { "ImpulseResponse192k", 192000, 23414, true },
};
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    for (const auto& r : responses)
    {
        const auto samples = render (r.sampleRate, r.frames);
        const auto bytes = wavFile (samples, r.sampleRate, r.withPeak);
        const std::string path = std::string (argv[1]) + "/" + r.name + ".wav";

        std::ofstream out (path, std::ios::binary);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        if (!out)
        {
            std::fprintf (stderr, "could not write %s\n", path.c_str());
            return 1;
        }

        double sum = 0.0;
        for (auto v : samples)
            sum += v;
        std::printf ("%s: %d frames, %zu bytes, sum %.2e\n", path.c_str(), r.frames, bytes.size(), sum);
    }
    return 0;
}
