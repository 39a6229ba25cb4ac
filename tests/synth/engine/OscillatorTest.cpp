/*
 * Tests the naive Oscillator and the band-limited PolyBLEPOscillator, which share waveform
 * constants and a process-wide sample rate. The fixture pins Oscillator::mSampleRate to 44.1 kHz,
 * and its helpers set shape, frequency and width before pulling samples one at a time. Coverage
 * includes aliasing measured through FFT spectra, pulse duty cycles, the Nyquist clamp on the
 * phase increment, and noise bounds matched against juce::Random. It also checks that skipped
 * samples and whole runs leave exactly the state that sample-by-sample rendering leaves.
 */
#include "helpers/Spectrum.h"
#include "synth/engine/PolyBLEPOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;

// Every test runs at 44.1 kHz and leaves the process-wide rate as it found it.
class OscillatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Oscillators are built inside each test body, after SetUp, so every increment computed
        // there uses 44.1 kHz; tests that change the static rate are undone in TearDown.
        savedRate = Oscillator::mSampleRate;
        Oscillator::mSampleRate = sampleRate;
    }
    void TearDown() override { Oscillator::mSampleRate = savedRate; }

    // Pulls outputs through nextSample, so phase, noise generator and any integrator advance just
    // as they would for a normal caller.
    static std::vector<double> render (Oscillator& osc, int numSamples)
    {
        std::vector<double> out (static_cast<size_t> (numSamples));
        for (auto& s : out)
            s = osc.nextSample();
        return out;
    }

    // The default width of 0 leaves square at one half and narrowPulse at seven eighths high, as
    // the duty-cycle cases show; only variablePulse is given other widths.
    static void setUp (Oscillator& osc, int waveform, double hz, float width = 0.0f)
    {
        osc.setWaveform (waveform);
        osc.setFrequency (hz);
        osc.setPulseWidth (width);
    }

    // Counts only samples strictly above zero, so a sample of exactly 0 counts as low. A 100 Hz
    // square over 40 cycles of 441 samples gives about 8820 of 17640 high, i.e. 0.5.
    static double fractionHigh (const std::vector<double>& x)
    {
        int high = 0;
        for (auto s : x)
            high += s > 0.0 ? 1 : 0;
        return static_cast<double> (high) / static_cast<double> (x.size());
    }

    // Overwritten in SetUp before any test body runs.
    double savedRate = 44100.0;
};

//--------------------------------------------------------------------------------------------------
// Aliasing: a high note's harmonics above Nyquist fold back between the true harmonics. The step
// correction must push that inharmonic energy well below the naive oscillator's.
class PolyBLEPAliasingTest : public OscillatorTest, public ::testing::WithParamInterface<int>
{
};

TEST_P (PolyBLEPAliasingTest, FoldedHarmonicsAreWellBelowTheNaiveOscillator)
{
    // 65536 samples at 44.1 kHz give bins about 0.67 Hz apart, narrow enough to separate folded
    // components from the harmonics of 4987 Hz.
    constexpr int fftSize = 65536;
    constexpr double f0 = 4987.0; // high enough for strong folding, not a divisor of the rate
    const int waveform = GetParam();

    Oscillator naive;
    PolyBLEPOscillator blep;
    setUp (naive, waveform, f0);
    setUp (blep, waveform, f0);

    const auto naiveSpectrum = testhelpers::computeSpectrum (render (naive, fftSize), sampleRate);
    const auto blepSpectrum = testhelpers::computeSpectrum (render (blep, fftSize), sampleRate);

    // Alias level is inharmonic energy as a share of total energy, in dB, so it does not depend on
    // output level. The band-limited figure must sit at least 10 dB under the naive one.
    const double naiveAliasDb = testhelpers::powerToDb (testhelpers::inharmonicEnergy (naiveSpectrum, f0) /
                                                        testhelpers::totalEnergy (naiveSpectrum));
    const double blepAliasDb = testhelpers::powerToDb (testhelpers::inharmonicEnergy (blepSpectrum, f0) /
                                                       testhelpers::totalEnergy (blepSpectrum));

    EXPECT_GT (naiveAliasDb, -30.0) << "the naive reference should alias clearly";
    EXPECT_LT (blepAliasDb, naiveAliasDb - 10.0);

    // The wanted harmonics survive: same fundamental level within 1 dB.
    EXPECT_NEAR (testhelpers::bandEnergyDb (blepSpectrum, f0 - 30.0, f0 + 30.0),
                 testhelpers::bandEnergyDb (naiveSpectrum, f0 - 30.0, f0 + 30.0), 1.0);
}

