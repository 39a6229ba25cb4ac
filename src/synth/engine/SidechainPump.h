#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>
#include <vector>

// The ducking gain computer behind the "Sidechain" controls. Its key is either the sidechain input or
// an internal tempo-locked pump shape; a hard-knee compressor with slope -1 above -40 dB turns the key
// into a gain in dB, smoothed with a 10 ms attack and 15 ms release. The gain is applied either to the
// mono voice sum before the effects ("Pre") or to the final stereo signal ("Post"), with a depth.
class SidechainPump
{
public:
    // Points in the pump-shape table of the beat LFO (256 plus a guard point).
    static constexpr int shapeSize = 257;

    // One beat of the internal pump: a long floor (0.05), a short rise, a plateau (1.0) from half a
    // beat to about 0.94 of a beat, and a short fall. The beat LFO reads it at tempo / 60 Hz.
    static std::array<float, shapeSize> makePumpShape();

    // Sizes the gain buffer for maxBlockSize samples, sets the coefficients for sampleRate (Hz) and
    // restarts the depth and routing ramps (0.12 s). Keeps the smoothed gain.
    void prepare (double sampleRate, int maxBlockSize);

    // Buffer the owner fills with 0.1 x the beat-LFO readings before runDetector (maxBlockSize floats).
    float* getShapeBuffer() noexcept { return gains.data(); }

    // Turns the key into one linear gain per sample (numSamples <= maxBlockSize). The key is the
    // sidechain signal when sidechainKey is not null, otherwise the pump shape in the shape buffer.
    // depthAmount: this block's "Sidechain Amount" (0..1); while it and the depth ramp sit at 0 the
    // gains cannot be heard, so only the smoothed gain is kept up to date.
    void runDetector (const float* sidechainKey, int numSamples, float depthAmount = 1.0f) noexcept;

    // Gains computed by the last runDetector call.
    const float* getGains() const noexcept { return gains.data(); }

    // Ducks the mono voice sum in place. depth: "Sidechain Amount" 0..1; routedPre: "Sidechain
    // Routing" is "Pre".
    void processPre (float* samples, int numSamples, float depth, bool routedPre) noexcept;

    // Ducks the final stereo signal in place (right may equal left for a one-channel buffer).
    void processPost (float* left, float* right, int numSamples, float depth, bool routedPre) noexcept;

    // Jumps the depth (0..1) and the pre/post weights to these settings (no ramp at start).
    void settle (float depthAmount, bool routedPre) noexcept;

    // The smoothed gain in dB (0 = no ducking).
    float getSmoothedGainDb() const noexcept { return smoothedGainDb; }

private:
    static constexpr float thresholdDb = -40.0f;
    static constexpr float kneeWidthDb = 0.0f;
    static constexpr float slope = -1.0f; // everything above the threshold is removed
    static constexpr float makeUpDb = 0.0f;
    static constexpr double attackSeconds = 0.01;
    static constexpr double releaseSeconds = 0.015;
    static constexpr double rampSeconds = 0.12;  // depth and routing cross-fades
    static constexpr float maxKeyLevel = 1.0e6f; // +120 dB: keeps a runaway key from poisoning the gain

    std::vector<float> gains;
    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float smoothedGainDb = 0.0f;

    // The last key level and its value in dB, and the last gain in dB and as a factor.
    float lastMagnitude = 0.0f, lastLevelDb = -std::numeric_limits<float>::infinity();
    float lastGainDb = 0.0f, lastGain = 1.0f;

    juce::SmoothedValue<float> depth{ 1.0f };
    juce::SmoothedValue<float> preWeight{ 1.0f };
    juce::SmoothedValue<float> postWeight{ 1.0f };
};
