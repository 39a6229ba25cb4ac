// The level probe: what it measures a sound at, and that the same sound always measures the same.
#include "synth/PatchLevelProbe.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sets each listed parameter on a fresh processor, converting the plain value to the parameter's
// 0..1 position first, then captures the whole tree together with that processor's chorus amount.
// Parameters that are not listed keep their defaults, so an empty list gives the default sound.
PatchLevelProbe::Sound soundWith (std::initializer_list<std::pair<const char*, float>> plainValues)
{
    TestSynthAudioProcessor processor;
    for (const auto& [id, plain] : plainValues)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }
    // The capture happens after every write, so the Sound holds the listed values plus defaults
    // for all other parameters.
    return PatchLevelProbe::capture (processor.apvts, processor.chorus.amount());
}

// Only the velocity differs between the chords the tests measure: 0.3 s held and 0.3 s of release
// keep each measurement short, and the other Chord fields keep their defaults.
PatchLevelProbe::Chord shortChord (float velocity)
{
    PatchLevelProbe::Chord chord;
    chord.heldSeconds = 0.3;
    chord.releaseSeconds = 0.3;
    chord.velocity = velocity;
    return chord;
}
} // namespace

TEST (PatchLevelProbe, CaptureTakesTheParametersAndTheProcessorsSettings)
{
    TestSynthAudioProcessor processor;
    processor.apvts.getParameter ("FILTERRES")->setValueNotifyingHost (0.6f);
    processor.chaosAmount = 0.2f;
    processor.lfoFadeTime = 1.5f;
    processor.velocityMode = 0;
    processor.sidechainOn = 1;
    // The chorus amount is passed in here rather than read from the processor, so the Sound must
    // carry 0.07 as given.
    const auto sound = PatchLevelProbe::capture (processor.apvts, 0.07f);
    // One position per processor parameter, so no parameter is left out and none is counted twice.
    EXPECT_EQ (sound.positions.size(), processor.getParameters().size());
    EXPECT_FLOAT_EQ (sound.positions.at ("FILTERRES"), 0.6f);
    EXPECT_EQ (sound.chorusAmount, 0.07f);
    EXPECT_EQ (sound.chaosAmount, 0.2f);
    EXPECT_EQ (sound.lfoFadeTime, 1.5f);
    EXPECT_EQ (sound.velocityMode, 0);
    EXPECT_EQ (sound.sidechainOn, 1);
}

TEST (PatchLevelProbe, MeasuresTheSameSoundTheSameAtTheNeutralOutputLevel)
{
    // A resonant, driven sound with echoes and reverb: everything random in the engine is in play.
    const auto sound = soundWith ({ { "FILTERRES", 0.7f },
                                    { "FILTERFREQ", 1200.0f },
                                    { "DRIVE", 12.0f },
                                    { "FXAMNT", 0.3f },
                                    { "REVAMNT", 0.5f },
                                    { "DRIFTAMNT", 0.6f },
                                    { "OSC2WAVETYPE", 0.0f } }); // noise
    // The peak must be finite and above 0.01, so that a silent or broken measurement cannot pass
    // the equality check below on its own.
    const float peak = PatchLevelProbe::measurePeak (sound, shortChord (1.0f));
    ASSERT_TRUE (std::isfinite (peak));
    EXPECT_GT (peak, 0.01f);
    // Bit-identical equality: each random source the engine uses has to start from the same state
    // on every measurement.
    EXPECT_EQ (PatchLevelProbe::measurePeak (sound, shortChord (1.0f)), peak);

    // The sound's own output level is not part of the measurement.
    auto quieter = sound;
    quieter.positions["VOLUME"] = 0.2f;
    EXPECT_EQ (PatchLevelProbe::measurePeak (quieter, shortChord (1.0f)), peak);
}

TEST (PatchLevelProbe, FollowsTheLevelOfWhatIsPlayed)
{
    // Bounds are ratios to the plain sound's full-velocity peak. For example, a half-velocity peak
    // of 0.5 × reference gives a ratio of 0.5, which lies inside 0.4..0.6.
    struct Case
    {
        const char* name;
        PatchLevelProbe::Sound sound;
        float velocity;
        float lowest, highest; // expected peak relative to the plain sound at full velocity
    };
    const auto plain = soundWith ({});
    auto fixedVelocity = plain;
    // Velocity mode 0 ignores the played velocity, so the chord at 0.5 should measure like the
    // reference, within ±5 %.
    fixedVelocity.velocityMode = 0;
    const Case cases[] = {
        { "half velocity", plain, 0.5f, 0.4f, 0.6f },
        { "velocity ignored", fixedVelocity, 0.5f, 0.95f, 1.05f },
        { "shelves up", soundWith ({ { "BASSBOOST", 10.0f }, { "HIGHBOOST", 10.0f } }), 1.0f, 1.2f, 4.0f },
        { "shelves down", soundWith ({ { "BASSBOOST", 0.1f }, { "HIGHBOOST", 0.1f } }), 1.0f, 0.05f, 0.8f },
    };
    // The reference has to be clearly above silence, or every ratio below would be meaningless.
    const float reference = PatchLevelProbe::measurePeak (plain, shortChord (1.0f));
    ASSERT_GT (reference, 0.01f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float ratio = PatchLevelProbe::measurePeak (c.sound, shortChord (c.velocity)) / reference;
        EXPECT_GE (ratio, c.lowest);
        EXPECT_LE (ratio, c.highest);
    }
}
