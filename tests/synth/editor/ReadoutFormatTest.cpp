/*
 * Checks the text the panel's readout shows for each control. ReadoutFormat::forSlider builds
 * "LABEL: value" from a parameter id, its label, a proportion p and a value v, and forSwitch does
 * the same from a switch's normalised position. Separate functions cover the arpeggiator's speed,
 * motion and octaves and the output volume. Each table row is fed to its function and compared as
 * a juce::String, with the id and inputs printed on a mismatch.
 */
#include "synth/editor/ReadoutFormat.h"

#include <gtest/gtest.h>

namespace
{
struct SliderCase
{
    const char* id;
    const char* label;
    // Rows whose text depends only on p set v to 0. For example, CUTOFF at p 0 and 1 reads 00 and
    // 99, while OCT at p 1 and v 3 reads 4.
    double p, v;
    const char* expected;
};

// Each format at its ends, centre and rounding edges, with the labels the panel uses.
const SliderCase sliderCases[] = {
    { "FILTERFREQ", "CUTOFF", 0.0, 0.0, "CUTOFF: 00" },
    { "FILTERFREQ", "CUTOFF", 1.0, 0.0, "CUTOFF: 99" },
    { "GLIDEMOD", "GLISSANDO", 0.0909, 0.0, "GLISSANDO: 09" },
    { "GLIDEMOD", "GLISSANDO", 0.101, 0.0, "GLISSANDO: 10" },
    { "PITCHBEND", "PITCH", 0.5, 0.0, "PITCH: 00" },
    { "PITCHBEND", "PITCH", 0.5 + 1.0 / 198.0, 0.0, "PITCH: +01" },
    { "PITCHBEND", "PITCH", 0.0, 0.0, "PITCH: -99" },
    { "OSCMIX", "X-FADE", 1.0, 0.0, "X-FADE: +99" },
    { "DETUNE2", "PITCH 2", 0.45, 0.0, "PITCH 2: -10" },
    { "DETUNE", "PITCH 2", 0.0, 0.0, "PITCH 2: -12" },
    { "DETUNE", "PITCH 2", 0.5 + 1.0 / 24.0, 0.0, "PITCH 2: +01" },
    { "DRIFTAMNT", "BATTERY", 0.001, 0.0, "BATTERY: 1" },
    { "DRIFTAMNT", "BATTERY", 0.0, 0.0, "BATTERY: 0" },
    { "DRIFTAMNT", "BATTERY", 0.505, 0.0, "BATTERY: 51" },
    { "DRIFTAMNT", "BATTERY", 1.0, 0.0, "BATTERY: 100" },
    { "FEET", "OCT", 0.0, 0.0, "OCT: 32" },
    { "FEET2", "OCT", 1.0, 3.0, "OCT: 4" },
    { "OSC1WAVETYPE", "WAVE", 0.0, 0.0, "WAVE: PWM" },
    { "OSC2WAVETYPE", "WAVE 2", 0.0, 0.0, "WAVE 2: WN" },
    { "OSC2WAVETYPE", "WAVE 2", 1.0, 4.0, "WAVE 2: TRI" },
    { "ATTACKS", "ATTACK", 0.0, 1.0, "ATTACK: 0" },
    { "ATTACKS", "ATTACK", 1.0, 10.0, "ATTACK: 1/1" },
    { "ATTACKS", "ATTACK", 0.5, 5.0, "ATTACK: 1/8D" },
    { "DELAYTIME", "LENGTH", 0.0, 1.0, "LENGTH: 1/16" },
    { "DELAYTIME", "LENGTH", 1.0, 8.0, "LENGTH: 1/2" },
    { "RATES", "LFO SPEED", 0.0, 1.0, "LFO SPEED: 1/1" },
    { "RATES", "LFO SPEED", 1.0, 6.0, "LFO SPEED: 1/32" },
    { "RATES", "LFO SPEED", 1.0, 7.0, "LFO SPEED: " },
    { "DELAYTIMEC", "LENGTH", 0.5, 0.5, "LENGTH: 50" },
    { "CHORUS", "CHORUS", 1.0, 1.0, "CHORUS: 99" },
};

struct SwitchCase
{
    const char* id;
    const char* label;
    float normalised;
    const char* expected;
};

// DELAYSYNC at exactly 0.5 reads OFF, so the halfway point counts as the off state.
const SwitchCase switchCases[] = {
    { "DETUNERANGE", "RANGE", 1.0f, "RANGE: OCT" },
    { "DETUNERANGE", "RANGE", 0.0f, "RANGE: FINE" },
    { "SNAP", "SYNC", 1.0f, "SYNC: ON" },
    { "SLOPE", "KEY", 0.0f, "KEY: OFF" },
    { "CONVAMNT", "SPEAKER", 1.0f, "SPEAKER: ON" },
    { "DRIVEONOFF", "DRIVE", 1.0f, "DRIVE: CIRCUIT" },
    { "DRIVEONOFF", "DRIVE", 0.0f, "DRIVE: OD" },
    { "TIMINGZ", "ROUTING", 1.0f, "ROUTING: PRE" },
    { "TIMINGZ", "ROUTING", 0.0f, "ROUTING: POST" },
    { "MODDEST", "TARGET", 1.0f, "TARGET: OSC 1" },
    { "MODDEST", "TARGET", 0.0f, "TARGET: FILTER" },
    { "DELAYSYNC", "SYNC", 0.5f, "SYNC: OFF" },
};
} // namespace

TEST (ReadoutFormat, SliderReadoutsFollowEachFormat)
{
    for (const auto& c : sliderCases)
        EXPECT_EQ (ReadoutFormat::forSlider (c.id, c.label, c.p, c.v), juce::String (c.expected))
            << c.id << " p=" << c.p << " v=" << c.v;
}

TEST (ReadoutFormat, SwitchReadoutsNameBothStates)
{
    for (const auto& c : switchCases)
        EXPECT_EQ (ReadoutFormat::forSwitch (c.id, c.label, c.normalised), juce::String (c.expected)) << c.id;
}

TEST (ReadoutFormat, ArpeggiatorAndVolumeTexts)
{
    EXPECT_EQ (ReadoutFormat::arpSpeedSync (0.0), "1/4d");
    EXPECT_EQ (ReadoutFormat::arpSpeedSync (3.999996), "1/8d"); // a preset's value is truncated
    EXPECT_EQ (ReadoutFormat::arpSpeedSync (9.0), "1/64");
    // A speed index past 9, the last one named here, gives empty text.
    EXPECT_EQ (ReadoutFormat::arpSpeedSync (10.0), "");
    EXPECT_EQ (ReadoutFormat::arpMotion (2.0), "UP/DOWN");
    EXPECT_EQ (ReadoutFormat::arpOctaves (1.0), "2");
    // The dB figure drops its fraction toward zero: -12.7 gives -12 and 4.7 gives 4.
    EXPECT_EQ (ReadoutFormat::volume (-12.7), "OUTPUT: -12 dB");
    EXPECT_EQ (ReadoutFormat::volume (4.7), "OUTPUT: 4 dB");
}
