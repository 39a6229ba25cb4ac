#pragma once

#include "common/dsp/FastMath.h"
#include "common/dsp/SineTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The voice's four-pole resonant low-pass: two cascaded two-pole sections sharing cutoff and
// resonance, the second one saturated (tanh) inside its feedback so high resonance rings but never
// runs away. It also carries the cutoff arithmetic (envelope sweep, key follow, safe limits) and a
// table sine that stands in for the filter's whistle when the resonance is turned fully up.
//
// The per-sample calls are defined here so they inline into the voice's loop. Everything derived
// from the cutoff, the envelope amount or the resonance is kept until that input changes, so a held
// note with settled controls runs the filter on multiplies and adds alone.
class VoiceFilter
{
public:
    static constexpr double smoothingSeconds = 0.02;   // key-follow and note-frequency glide
    static constexpr double maxCutoffOfNyquist = 0.92; // keeps tan() far from its pole
    static constexpr double minCutoffHz = 10.0;
    static constexpr double keyFollowReferenceHz = 18000.0;   // note smoother's resting value
    static constexpr double keyFollowScale = 128.0 / 18000.0; // cutoff per Hz of note when following keys
    static constexpr double envelopeOctaves = 8.0;  // full envelope amount opens the cutoff by 8 octaves
    static constexpr double minimumDamping = 0.001; // damping floor: Q stays finite at full resonance

    VoiceFilter();

    // Sample rate in Hz (> 0). Clears the filter state; the key-follow smoother heads for 0 and the
    // note smoother for 18000 Hz over 0.02 s.
    void prepare (double sampleRate) noexcept;

    // Clears the two sections and the sine phase.
    void reset() noexcept;

    // Per sample: computes and stores the cutoff in Hz from the base cutoff (Hz), the envelope amount
    // (octaves / 8, any sign), key follow on/off and the note's frequency (Hz). The result is limited
    // to 10 Hz .. 0.92 x Nyquist.
    double updateCutoff (double baseCutoffHz, double envelopeAmount, bool keyFollow,
                         double noteFrequencyHz) noexcept
    {
        keyFollowSmoother.setTargetValue (keyFollow ? 1.0 : 0.0);
        noteSmoother.setTargetValue (noteFrequencyHz);
        const double follow = keyFollowSmoother.getNextValue();
        const double note = noteSmoother.getNextValue();

        // With key follow the cutoff tracks the note: an 18 kHz setting sits 128 x above the note.
        const double tracked = (1.0 - follow) * baseCutoffHz + follow * baseCutoffHz * keyFollowScale * note;

        // The envelope's sweep factor only changes while the envelope moves.
        if (!(envelopeAmount == sweepAmount))
        {
            sweepAmount = envelopeAmount;
            sweepFactor = std::exp2 (envelopeOctaves * envelopeAmount);
        }
        double hz = sweepFactor * tracked;

        // Written so that a NaN falls to the floor.
        const double ceiling = maxCutoffOfNyquist * halfSampleRate;
        if (hz > ceiling)
            hz = ceiling;
        if (!(hz > minCutoffHz))
            hz = minCutoffHz;

        if (hz != cutoff)
            setCutoff (hz);
        return cutoff;
    }

    // The section coefficients of one sample.
    struct Coefficients
    {
        double b0 = 0.0, b1 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // Per-sample coefficients and inputs of a run of samples, filled by the voice and then filtered
    // by processLanes (several voices side by side).
    struct Lane
    {
        VoiceFilter* filter = nullptr;
        const Coefficients* coefficients = nullptr; // one set per sample
        const double* input = nullptr;
        double* output = nullptr;
    };

    // The coefficients for the stored cutoff and a resonance 0..1 (1 = damping at its floor),
    // recomputed only when either has changed.
    const Coefficients& coefficientsFor (double resonance) noexcept
    {
        double damping = 2.0 * (1.0 - resonance);
        if (!(damping > minimumDamping))
            damping = minimumDamping;

        if (!coefficientsValid || damping != coefficientDamping)
            updateCoefficients (damping);

        return coefficients;
    }

