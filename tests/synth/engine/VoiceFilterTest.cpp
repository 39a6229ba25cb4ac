/*
 * Checks VoiceFilter, whose updateCutoff turns a base cutoff, envelope amount, key follow and note
 * into a smoothed cutoff. processSample then runs two biquad low-pass sections, the second bent by
 * tanh, with coefficientsFor exposing the coefficients and nextSelfOscillationSample a sine at the
 * cutoff. In every test prepare comes first and updateCutoff is called each sample before the
 * audio is processed. Later tests compare the cached coefficients, processControlRun and
 * processLanes bit for bit against a from-scratch reference or the per-sample calls. settledCutoff
 * and sineGainDb measure settled cutoff and steady-state gain.
 */
#include "synth/engine/VoiceFilter.h"

#include "common/dsp/FastMath.h"

#include "helpers/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double twoPi = 6.283185307179586;

// Runs the smoothers to rest and returns the settled cutoff.
double settledCutoff (VoiceFilter& filter, double base, double envelope, bool keyFollow, double noteHz)
{
    double fc = 0.0;
    // 4800 calls is 100 ms, long enough for the 20 ms glide described below to finish.
    for (int i = 0; i < (int) sampleRate / 10; ++i)
        fc = filter.updateCutoff (base, envelope, keyFollow, noteHz);
    return fc;
}

// Steady-state gain (dB) of a small sine through the filter at a fixed cutoff.
double sineGainDb (double cutoffHz, double resonance, double sineHz)
{
    VoiceFilter filter;
    filter.prepare (sampleRate);
    constexpr double amplitude = 0.001; // small: the saturating section stays linear
    std::vector<double> out;
    const int n = (int) sampleRate;
    for (int i = 0; i < n; ++i)
    {
        filter.updateCutoff (cutoffHz, 0.0, false, 440.0);
        const double y =
            filter.processSample (amplitude * std::sin (twoPi * sineHz * i / sampleRate), resonance);
        // Only the second half is measured, so the filter's start-up transient does not affect the
        // result.
        if (i >= n / 2)
            out.push_back (y);
    }
    // RMS times sqrt(2) is the output sine's peak, and dividing by the input amplitude gives the
    // gain.
    return testhelpers::gainToDb (testhelpers::rms (out) * std::sqrt (2.0) / amplitude);
}

TEST (VoiceFilter, KeyFollowMovesTheCutoffWithTheNote)
{
    VoiceFilter filter;
    filter.prepare (sampleRate);

    EXPECT_NEAR (settledCutoff (filter, 2000.0, 0.0, false, 220.0), 2000.0, 1e-6);

    const double low = settledCutoff (filter, 2000.0, 0.0, true, 220.0);
    const double high = settledCutoff (filter, 2000.0, 0.0, true, 440.0);
    // Key follow scales the base by note / 140.625 Hz (18000 / 128): 2000 × 220 / 140.625 ≈ 3128.9
    // Hz.
    EXPECT_NEAR (low, 2000.0 * 128.0 / 18000.0 * 220.0, 1e-6);
    EXPECT_NEAR (high / low, 2.0, 1e-9); // an octave up opens the filter an octave

    // Switching key follow glides over 20 ms instead of jumping.
    filter.prepare (sampleRate);
    settledCutoff (filter, 2000.0, 0.0, false, 220.0);
    // Only checks that the first value after switching key follow on stays above 1900 Hz rather
    // than dropping.
    const double first = filter.updateCutoff (2000.0, 0.0, true, 220.0);
    EXPECT_GT (first, 1900.0);
}

struct CutoffCase
{
    double base, envelope, expected;
};

