#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class RandomSequence;

// The sound of a draining battery ("Battery" control). As the charge falls the signal is replaced by
// a saturated, crackling, low-passed copy and loses level; below 5 % charge it is silent. With a full
// battery the stage reduces to a fixed halving of the signal. The wobble is the matching slow stereo
// level dip that wanders between the channels.
class BatteryStage
{
public:
    // Channels the stage keeps filter state for.
    static constexpr int maxChannels = 2;

    BatteryStage();

    // Sets the ramps for sampleRate (Hz) and the low-pass coefficients; keeps the filter states.
    void prepare (double sampleRate, int numChannels);

    // Per-block inputs. batteryLevel: drain 0 (full) .. 1 (empty), already faded by bypass.
    // driftNormalised: the "Battery" slider position 0..1 (1 = full battery).
    void setLevels (float batteryLevel, float driftNormalised) noexcept;

    // Below 5 % charge, starts the level ramps at the charge of batteryLevel instead of a full
    // battery, so an empty battery is silent from the first sample after preparation. Other charges
    // and the saturation ramp are left alone.
    void settleLevels (float batteryLevel) noexcept;

    // Moves the level ramps on by numSamples as a silent block would (for blocks the engine skips),
    // so a charge set meanwhile has been reached when the sound resumes.
    void advanceLevels (int numSamples) noexcept;

    // Restarts the crackle generator from a seed (renders that must repeat bit for bit).
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    // Runs the stage in place on 1 or 2 channels.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    // Applies the wobble driven by the slow drift LFO values (one per sample, -1..1): one side at a
    // time dips by up to 30 % at full drain.
    void processWobble (float* left, float* right, const float* driftLfo, int numSamples) const noexcept;

private:
    static constexpr double levelRampA = 0.0007;       // seconds
    static constexpr double levelRampB = 0.015;        // seconds
    static constexpr double saturationRamp = 0.05;     // seconds
    static constexpr float silenceBelow = 0.05f;       // charge under which the output is cut
    static constexpr float crackleThreshold = 0.0001f; // magnitude a sample needs to carry crackle
    static constexpr double filterCutoff = 12000.0;    // Hz, limited to 0.92 x Nyquist
    static constexpr double filterResonance = 0.001;

    // Two cascaded bilinear low-pass sections in double precision, the second saturated with tanh
    // (the voice filter's structure at fixed settings).
    struct LowpassState
    {
        double s1 = 0.0, s2 = 0.0, t1 = 0.0, t2 = 0.0;
    };

    // Last input and result of a power, so a settled smoother costs no transcendental call.
    struct CachedPower
    {
        float input = -1.0f;
        float output = 0.0f;
    };

    float filter (LowpassState& state, float input) const noexcept;
    // Both channels' filters side by side (the same arithmetic as filter), in place.
    void filterPair (float* left, float* right, int numSamples) noexcept;
    // The grit added to a sample loud enough to carry it (above crackleThreshold) at saturation value
    // saturationValue (draws from the crackle generator's sequence only when there is some).
    float crackle (float saturationValue, RandomSequence& draws) noexcept;
    // The grit of one draw (0..1) at a depth: a little random noise that grows steeply with drain.
    static float crackleNoise (float draw, float grit) noexcept
    {
        return (draw * 0.25f - 0.125f) * grit * 0.06f * 0.8f;
    }
    // The sample-by-sample form, for blocks in which the saturation ramps.
    void processRamping (float* const* channelData, int numToProcess, int numSamples, float drive) noexcept;
    static float power (CachedPower& cache, float base, float exponent) noexcept;
    static float powerOf40 (CachedPower& cache, float exponent) noexcept;

    juce::SmoothedValue<float> levelA{ 1.0f };
    juce::SmoothedValue<float> levelB{ 1.0f };
    juce::SmoothedValue<float> saturation{ 1.0f };
    juce::Random random;

    LowpassState states[maxChannels];
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    float battery = 0.0f;
    float drift = 1.0f;
    int channels = maxChannels;

    CachedPower pow13, pow7, pow20, pow40u, pow40d;

    // Scratch for one stretch of a settled block: the output gains and each channel's saturator
    // input, then output.
    static constexpr int stretchLength = 256;
    std::array<float, stretchLength> gains{};
    std::array<std::array<float, stretchLength>, maxChannels> driven{};
};