    // Filters one sample at the stored cutoff; resonance 0..1 (1 = damping at its floor).
    double processSample (double input, double resonance) noexcept
    {
        const auto c = coefficientsFor (resonance);
        return filterSample (input, c, first, second, saturationWeight);
    }

    // Filters numSamples of each lane (the lanes' filters must differ), lane by lane within each
    // sample: the lanes' feedback loops are independent, so the processor overlaps them instead of
    // waiting on one loop at a time. Each lane gives exactly what processSample would.
    static void processLanes (const Lane* lanes, int numLanes, int numSamples) noexcept
    {
        // Two lanes travel in each vector (the same operations in the same order as one lane alone,
        // so each lane's numbers are unchanged), two vectors side by side.
        while (numLanes >= 8 && sameWeight (lanes, 8))
        {
            processLanePairs<4> (lanes, numSamples);
            lanes += 8;
            numLanes -= 8;
        }
        while (numLanes >= 4 && sameWeight (lanes, 4))
        {
            processLanePairs<2> (lanes, numSamples);
            lanes += 4;
            numLanes -= 4;
        }
        while (numLanes >= 2 && sameWeight (lanes, 2))
        {
            processLanePairs<1> (lanes, numSamples);
            lanes += 2;
            numLanes -= 2;
        }
        while (numLanes >= 1)
        {
            processLaneGroup<1> (lanes, numSamples);
            lanes += 1;
            numLanes -= 1;
        }
    }

    // Next sample (-1..1) of the sine at the stored cutoff frequency.
    double nextSelfOscillationSample() noexcept
    {
        sinePhase = wrapSinePhase (sinePhase + (phaseOffset + sineIncrement));
        phaseOffset = 0.0;
        return sineAt (sinePhase);
    }

    // numSamples of the per-sample control calls, sample i being
    //     updateCutoff (baseCutoffsHz[i], envelopeAmounts[i], keyFollow, noteFrequencyHz);
    //     coefficients[i] = coefficientsFor (resonances[i]);
    //     sine[i] = nextSelfOscillationSample();
    // with exactly their results and final state. While the key-follow and note smoothers rest and
    // the envelope amount holds, the run's cutoffs are checked in vector passes, and a cutoff and
    // damping that stay where they are fill the coefficients without a per-sample check.
    // With sine null nobody hears the whistle during the run: its phase moves on without output,
    // at a steady cutoff in one step that lands within 1e-9 of a table point of the per-sample steps.
    void processControlRun (const float* baseCutoffsHz, const double* envelopeAmounts,
                            const float* resonances, bool keyFollow, double noteFrequencyHz,
                            Coefficients* coefficients, double* sine, int numSamples) noexcept;

    // Moves the sine's next read by a number of table points, once.
    void offsetSelfOscillationPhase (double tablePoints) noexcept { phaseOffset += tablePoints; }

    // Where the whistle reads its table next, in table points (0 .. table size).
    double getSelfOscillationPhase() const noexcept { return sinePhase; }

    // Cutoff in Hz from the last updateCutoff().
    double getCutoff() const noexcept { return cutoff; }

private:
    // A sine phase moved on by one step, brought back into 0..table size (a phase that is not a
    // number or infinite starts again at 0).
    static double wrapSinePhase (double phase) noexcept
    {
        const double size = (double) sineTableSize;
        if (!std::isfinite (phase))
            return 0.0;
        if (phase >= size && phase < 1.5 * size)
            return phase - size; // the usual single wrap: the same result as below, without floor()
        if (phase >= size || phase < 0.0)
            return phase - size * std::floor (phase / size);
        return phase;
    }

    // One sample of the whistle into sine[i], or only its phase step when sine is null.
    void stepSelfOscillation (double* sine, int i) noexcept
    {
        if (sine != nullptr)
            sine[i] = nextSelfOscillationSample();
        else
        {
            sinePhase = wrapSinePhase (sinePhase + (phaseOffset + sineIncrement));
            phaseOffset = 0.0;
        }
    }

    // True when a run of processControlRun's inputs leaves the cutoff, the damping and the sweep
    // where they are at every sample (and the smoothers at rest).
    bool controlsHold (const float* baseCutoffsHz, const double* envelopeAmounts, const float* resonances,
                       bool keyFollow, double noteFrequencyHz, int numSamples) const noexcept;