class VoiceFilterCutoffLimits : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P (VoiceFilterCutoffLimits, CutoffStaysBetweenTenHertzAndNearNyquist)
{
    VoiceFilter filter;
    filter.prepare (sampleRate);
    const auto c = GetParam();
    EXPECT_NEAR (settledCutoff (filter, c.base, c.envelope, false, 440.0), c.expected, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, VoiceFilterCutoffLimits,
    ::testing::Values (CutoffCase{ 1000.0, 0.5, 16000.0 },                 // envelope opens 4 octaves
                       CutoffCase{ 1000.0, 1.5, 0.92 * sampleRate / 2.0 }, // 12 octaves: limited
                       CutoffCase{ 60.0, -1.0, 10.0 },                     // floor
                       CutoffCase{ 0.0, 0.0, 10.0 },
                       CutoffCase{ std::numeric_limits<double>::quiet_NaN(), 0.0, 10.0 },
                       CutoffCase{ 1.0e300, 0.0, 0.92 * sampleRate / 2.0 }));

TEST (VoiceFilter, FourPoleLowPassResponse)
{
    // At resonance 0 both sections are critically damped: -6 dB each at the cutoff, 24 dB/octave above.
    EXPECT_NEAR (sineGainDb (1000.0, 0.0, 125.0), 0.0, 0.5);
    // Each critically damped section is -6 dB at its cutoff, so the two together give -12 dB.
    EXPECT_NEAR (sineGainDb (1000.0, 0.0, 1000.0), -12.0, 0.5);
    // 8000 Hz is three octaves above the cutoff, about 72 dB down at 24 dB per octave.
    EXPECT_LT (sineGainDb (1000.0, 0.0, 8000.0), -60.0);
    // Resonance lifts the cutoff region well above the passband.
    EXPECT_GT (sineGainDb (1000.0, 0.9, 1000.0), 20.0);
}

TEST (VoiceFilter, FullResonanceRingsButStaysBounded)
{
    for (double rate : { 22050.0, 48000.0, 192000.0 })
    {
        VoiceFilter filter;
        filter.prepare (rate);
        double peak = 0.0, lateEnergy = 0.0;
        const int n = (int) rate * 2;
        for (int i = 0; i < n; ++i)
        {
            filter.updateCutoff (1000.0, 0.0, false, 440.0);
            // A 100-sample step kicks the filter, silence follows until halfway, then a loud pulse
            // train (10 on every seventh sample, -1 otherwise) drives it into saturation.
            const double x = i < 100 ? 1.0 : (i > n / 2 ? (i % 7 == 0 ? 10.0 : -1.0) : 0.0);
            const double y = filter.processSample (x, 1.0);
            ASSERT_TRUE (std::isfinite (y)) << rate;
            peak = std::max (peak, std::abs (y));
            // This window lies after the kick and before the loud input, so any energy here comes
            // from the filter ringing on its own at resonance 1.
            if (i > n / 4 && i < n / 2)
                lateEnergy += y * y;
        }
        // The bound holds even with input peaks of 10.
        EXPECT_LE (peak, 1.0) << rate;
        EXPECT_GT (lateEnergy, 0.0) << rate; // still ringing long after the kick
    }
}

TEST (VoiceFilter, ExtremeSettingsGiveFiniteOutput)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Covers negative, zero and infinite cutoffs, resonance outside 0 to 1, and key follow
    // toggling every sample with a 100 kHz note.
    for (double rate : { 22050.0, 44100.0, 192000.0 })
        for (double cutoff : { -100.0, 0.0, 10.0, 5000.0, 1.0e9, inf })
            for (double resonance : { -1.0, 0.0, 0.95, 1.0, 3.0 })
                for (double envelope : { -2.0, 0.0, 2.0 })
                {
                    VoiceFilter filter;
                    filter.prepare (rate);
                    for (int i = 0; i < 4096; ++i)
                    {
                        filter.updateCutoff (cutoff, envelope, i % 2 == 0, 1.0e5);
                        // A ±5 square wave with a 64-sample period keeps the saturating section
                        // loaded.
                        const double y = filter.processSample ((i % 64) < 32 ? 5.0 : -5.0, resonance);
                        const double s = filter.nextSelfOscillationSample();
                        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.0)
                            << rate << " " << cutoff << " " << resonance << " " << envelope;
                        ASSERT_TRUE (std::abs (s) <= 1.0);
                    }
                }
}

TEST (VoiceFilter, SelfOscillationSineSitsAtTheCutoff)
{
    VoiceFilter filter;
    filter.prepare (sampleRate);
    std::vector<double> sine;
    for (int i = 0; i < 16384; ++i)
    {
        filter.updateCutoff (1500.0, 0.0, false, 440.0);
        sine.push_back (filter.nextSelfOscillationSample());
    }
    const auto spectrum = testhelpers::computeSpectrum (sine, sampleRate);
    EXPECT_NEAR (testhelpers::peakFrequency (spectrum, 20.0), 1500.0, 5.0);
    // sqrt(0.5) ≈ 0.707 is the RMS of a sine of amplitude 1.
    EXPECT_NEAR (testhelpers::rms (sine), std::sqrt (0.5), 0.01);
}