// Only the shapes with hard steps are compared, since the step correction is what removes their
// folding.
INSTANTIATE_TEST_SUITE_P (SteppedWaveforms, PolyBLEPAliasingTest,
                          ::testing::Values (Oscillator::saw, Oscillator::square, Oscillator::narrowPulse));

//--------------------------------------------------------------------------------------------------
TEST_F (OscillatorTest, PulseDutyCycles)
{
    struct Case
    {
        int waveform;
        float width;
        double expectedHigh;
    };
    // The variablePulse cases fit a high fraction of 1 − width / 2: width 0.2 gives 0.9, 1.0 gives
    // 0.5, and 1.4 gives 0.3.
    const Case cases[] = {
        { Oscillator::square, 0.0f, 0.5 },        { Oscillator::narrowPulse, 0.0f, 7.0 / 8.0 },
        { Oscillator::variablePulse, 1.4f, 0.3 }, { Oscillator::variablePulse, 1.0f, 0.5 },
        { Oscillator::variablePulse, 0.2f, 0.9 },
    };

    // 100 Hz is exactly 441 samples per cycle: count whole cycles.
    constexpr int numSamples = 441 * 40;
    for (const auto& c : cases)
    {
        Oscillator naive;
        PolyBLEPOscillator blep;
        setUp (naive, c.waveform, 100.0, c.width);
        setUp (blep, c.waveform, 100.0, c.width);
        EXPECT_NEAR (fractionHigh (render (naive, numSamples)), c.expectedHigh, 0.003)
            << "naive, waveform " << c.waveform << " width " << c.width;
        // The band-limited check allows 0.006 rather than 0.003, because its corrected samples
        // near each edge may land on either side of zero.
        EXPECT_NEAR (fractionHigh (render (blep, numSamples)), c.expectedHigh, 0.006)
            << "band-limited, waveform " << c.waveform << " width " << c.width;
    }
}

TEST_F (OscillatorTest, IncrementIsClampedAtNyquist)
{
    Oscillator osc;
    // 30000 Hz lies above Nyquist (22050 Hz), so the increment stops at pi, half a cycle per
    // sample, while frequency keeps the requested value.
    osc.setFrequency (30000.0);
    EXPECT_DOUBLE_EQ (osc.increment, juce::MathConstants<double>::pi);
    EXPECT_DOUBLE_EQ (osc.frequency, 30000.0);

    osc.setFrequency (1000.0);
    // 1000 Hz gives 2π × 1000 / 44100 ≈ 0.1425 rad per sample.
    EXPECT_DOUBLE_EQ (osc.increment, 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate);

    osc.setFrequency (-50.0);
    // A negative frequency clamps the increment to zero, so the oscillator stands still.
    EXPECT_EQ (osc.increment, 0.0);

    // A rate change is picked up on request.
    osc.setFrequency (1000.0);
    Oscillator::mSampleRate = 48000.0;
    // updateIncrement reuses the stored 1000 Hz with the new rate, giving 2π × 1000 / 48000 ≈
    // 0.1309.
    osc.updateIncrement();
    EXPECT_DOUBLE_EQ (osc.increment, 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0);
}