    // Longest stretch processMovingControls works out at once (its scratch arrays live on the stack).
    static constexpr int movingChunk = 64;

    // processControlRun's work for at most movingChunk samples whose controls move while both
    // smoothers rest on their targets (follow is the key-follow smoother's value).
    void processMovingControls (const float* baseCutoffsHz, const double* envelopeAmounts,
                                const float* resonances, double follow, double noteFrequencyHz,
                                Coefficients* coefficients, double* sine, int numSamples) noexcept;

    // numSamples of the whistle at the stored cutoff, into sine, or (skip) only its phase.
    void renderSteadySine (double* sine, int numSamples) noexcept;
    void skipSteadySine (int numSamples) noexcept;

    // The table's value at a wrapped phase.
    double sineAt (double phase) const noexcept
    {
        auto index = (int) phase;
        if (index >= sineTableSize || index < 0) // rounding at the very top of the range
            index = 0;
        return (double) sineTableData[index];
    }

    struct Section
    {
        double s1 = 0.0, s2 = 0.0; // transposed direct form II state
    };

    // One sample through both sections; weight is the saturation weight.
    static double filterSample (double input, const Coefficients& c, Section& one, Section& two,
                                double weight) noexcept
    {
        const double y1 = c.b0 * input + one.s1;
        one.s1 = c.b1 * input - c.a1 * y1 + one.s2;
        one.s2 = c.b0 * input - c.a2 * y1;

        // The second section saturates inside its own loop: resonance rings up to tanh's ceiling.
        // (The rational tanh is within 2e-6 of the library's; see FastMath.)
        const double v = c.b0 * y1 + two.s1;
        // (Above 44.1 kHz the lighter bend is held inside -1..1 like the full one.)
        const double y2 = weight == 1.0 ? FastMath::tanh (v)
                                        : juce::jlimit (-1.0, 1.0, v + weight * (FastMath::tanh (v) - v));
        two.s1 = c.b1 * y1 - c.a1 * y2 + two.s2;
        two.s2 = c.b0 * y1 - c.a2 * y2;

        return y2;
    }

    template <size_t numLanes>
    static void processLaneGroup (const Lane* lanes, int numSamples) noexcept
    {
        // Everything the loop reads travels in locals, so the compiler keeps it in registers
        // instead of reloading it after every store to an output.
        Section one[numLanes], two[numLanes];
        const Coefficients* coefficients[numLanes];
        const double* input[numLanes];
        double* output[numLanes];
        double weight[numLanes];
        for (size_t k = 0; k < numLanes; ++k)
        {
            one[k] = lanes[k].filter->first;
            two[k] = lanes[k].filter->second;
            coefficients[k] = lanes[k].coefficients;
            input[k] = lanes[k].input;
            output[k] = lanes[k].output;
            weight[k] = lanes[k].filter->saturationWeight;
        }

        for (int i = 0; i < numSamples; ++i)
            for (size_t k = 0; k < numLanes; ++k)
                output[k][i] = filterSample (input[k][i], coefficients[k][i], one[k], two[k], weight[k]);

        for (size_t k = 0; k < numLanes; ++k)
        {
            lanes[k].filter->first = one[k];
            lanes[k].filter->second = two[k];
        }
    }

    // True when the first count lanes share one saturation weight (they do at one sample rate).
    static bool sameWeight (const Lane* lanes, int count) noexcept
    {
        for (int k = 1; k < count; ++k)
            if (!(lanes[k].filter->saturationWeight == lanes[0].filter->saturationWeight))
                return false;
        return true;
    }

    // filterSample for two lanes at once; every lane gets exactly filterSample's numbers.
    using Double2 = FastMath::Double2;
    struct SectionPair
    {
        Double2 s1 = {}, s2 = {};
    };