// The filter keeps everything derived from its inputs until they change. Whatever changes (cutoff,
// envelope amount, resonance, sample rate), and whenever, the output must equal a filter that
// derives everything afresh every sample.
TEST (VoiceFilter, KeptCoefficientsFollowEveryInputChange)
{
    // Derives the cutoff, damping and coefficients afresh on every call, so any stale cached value
    // inside VoiceFilter shows up as a mismatch.
    struct Reference
    {
        double rate = 0.0, s1 = 0.0, s2 = 0.0, t1 = 0.0, t2 = 0.0;

        double process (double x, double base, double envelope, double resonance)
        {
            double fc = std::exp2 (8.0 * envelope) * base;
            fc = std::max (std::min (fc, 0.92 * (rate * 0.5)), 10.0);
            // At resonance 0, k = 2 gives critical damping; at resonance 1, k would be 0, so it is
            // floored at 0.001.
            const double k = std::max (2.0 * (1.0 - resonance), 0.001);
            // The tangent pre-warps the cutoff for the bilinear transform; both sections share the
            // coefficients computed from this value.
            const double g = FastMath::tan (juce::MathConstants<double>::pi * fc / rate);
            const double a = 1.0 + k * g + g * g;
            const double b0 = g * g / a, b1 = 2.0 * b0, a1 = 2.0 * (g * g - 1.0) / a,
                         a2 = (1.0 - k * g + g * g) / a;
            // Transposed direct form II: s1 and s2 hold the first section's state, and t1 and t2
            // the second's.
            const double y1 = b0 * x + s1;
            s1 = b1 * x - a1 * y1 + s2;
            s2 = b0 * x - a2 * y1;
            // Above 44.1 kHz the saturation bends by (44100 / rate)^2 of tanh's amount, within +-1.
            const double v = b0 * y1 + t1;
            // At 96 kHz the weight is (44100 / 96000)^2 ≈ 0.211, so only about a fifth of tanh's
            // bend is applied.
            const double w = rate > 44100.0 ? (44100.0 / rate) * (44100.0 / rate) : 1.0;
            const double y2 = w == 1.0 ? FastMath::tanh (v)
                                       : std::max (-1.0, std::min (1.0, v + w * (FastMath::tanh (v) - v)));
            // The second section's state is fed from the saturated output, so the bend is inside
            // its feedback loop.
            t1 = b1 * y1 - a1 * y2 + t2;
            t2 = b0 * y1 - a2 * y2;
            return y2;
        }
    };

    VoiceFilter filter;
    Reference reference;

    for (double rate : { 44100.0, 96000.0, 22050.0 })
    {
        filter.prepare (rate);
        // Aggregate initialisation sets the rate and zeros all four states, so the comparison
        // assumes prepare also clears the state left over from the previous rate.
        reference = Reference{ rate };

        for (int i = 0; i < 20000; ++i)
        {
            // Each input holds still for a while and then moves, on its own schedule.
            const double base = (i / 700) % 2 == 0 ? 800.0 : 800.0 + 3.0 * (i % 700);
            const double envelope = (i / 1100) % 3 == 0 ? 0.25 : 0.001 * (i % 1100);
            const double resonance = (i / 1300) % 2 == 0 ? 0.3 : 0.0007 * (i % 1300);
            const double x = 0.3 * std::sin (0.05 * i) + ((i % 97) < 3 ? 0.5 : 0.0);

            filter.updateCutoff (base, envelope, false, 440.0);
            // Exact equality means the kept coefficients must be rebuilt whenever any input
            // changes, on that very sample.
            ASSERT_EQ (filter.processSample (x, resonance), reference.process (x, base, envelope, resonance))
                << rate << " Hz, sample " << i;
        }
    }
}