TEST_F (OscillatorTest, SawAboveNyquistAdvancesHalfACyclePerSample)
{
    Oscillator osc;
    setUp (osc, Oscillator::saw, 30000.0);
    // With the increment clamped at pi the saw alternates between phase 0 and phase pi. That gives
    // -1 and 0, which fits a saw of phase / pi − 1.
    const auto out = render (osc, 64);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const double expected = i % 2 == 0 ? -1.0 : 0.0; // phase 0, pi, 0, pi...
        ASSERT_NEAR (out[i], expected, 2e-4) << "sample " << i;
    }
    // Phase stays wrapped into [0, period) even after 64 half-cycle steps.
    EXPECT_GE (osc.phase, 0.0);
    EXPECT_LT (osc.phase, Oscillator::period);
}

TEST_F (OscillatorTest, SineCarriesOnlyTheFaintNoiseFloor)
{
    PolyBLEPOscillator osc;
    setUp (osc, Oscillator::sine, 1000.0);
    const double inc = 2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    double phase = 0.0;
    double maxDeviation = 0.0;
    double sumDeviation = 0.0;
    constexpr int numSamples = 20000;
    for (int i = 0; i < numSamples; ++i)
    {
        // The difference from a pure sine at the same phase is the faint noise mixed into every
        // shape. Its peak must stay within 0.000125, yet its mean must be clearly above zero, so
        // the floor cannot be silently dropped.
        const double deviation = osc.nextSample() - std::sin (phase);
        maxDeviation = std::max (maxDeviation, std::abs (deviation));
        sumDeviation += std::abs (deviation);
        phase = std::fmod (phase + inc, 2.0 * juce::MathConstants<double>::pi);
    }
    EXPECT_LE (maxDeviation, 0.000125 + 1e-9); // 0.001 x 0.125
    EXPECT_GT (sumDeviation / numSamples, 0.00002) << "the noise floor should be there";
}

TEST_F (OscillatorTest, NoiseIsBoundedAndDiffersBetweenOscillators)
{
    PolyBLEPOscillator a, b;
    setUp (a, Oscillator::noise, 440.0);
    setUp (b, Oscillator::noise, 440.0);
    const auto x = render (a, 44100);
    const auto y = render (b, 44100);

    // Each noise sample is n × (wave gain + floor gain), 1.683 + 0.001 here, with n uniform in
    // [-0.125, 0.125). The peak is therefore about 0.2105, and the RMS of a uniform draw is that
    // bound / √3 ≈ 0.1215.
    const double bound = (1.683 + 0.001) * 0.125;
    double peak = 0.0;
    for (auto s : x)
        peak = std::max (peak, std::abs (s));
    EXPECT_LE (peak, bound);
    EXPECT_GT (peak, 0.95 * bound);
    EXPECT_NEAR (testhelpers::rms (x), bound / std::sqrt (3.0), 0.005); // uniform distribution
    EXPECT_NE (x, y) << "each oscillator has its own randomly seeded generator";
}

TEST_F (OscillatorTest, NoiseFloorIsTheFrameworksGeneratorSampleForSample)
{
    // The generator is inlined for speed; it must still give juce::Random's exact stream.
    for (juce::int64 seed : { juce::int64 (1), juce::int64 (12345), juce::int64 (0x7fffffffffffLL) })
    {
        PolyBLEPOscillator osc;
        setUp (osc, Oscillator::noise, 440.0);
        // A fixed seed replaces the oscillator's own random seed, so its output can be compared
        // draw for draw.
        osc.setNoiseSeed (seed);
        juce::Random reference (seed);

        for (int i = 0; i < 100000; ++i)
        {
            // Maps each float in [0, 1) to [-0.125, 0.125) and applies both gains in the same
            // order. ASSERT_EQ demands bit-identical arithmetic, not just close values.
            const double n = reference.nextFloat() * 0.25 - 0.125;
            ASSERT_EQ (osc.nextSample(), Oscillator::noiseWaveGain * n + Oscillator::noiseLevel * n)
                << "seed " << seed << " sample " << i;
        }
    }
}

