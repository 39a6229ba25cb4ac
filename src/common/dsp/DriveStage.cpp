#include "common/dsp/DriveStage.h"

#include "common/dsp/FastMath.h"
#include "common/dsp/SampleRateScaling.h"

#include <cmath>

namespace
{
// The distorted copy is band-limited by three gentle one-pole low-passes that take the fizz off
// (about 3.5 kHz) and a one-pole high-pass that keeps the low end out of the saturator (about
// 290 Hz). The coefficients are their values at 44.1 kHz; other rates keep the corners.
constexpr float lowpassInput = 0.39483434f;
constexpr float lowpassFeedback = 0.60516566f;
constexpr float highpassFeedback = 0.959f;

// Steepness of the two curves: the overdrive bites early, the circuit's positive half barely bends.
constexpr double overdriveSteepness = 3.6;
constexpr double circuitSteepness = 0.085;
// Both curves peak a little below full scale.
constexpr double curveCeiling = 0.94;
// The overdrive curve sits 2 dB lower than the circuit curve in the blend.
constexpr double overdriveLevel = 0.8;
// Weight of the distorted copy per unit of drive above 1 (0.29 at full drive).
constexpr double wetPerDrive = 0.01;
} // namespace

DriveStage::DriveStage()
{
    // Start at "no drive", so the very first ramp never passes through a zero drive amount.
    drive.setCurrentAndTargetValue (minDrive);
}

void DriveStage::prepare (double sampleRate, int /*maximumBlockSize*/)
{
    lowpassGain = SampleRateScaling::lowPassGain (lowpassInput, lowpassFeedback, sampleRate);
    lowpassPole = SampleRateScaling::pole (lowpassFeedback, sampleRate);
    highpassPole = SampleRateScaling::pole (highpassFeedback, sampleRate);

    drive.reset (sampleRate, rampSeconds);
    mode.reset (sampleRate, rampSeconds);
    drive.setTargetValue (minDrive);
}

void DriveStage::setParameters (float driveAmount, float newMode) noexcept
{
    drive.setTargetValue (juce::jlimit (minDrive, maxDrive, driveAmount));
    mode.setTargetValue (newMode);
}

void DriveStage::settle() noexcept
{
    drive.setCurrentAndTargetValue (drive.getTargetValue());
    mode.setCurrentAndTargetValue (mode.getTargetValue());
}

void DriveStage::reset() noexcept
{
    channelStates = {};
}

float DriveStage::processSample (float x, float g, float m, ChannelState& state) noexcept
{
    const float h = bandLimit (x, state);

    const double d = h * g;
    const double gd = g;

    // Each curve is normalised by its value at the drive itself, which only changes while the drive
    // ramps. The rational tanh (within 2e-6 of the library's) serves both parts of each ratio.
    if (!(g == normalisedDrive))
    {
        normalisedDrive = g;
        overdriveNorm = FastMath::tanh (overdriveSteepness * gd);
        circuitNorm = FastMath::tanh (circuitSteepness * gd);
    }

    const double overdrive = curveCeiling * FastMath::tanh (overdriveSteepness * d) / overdriveNorm;
    const double circuit =
        d >= 0.0 ? curveCeiling * FastMath::tanh (circuitSteepness * d) / circuitNorm : overdrive;

    const double md = m;
    return (float) ((double) x +
                    (gd - 1.0) * wetPerDrive * ((1.0 - md) * overdriveLevel * overdrive + md * circuit));
}

void DriveStage::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = juce::jmin (numChannels, (int) channelStates.size());

    // Drive settled at 1: the distorted copy is weighted by exactly 0, so the output is the input.
    // The mode has nothing to blend and jumps to its setting; the copy's filters start from silence
    // when the drive comes back, so nothing from before the rest leaks in.
    if (drive.getCurrentValue() == minDrive && drive.getTargetValue() == minDrive)
    {
        mode.setCurrentAndTargetValue (mode.getTargetValue());
        resting = true;
        return;
    }

    if (resting)
    {
        channelStates = {};
        resting = false;
    }

    if (drive.isSmoothing() || mode.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = drive.getNextValue();
            const float m = mode.getNextValue();

            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] = processSample (channels[ch][i], g, m, channelStates[(size_t) ch]);
        }
        return;
    }

    // Settled drive and mode: see processSettled.
    if (numChannels == 2)
        processSettled<2> (channels, numSamples);
    else if (numChannels == 1)
        processSettled<1> (channels, numSamples);
}

template <int numChannels>
void DriveStage::processSettled (float* const* channels, int numSamples) noexcept
{
    // The band-limiting filters of every channel run first over a stretch (side by side, from local
    // copies of their memories), then both curves of each sample are worked out together (one paired
    // tanh, one paired division). Every sample gets processSample's arithmetic.
    const float g = drive.getTargetValue();
    const double gd = g;
    const double md = mode.getTargetValue();
    if (!(g == normalisedDrive))
    {
        normalisedDrive = g;
        overdriveNorm = FastMath::tanh (overdriveSteepness * gd);
        circuitNorm = FastMath::tanh (circuitSteepness * gd);
    }

    using D2 = FastMath::Double2;
    const D2 steepness = { overdriveSteepness, circuitSteepness };
    const D2 norms = { overdriveNorm, circuitNorm };
    const double wet = (gd - 1.0) * wetPerDrive;
    const double overdriveWeight = (1.0 - md) * overdriveLevel;

    std::array<ChannelState, (size_t) numChannels> states;
    for (size_t ch = 0; ch < states.size(); ++ch)
        states[ch] = channelStates[ch];

    for (int start = 0; start < numSamples; start += stretchLength)
    {
        const int n = juce::jmin (stretchLength, numSamples - start);

        for (int i = 0; i < n; ++i)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                shaped[(size_t) ch][(size_t) i] =
                    bandLimit (channels[ch][start + i], states[(size_t) ch]) * g;
            }
        }

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channels[ch] + start;
            const float* driven = shaped[(size_t) ch].data();

            for (int i = 0; i < n; ++i)
            {
                const double d = driven[i];
                const D2 curves = curveCeiling * FastMath::tanh (steepness * d) / norms;
                const double overdrive = curves[0];
                const double circuit = d >= 0.0 ? curves[1] : overdrive;
                x[i] = (float) ((double) x[i] + wet * (overdriveWeight * overdrive + md * circuit));
            }
        }
    }

    for (size_t ch = 0; ch < states.size(); ++ch)
        channelStates[ch] = states[ch];
}
