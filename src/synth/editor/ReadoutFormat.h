#pragma once

#include <juce_core/juce_core.h>

// The texts the panel shows over the oscilloscope while a control is touched: "LABEL: VALUE".
// p is a control's normalised position 0..1, v its value in the control's own range. A value outside
// a format's table gives an empty value part.
namespace ReadoutFormat
{
// Two or more digits from 00 to 99.
juce::String percentLike (double p);
// -99 .. 00 .. +99, no sign at the centre.
juce::String bipolar (double p);
// -12 .. 00 .. +12 semitones.
juce::String semitones (double p);
// 0 .. 100; a position just above 0 shows 1 so a nearly flat battery never reads as empty.
juce::String battery (double p);
// Octave foot marks: 0 -> 32, 1 -> 16, 2 -> 8, 3 -> 4.
juce::String octave (double v);
// Wave names; the second oscillator's first wave is white noise ("WN").
juce::String wave (double v, bool secondOscillator);
// Note lengths of the synced attack (1..10), delay (1..8) and LFO rate (1..6).
juce::String attackNote (double v);
juce::String delayNote (double v);
juce::String lfoNote (double v);
// Synced arpeggiator speed 0..9, motion 0..2 and octaves 0..2.
juce::String arpSpeedSync (double v);
juce::String arpMotion (double v);
juce::String arpOctaves (double v);

// The whole readout of a panel fader: its label, ": " and the value in the fader's own format.
juce::String forSlider (const juce::String& parameterId, const juce::String& label, double p, double v);

// The whole readout of a panel switch from its parameter's normalised value (1 = on).
juce::String forSwitch (const juce::String& parameterId, const juce::String& label, float normalised);

// "OUTPUT: -12 dB" for the volume knob (whole decibels, truncated).
juce::String volume (double decibels);
} // namespace ReadoutFormat