TEST_F (OscillatorTest, SkippedSamplesAdvanceExactlyLikeRenderedOnes)
{
    // A skipped sample must leave phase, noise generator and triangle integrator where a rendered one
    // would, so output after a stretch of skipping is unchanged.
    for (int waveform = 0; waveform < Oscillator::numWaveforms; ++waveform)
    {
        // Both oscillators render every third sample, so skipped stretches are interleaved with
        // rendered ones for every shape, including the triangle, whose integrator must keep
        // advancing while skipped.
        PolyBLEPOscillator rendered, skipped;
        for (auto* osc : { &rendered, &skipped })
        {
            setUp (*osc, waveform, 1234.5, 0.7f);
            osc->setNoiseSeed (99);
        }

        for (int i = 0; i < 1000; ++i)
        {
            rendered.nextSample();
            if (i % 3 == 0)
                skipped.nextSample();
            else
                skipped.skipSample();
        }

        // Single skipped samples add the same increment a rendered one adds, so the phases must
        // match exactly, not within a tolerance.
        EXPECT_EQ (skipped.phase, rendered.phase) << "waveform " << waveform;
        // Identical output afterwards also proves that the noise and integrator state matched.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (skipped.nextSample(), rendered.nextSample())
                << "waveform " << waveform << " sample " << i;
    }
}