TEST (VoiceFilterControlRuns, RunsGiveExactlyThePerSampleControls)
{
    // The controls of a run (cutoff, coefficients, whistle) against updateCutoff, coefficientsFor and
    // nextSelfOscillationSample called sample by sample, in runs of uneven lengths, for inputs that
    // hold still, sit at the ceiling, move every sample or jump, with smoothers resting or gliding.
    struct Case
    {
        const char* name;
        double (*baseFn) (int);
        double (*envelopeFn) (int);
        double (*resonanceFn) (int);
        bool (*keyFollowFn) (int);
        double (*noteFn) (int);
    };
    const Case cases[] = {
        { "swept at the ceiling", [] (int i) { return 3000.0 + 500.0 * std::sin (0.01 * i); },
          [] (int) { return 0.6; }, [] (int) { return 0.4; }, [] (int) { return false; },
          [] (int) { return 220.0; } },
        { "swept below the ceiling", [] (int i) { return 900.0 + 500.0 * std::sin (0.01 * i); },
          [] (int) { return 0.1; }, [] (int) { return 0.4; }, [] (int) { return false; },
          [] (int) { return 220.0; } },
        { "steady, resonance jumps", [] (int) { return 1200.0; }, [] (int) { return 0.0; },
          [] (int i) { return i < 300 ? 0.2 : 0.95; }, [] (int) { return false; },
          [] (int) { return 220.0; } },
        { "envelope moving", [] (int) { return 1200.0; }, [] (int i) { return 0.3 * std::exp (-0.002 * i); },
          [] (int) { return 0.5; }, [] (int) { return false; }, [] (int) { return 220.0; } },
        { "key follow and note gliding", [] (int) { return 5000.0; }, [] (int) { return 0.05; },
          [] (int) { return 0.5; }, [] (int i) { return i > 200; },
          [] (int i) { return i < 500 ? 110.0 : 440.0; } },
        { "key follow held, envelope and resonance moving", [] (int i) { return 4000.0 + 3.0 * (i % 200); },
          [] (int i) { return 0.2 * std::exp (-0.003 * i); }, [] (int i) { return 0.5 + 0.0003 * i; },
          [] (int) { return true; }, [] (int) { return 330.0; } },
        { "not a number, then back", [] (int i) { return i > 100 && i < 140 ? std::nan ("") : 700.0; },
          [] (int) { return 0.0; }, [] (int) { return 0.3; }, [] (int) { return false; },
          [] (int) { return 220.0; } },
    };
    // The run lengths sum to 365 and repeat, so the 1500 samples cross run boundaries at many
    // different points.
    constexpr int runLengths[] = { 128, 1, 37, 64, 5, 128, 2 };
    constexpr int numSamples = 1500;

    for (double rate : { 44100.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            // quiet passes nullptr for the sine output, so its phase is only checked to within
            // 1e-9 of a table point, not exactly.
            VoiceFilter perSample, runs, quiet;
            for (auto* f : { &perSample, &runs, &quiet })
                f->prepare (rate);

            std::vector<float> base ((size_t) numSamples), resonance ((size_t) numSamples);
            std::vector<double> envelope ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                base[(size_t) i] = (float) c.baseFn (i);
                envelope[(size_t) i] = c.envelopeFn (i);
                resonance[(size_t) i] = (float) c.resonanceFn (i);
            }

            for (int start = 0, r = 0; start < numSamples; ++r)
            {
                const int n = std::min (runLengths[r % 7], numSamples - start);
                // Key follow and note are single values per run, so they are read once at the
                // run's start.
                const bool keyFollow = c.keyFollowFn (start);
                const double note = c.noteFn (start);
                std::vector<VoiceFilter::Coefficients> coefficients ((size_t) n),
                    quietCoefficients ((size_t) n);
                std::vector<double> sine ((size_t) n);
                const auto s = (size_t) start;
                runs.processControlRun (&base[s], &envelope[s], &resonance[s], keyFollow, note,
                                        coefficients.data(), sine.data(), n);
                quiet.processControlRun (&base[s], &envelope[s], &resonance[s], keyFollow, note,
                                         quietCoefficients.data(), nullptr, n);

                for (int i = 0; i < n; ++i)
                {
                    const auto k = (size_t) i;
                    perSample.updateCutoff (base[s + k], envelope[s + k], keyFollow, note);
                    const auto expected = perSample.coefficientsFor (resonance[s + k]);
                    const double expectedSine = perSample.nextSelfOscillationSample();
                    // The coefficients must match whether or not the sine output was requested.
                    for (const auto* got : { &coefficients[k], &quietCoefficients[k] })
                    {
                        ASSERT_EQ (got->b0, expected.b0)
                            << c.name << ", " << rate << " Hz, sample " << start + i;
                        ASSERT_EQ (got->b1, expected.b1) << c.name << ", sample " << start + i;
                        ASSERT_EQ (got->a1, expected.a1) << c.name << ", sample " << start + i;
                        ASSERT_EQ (got->a2, expected.a2) << c.name << ", sample " << start + i;
                    }
                    ASSERT_EQ (sine[k], expectedSine)
                        << c.name << ", " << rate << " Hz, sample " << start + i;
                }
                ASSERT_EQ (runs.getCutoff(), perSample.getCutoff()) << c.name;
                ASSERT_EQ (runs.getSelfOscillationPhase(), perSample.getSelfOscillationPhase()) << c.name;
                // Unheard, the whistle's phase may move in one step: within 1e-9 of a table point.
                const double size = (double) sineTableSize;
                const double drift =
                    std::abs (quiet.getSelfOscillationPhase() - perSample.getSelfOscillationPhase());
                // The phase wraps at sineTableSize, so the drift is measured around the circle;
                // min(drift, size - drift) treats phases just either side of the wrap as close.
                ASSERT_LT (std::min (drift, size - drift), 1.0e-9) << c.name << ", " << rate << " Hz";
                start += n;
            }
        }
    }
}