    static Double2 filterSamplePair (Double2 input, Double2 b0, Double2 b1, Double2 a1, Double2 a2,
                                     SectionPair& one, SectionPair& two, double weight) noexcept
    {
        const Double2 y1 = b0 * input + one.s1;
        one.s1 = b1 * input - a1 * y1 + one.s2;
        one.s2 = b0 * input - a2 * y1;

        const Double2 v = b0 * y1 + two.s1;
        Double2 y2 = FastMath::tanh (v);
        if (weight != 1.0)
        {
            // jlimit (-1, 1, bent), lane by lane.
            const Double2 bent = v + weight * (y2 - v);
            const Double2 unit = { 1.0, 1.0 };
            y2 = bent < -unit ? -unit : (unit < bent ? unit : bent);
        }
        two.s1 = b1 * y1 - a1 * y2 + two.s2;
        two.s2 = b0 * y1 - a2 * y2;

        return y2;
    }

    template <size_t numPairs>
    static void processLanePairs (const Lane* lanes, int numSamples) noexcept
    {
        constexpr size_t numLanes = 2 * numPairs;
        SectionPair one[numPairs], two[numPairs];
        const Coefficients* coefficients[numLanes];
        const double* input[numLanes];
        double* output[numLanes];
        for (size_t p = 0; p < numPairs; ++p)
        {
            const auto& a = *lanes[2 * p].filter;
            const auto& b = *lanes[2 * p + 1].filter;
            one[p] = { Double2{ a.first.s1, b.first.s1 }, Double2{ a.first.s2, b.first.s2 } };
            two[p] = { Double2{ a.second.s1, b.second.s1 }, Double2{ a.second.s2, b.second.s2 } };
        }
        for (size_t k = 0; k < numLanes; ++k)
        {
            coefficients[k] = lanes[k].coefficients;
            input[k] = lanes[k].input;
            output[k] = lanes[k].output;
        }
        const double weight = lanes[0].filter->saturationWeight;

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t p = 0; p < numPairs; ++p)
            {
                const Coefficients& a = coefficients[2 * p][i];
                const Coefficients& b = coefficients[2 * p + 1][i];
                const Double2 x = { input[2 * p][i], input[2 * p + 1][i] };
                const Double2 y =
                    filterSamplePair (x, Double2{ a.b0, b.b0 }, Double2{ a.b1, b.b1 }, Double2{ a.a1, b.a1 },
                                      Double2{ a.a2, b.a2 }, one[p], two[p], weight);
                output[2 * p][i] = y[0];
                output[2 * p + 1][i] = y[1];
            }
        }

        for (size_t p = 0; p < numPairs; ++p)
        {
            for (size_t lane = 0; lane < 2; ++lane)
            {
                auto& filter = *lanes[2 * p + lane].filter;
                filter.first = { one[p].s1[lane], one[p].s2[lane] };
                filter.second = { two[p].s1[lane], two[p].s2[lane] };
            }
        }
    }

    // Stores a new cutoff (Hz) and what follows from it alone: the prewarped gain and the sine's
    // table increment. The section coefficients are redone at the next sample.
    void setCutoff (double hz) noexcept;
    // The section coefficients for the stored cutoff and a damping 2 (1 - resonance).
    void updateCoefficients (double damping) noexcept;

    double sampleRate = 44100.0;
    double halfSampleRate = 22050.0;
    // How much of the saturation each sample takes. The loss tanh takes inside the loop acts once per
    // sample on a recursion whose steps shrink with the square of the sample rate, so above 44.1 kHz
    // it is scaled by (44100 / rate)^2 to bend the sound as it does at 44.1 kHz (1 at 44.1 kHz and
    // below, where the full tanh applies).
    double saturationWeight = 1.0;
    double cutoff = 1000.0;
    juce::SmoothedValue<double> keyFollowSmoother; // 0 = off, 1 = on
    juce::SmoothedValue<double> noteSmoother;      // Hz
    Section first, second;
    double sinePhase = 0.0; // table points, 0 <= phase < table size
    double phaseOffset = 0.0;
    const float* sineTableData = nullptr;

    // Derived values, kept until their inputs change.
    double sweepAmount = 0.0;   // envelope amount the sweep factor belongs to
    double sweepFactor = 1.0;   // 2^(8 x sweepAmount)
    double prewarpedGain = 0.0; // tan (pi x cutoff / sample rate)
    double sineIncrement = 0.0; // table points per sample at the cutoff
    bool coefficientsValid = false;
    double coefficientDamping = 0.0;
    Coefficients coefficients;
};