TEST_F (OscillatorTest, RunsMatchSampleBySampleRendering)
{
    // A run with per-sample increments and widths (a sweep through Nyquist and back, runs of 0, 1,
    // 37 and 128 samples) must give the very samples and state that setFrequency + renderSample
    // give, for every shape. A skipped run sums its increments at once: the same angle within 1e-12
    // rad of skipping sample by sample, and the noise generator exactly where it would be.
    const double incrementPerHz = Oscillator::incrementPerHz();
    const double highestHz = sampleRate * 0.5;

    // Every shape, each paired with two other shapes (pairs of stepped shapes run in passes).
    for (int pairing = 0; pairing < 2 * Oscillator::numWaveforms; ++pairing)
    {
        const int waveform = pairing % Oscillator::numWaveforms;
        // The first pass pairs each shape with the one three further on, the second with the next
        // one, both wrapping modulo numWaveforms.
        const int partnerWaveform =
            (waveform + (pairing < Oscillator::numWaveforms ? 3 : 1)) % Oscillator::numWaveforms;
        // stepped is the per-sample reference for batched and paired, steppedSkip for skipped, and
        // steppedPartner for partner.
        PolyBLEPOscillator stepped, batched, skipped, steppedSkip, paired, partner, steppedPartner;
        for (auto* osc : { &stepped, &batched, &skipped, &steppedSkip, &paired })
        {
            setUp (*osc, waveform, 100.0, 0.7f);
            // All five share one seed, so their noise draws line up sample for sample.
            osc->setNoiseSeed (424242);
        }
        // The partner of a paired run has another shape and its own noise.
        for (auto* osc : { &partner, &steppedPartner })
        {
            setUp (*osc, partnerWaveform, 100.0, 0.7f);
            osc->setNoiseSeed (77);
        }

        // at counts samples across all runs, so the frequency and width sweep carries on from run
        // to run instead of restarting.
        int at = 0;
        for (int length : { 37, 0, 1, 128, 128, 5 })
        {
            std::vector<double> hz ((size_t) length), increments ((size_t) length), out ((size_t) length);
            std::vector<float> widths ((size_t) length);
            for (int i = 0; i < length; ++i, ++at)
            {
                const auto k = (size_t) i;
                hz[k] = 40.0 * std::pow (1.02, at % 300); // up past Nyquist
                increments[k] = std::min (hz[k], highestHz) * incrementPerHz;
                // Widths climb from 0.2 by 0.004 per sample, reaching about 1.39 by the last of
                // the 299 samples.
                widths[k] = 0.2f + 0.004f * (float) (at % 300);
            }
            // last is the frequency the oscillator must report after the run. An empty run passes
            // the current frequency, so the zero-length case must change nothing.
            const double last = length > 0 ? hz.back() : batched.frequency;

            batched.renderRun (increments.data(), widths.data(), out.data(), length, last);
            skipped.skipRun (increments.data(), length, last);
            std::vector<double> pairedOut ((size_t) length), partnerOut ((size_t) length);
            // The partner gets the same increments reversed, so the two halves of a paired call
            // differ at most indices. Its final frequency is therefore the first hz.
            std::vector<double> partnerIncrements (increments.rbegin(), increments.rend());
            const double partnerLast = length > 0 ? hz.front() : partner.frequency;
            // One call renders both oscillators, and each output must still equal what that
            // oscillator gives on its own.
            paired.renderRunWith (partner, increments.data(), widths.data(), pairedOut.data(), last,
                                  partnerIncrements.data(), partnerOut.data(), partnerLast, length);

            for (int i = 0; i < length; ++i)
            {
                const auto k = (size_t) i;
                stepped.setFrequency (hz[k], incrementPerHz, highestHz);
                stepped.setPulseWidth (widths[k]);
                // Exact equality: a run must do the same floating-point steps as setFrequency
                // followed by renderSample.
                ASSERT_EQ (out[k], stepped.renderSample()) << "waveform " << waveform << " sample " << at;
                steppedSkip.setFrequency (hz[k], incrementPerHz, highestHz);
                steppedSkip.skipSample();
                ASSERT_EQ (pairedOut[k], out[k]) << "waveform " << waveform << " sample " << at;
                steppedPartner.setFrequency (hz[(size_t) length - 1 - k], incrementPerHz, highestHz);
                ASSERT_EQ (partnerOut[k], steppedPartner.renderSample()) << "waveform " << waveform;
            }

            for (const auto* osc : { &batched, &skipped, &paired, &partner })
            {
                const auto& reference = osc == &skipped   ? steppedSkip
                                        : osc == &partner ? steppedPartner
                                                          : stepped;
                if (osc == &skipped)
                {
                    // A skipped run sums its increments at once, so only closeness is required.
                    // min(apart, period − apart) measures the gap around the circle, so 1e-13 and
                    // period − 1e-13 count as close.
                    EXPECT_TRUE (osc->phase >= 0.0 && osc->phase < Oscillator::period) << osc->phase;
                    const double apart = std::abs (osc->phase - reference.phase);
                    EXPECT_LT (std::min (apart, Oscillator::period - apart), 1.0e-12)
                        << "waveform " << waveform;
                }
                else
                {
                    // Rendered runs add increments one by one, so their phase must match bit for
                    // bit.
                    EXPECT_EQ (osc->phase, reference.phase) << "waveform " << waveform;
                }
                EXPECT_EQ (osc->increment, reference.increment) << "waveform " << waveform;
                EXPECT_EQ (osc->frequency, reference.frequency) << "waveform " << waveform;
                EXPECT_EQ (osc->lastOutput, reference.lastOutput) << "waveform " << waveform;
            }
        }

        // The noise generators are where stepping left them: the next samples agree.
        for (int i = 0; i < 50; ++i)
        {
            // Both the noise draws and the triangle integrator must continue identically after the
            // runs.
            ASSERT_EQ (batched.nextSample(), stepped.nextSample()) << "waveform " << waveform;
            // Shapes with steps could fall either side of one for a phase 1e-13 away, so compare the
            // noise draw through the phase-free shapes and the sine.
            if (waveform == Oscillator::noise || waveform == Oscillator::sine)
                ASSERT_NEAR (skipped.nextSample(), steppedSkip.nextSample(), 1.0e-12)
                    << "waveform " << waveform;
            ASSERT_EQ (partner.nextSample(), steppedPartner.nextSample()) << "waveform " << waveform;
        }
    }
}

TEST_F (OscillatorTest, BandLimitedTriangleIsNoiseFreeAndStaysBoundedAtAnyPitch)
{
    // The list ends exactly at Nyquist, where the increment is already at its clamp.
    for (double hz : { 110.0, 2000.0, 9000.0, 15000.0, 22050.0 })
    {
        PolyBLEPOscillator a, b;
        setUp (a, Oscillator::triangle, hz);
        setUp (b, Oscillator::triangle, hz);
        const auto x = render (a, 44100);
        const auto y = render (b, 44100);
        EXPECT_EQ (x, y) << hz << " Hz: the triangle has no noise term";

        double peak = 0.0;
        for (auto s : x)
            peak = std::max (peak, std::abs (s));
        EXPECT_TRUE (std::isfinite (peak)) << hz << " Hz";
        // The peak must stay under 1.5 at every pitch, so the integrator neither drifts nor grows
        // without bound.
        EXPECT_LE (peak, 1.5) << hz << " Hz";
        if (hz < sampleRate * 0.5) // exactly at Nyquist the band-limited edges cancel to silence
        {
            EXPECT_GT (testhelpers::rms (x), 0.05) << hz << " Hz";
        }
    }
}