TEST (VoiceFilterLanes, EachLaneGivesExactlyWhatItsOwnFilterGives)
{
    // Lanes run side by side (in vector pairs and alone); every lane must give processSample's
    // numbers bit for bit, with the full bend (44.1 kHz) and the lighter, clamped one (96 kHz), loud
    // enough to saturate and with coefficients changing every sample.
    constexpr int numSamples = 96;
    for (double rate : { 44100.0, 96000.0 })
    {
        for (int numLanes : { 1, 2, 3, 5, 8, 12 })
        {
            // Each lane has a reference filter run through processSample on the same inputs and
            // coefficients, and its expected outputs are recorded.
            std::vector<VoiceFilter> laneFilters ((size_t) numLanes), references ((size_t) numLanes);
            std::vector<std::vector<VoiceFilter::Coefficients>> coefficients ((size_t) numLanes);
            std::vector<std::vector<double>> inputs ((size_t) numLanes), outputs ((size_t) numLanes),
                expected ((size_t) numLanes);
            std::vector<VoiceFilter::Lane> lanes;

            for (int k = 0; k < numLanes; ++k)
            {
                const auto lane = (size_t) k;
                laneFilters[lane].prepare (rate);
                references[lane].prepare (rate);
                for (int i = 0; i < numSamples; ++i)
                {
                    const double resonance = 0.7 + 0.003 * i;
                    // Amplitude 3 drives the tanh section well into saturation, and each lane gets
                    // a different frequency.
                    const double x = 3.0 * std::sin (0.05 * (i + 1) * (k + 1));
                    // The cutoff rises 25 Hz per sample and differs by 40 Hz between lanes, so no
                    // two samples share coefficients.
                    references[lane].updateCutoff (300.0 + 40.0 * k + 25.0 * i, 0.0, false, 440.0);
                    coefficients[lane].push_back (references[lane].coefficientsFor (resonance));
                    inputs[lane].push_back (x);
                    expected[lane].push_back (references[lane].processSample (x, resonance));
                }
                outputs[lane].resize ((size_t) numSamples);
                lanes.push_back ({ &laneFilters[lane], coefficients[lane].data(), inputs[lane].data(),
                                   outputs[lane].data() });
            }

            // Two runs, so the states carried from one run to the next are checked too.
            VoiceFilter::processLanes (lanes.data(), numLanes, numSamples / 2);
            // Each pointer moves past the 48 samples already processed, so the second call
            // continues from the first call's filter state.
            for (auto& lane : lanes)
            {
                lane.coefficients += numSamples / 2;
                lane.input += numSamples / 2;
                lane.output += numSamples / 2;
            }
            VoiceFilter::processLanes (lanes.data(), numLanes, numSamples / 2);

            for (int k = 0; k < numLanes; ++k)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (outputs[(size_t) k][(size_t) i], expected[(size_t) k][(size_t) i])
                        << rate << " Hz, " << numLanes << " lanes, lane " << k << ", sample " << i;
        }
    }
}
} // namespace
