/*
 * Turns control positions and values into short readout strings. Position formats scale p to a
 * range, round half away from zero and pad single digits to two; table formats map a whole-number
 * value onto a list of names counted from a first value. forSlider and forSwitch choose a format
 * by parameter ID and put the label in front.
 */
#include "synth/editor/ReadoutFormat.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace ReadoutFormat
{
namespace
{
// Round half away from zero, then truncate to int.
int roundToInt (double x)
{
    return static_cast<int> (std::round (x));
}

juce::String padded (int magnitude)
{
    // Adds a leading zero below 10: 5 gives "05", 42 gives "42".
    return (magnitude <= 9 ? "0" : "") + juce::String (magnitude);
}

juce::String signedPadded (int n)
{
    // A sign only off centre: 0 gives "00", -7 gives "-07", 12 gives "+12".
    return juce::String (n < 0 ? "-" : (n > 0 ? "+" : "")) + padded (std::abs (n));
}

// The entry for a whole-number value among names listed from firstValue on; empty otherwise.
juce::String lookup (double v, int firstValue, std::initializer_list<const char*> names)
{
    // A fractional value such as 2.5 gives an empty string, as does any value outside the list.
    const double whole = std::floor (v);
    if (whole != v)
        return {};
    // E.g. attackNote with firstValue 1: v = 3 gives index 2, "1/8".
    const int index = static_cast<int> (whole) - firstValue;
    if (index < 0 || index >= static_cast<int> (names.size()))
        return {};
    return names.begin()[index];
}
} // namespace

juce::String percentLike (double p)
{
    // p = 0.5 gives 49.5, rounded to "50"; p = 1 gives "99".
    return padded (roundToInt (p * 99.0));
}

juce::String bipolar (double p)
{
    // The centre 0.5 gives "00", 0 gives "-99", 1 gives "+99"; p = 0.75 gives 49.5, rounded to
    // "+50".
    return signedPadded (roundToInt ((p - 0.5) * 198.0));
}

juce::String semitones (double p)
{
    // p = 0.75 gives "+06"; the ends give "-12" and "+12".
    return signedPadded (roundToInt ((p - 0.5) * 24.0));
}

juce::String battery (double p)
{
    // Not padded: p = 0.5 gives "50"; p = 0.004 gives 0.4, raised to 1 so it shows "1", while
    // exactly 0 stays "0".
    float x = static_cast<float> (p * 100.0);
    if (x > 0.0f && x < 1.0f)
        x = 1.0f;
    return juce::String (static_cast<int> (std::roundf (x)));
}

juce::String octave (double v)
{
    return lookup (v, 0, { "32", "16", "8", "4" });
}

juce::String wave (double v, bool secondOscillator)
{
    return lookup (v, 0, { secondOscillator ? "WN" : "PWM", "PULSE", "SQUARE", "SAW", "TRI" });
}

juce::String attackNote (double v)
{
    return lookup (v, 1, { "0", "1/16", "1/8t", "1/8", "1/8D", "1/4t", "1/4", "1/4D", "1/2", "1/1" });
}

juce::String delayNote (double v)
{
    return lookup (v, 1, { "1/16", "1/8t", "1/8", "1/8D", "1/4t", "1/4", "1/4D", "1/2" });
}

juce::String lfoNote (double v)
{
    return lookup (v, 1, { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32" });
}

juce::String arpSpeedSync (double v)
{
    // Unlike the other tables the value is truncated first, so 3.7 reads as index 3, "1/8d".
    return lookup (std::trunc (v), 0,
                   { "1/4d", "1/4", "1/4t", "1/8d", "1/8", "1/8t", "1/16d", "1/16", "1/32", "1/64" });
}

juce::String arpMotion (double v)
{
    return lookup (v, 0, { "UP", "DOWN", "UP/DOWN" });
}

juce::String arpOctaves (double v)
{
    return lookup (v, 0, { "1", "2", "3" });
}

juce::String forSlider (const juce::String& id, const juce::String& label, double p, double v)
{
    juce::String value;
    // Position formats read p; table formats read the value v.
    if (id == "PITCHBEND" || id == "OSCMIX" || id == "DETUNE2" || id == "FM" || id == "BASSBOOST" ||
        id == "HIGHBOOST")
        value = bipolar (p);
    else if (id == "DETUNE")
        value = semitones (p);
    else if (id == "DRIFTAMNT")
        value = battery (p);
    else if (id == "FEET" || id == "FEET2")
        value = octave (v);
    else if (id == "OSC1WAVETYPE" || id == "OSC2WAVETYPE")
        value = wave (v, id == "OSC2WAVETYPE");
    else if (id == "ATTACKS")
        value = attackNote (v);
    else if (id == "DELAYTIME")
        value = delayNote (v);
    else if (id == "RATES")
        value = lfoNote (v);
    else
        value = percentLike (p);
    return label + ": " + value;
}

juce::String forSwitch (const juce::String& id, const juce::String& label, float normalised)
{
    // Only exactly 1 counts as on; any other value, such as 0.5, reads as the off name.
    const bool on = normalised == 1.0f;
    juce::String value;
    if (id == "DETUNERANGE")
        value = on ? "OCT" : "FINE";
    else if (id == "DRIVEONOFF")
        value = on ? "CIRCUIT" : "OD";
    else if (id == "TIMINGZ")
        value = on ? "PRE" : "POST";
    else if (id == "MODDEST")
        value = on ? "OSC 1" : "FILTER";
    else
        value = on ? "ON" : "OFF";
    return label + ": " + value;
}

juce::String volume (double decibels)
{
    // The cast truncates toward zero: -12.7 dB shows "-12".
    return "OUTPUT: " + juce::String (static_cast<int> (decibels)) + " dB";
}
} // namespace ReadoutFormat