TEST_F (OscillatorTest, BandLimitedTriangleKeepsItsPitch)
{
    PolyBLEPOscillator osc;
    setUp (osc, Oscillator::triangle, 440.0);
    render (osc, 4410); // let the integrator settle
    // 32768 samples give bins about 1.35 Hz apart, so the 1 Hz tolerance places the peak at the
    // 440 Hz bin.
    const auto spectrum = testhelpers::computeSpectrum (render (osc, 32768), sampleRate);
    EXPECT_NEAR (testhelpers::peakFrequency (spectrum), 440.0, 1.0);
}

TEST_F (OscillatorTest, NaiveShapesAtKnownPhases)
{
    // Quarter-cycle steps (increment pi / 2) from pi / 4: the eighths 1, 3, 5 and 7 of the cycle,
    // clear of every edge.
    struct Case
    {
        int waveform;
        double expected[4];
    };
    // r is sin(pi / 4), the sine's magnitude at each odd eighth of the cycle.
    const double r = std::sqrt (0.5);
    // These values show each naive shape's orientation: the saw rises from -1, the square is low
    // in the first half, and the triangle falls from +1 at phase 0 to -1 at pi.
    const Case cases[] = {
        { Oscillator::triangle, { 0.5, -0.5, -0.5, 0.5 } },
        { Oscillator::saw, { -0.75, -0.25, 0.25, 0.75 } },
        { Oscillator::square, { -1.0, -1.0, 1.0, 1.0 } },
        { Oscillator::sine, { r, r, -r, -r } },
    };
    for (const auto& c : cases)
    {
        Oscillator osc;
        // sampleRate / 4 gives an increment of exactly pi / 2, and the phase set afterwards starts
        // at pi / 4. The 8 samples visit the same four eighths twice.
        setUp (osc, c.waveform, sampleRate / 4.0);
        osc.phase = juce::MathConstants<double>::pi / 4.0;
        const auto out = render (osc, 8);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR (out[i], c.expected[i % 4], 2e-4) << "waveform " << c.waveform << " sample " << i;
    }
}

TEST_F (OscillatorTest, PolyBlepResidualSpansOneIncrementEachSide)
{
    constexpr double dt = 0.01;
    // On a phase scale where one cycle is 1, the residual is -1 right at the edge and reaches 0
    // one increment later. It approaches +1 just before the wrap and is 0 elsewhere.
    EXPECT_DOUBLE_EQ (PolyBLEPOscillator::polyBlep (0.0, dt), -1.0);
    EXPECT_NEAR (PolyBLEPOscillator::polyBlep (1.0 - 1e-12, dt), 1.0, 1e-9);
    EXPECT_NEAR (PolyBLEPOscillator::polyBlep (dt - 1e-12, dt), 0.0, 1e-9);
    EXPECT_EQ (PolyBLEPOscillator::polyBlep (0.5, dt), 0.0);
    EXPECT_EQ (PolyBLEPOscillator::polyBlep (0.3, 0.0), 0.0); // a stopped oscillator corrects nothing
}

TEST_F (OscillatorTest, ResetPhaseRestartsTheCycle)
{
    PolyBLEPOscillator osc;
    setUp (osc, Oscillator::triangle, 1000.0);
    render (osc, 123);
    // resetPhase clears both phase and lastOutput, so the triangle restarts from a known state.
    osc.resetPhase();
    EXPECT_EQ (osc.phase, 0.0);
    EXPECT_EQ (osc.lastOutput, 0.0);
}
} // namespace
