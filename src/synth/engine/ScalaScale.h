#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A scale in the Scala ".scl" text format: a description line, the number of degrees, then one pitch
// per degree (cents when the value holds a '.', otherwise a ratio "a/b" or a whole number "a"), with
// '!' comment lines anywhere. Degree 0 (1/1) is implied; the last degree is the interval after which
// the scale repeats (its period, usually 2/1).
class ScalaScale
{
public:
    static constexpr int maxFileBytes = 64 * 1024; // real scale files are a few kB
    static constexpr int maxDegrees = 1024;        // far beyond any playable keyboard
    static constexpr double maxAbsCents = 12000.0; // no degree lies more than ten octaves away
    static constexpr juce::uint64 maxRatioTerm = 1000000000000ULL; // numerator/denominator limit

    // Reads a scale from text. On failure the result says why in one line and scale is unchanged.
    static juce::Result parse (const juce::String& text, ScalaScale& scale);

    // Checks a file's raw bytes before parsing: at most maxBytes, no NUL byte, valid UTF-8. On success
    // text receives the file's text. whatItIs names the file in the message ("scale", "keyboard map").
    static juce::Result readTextFile (const juce::File& file, int maxBytes, const juce::String& whatItIs,
                                      juce::String& text);

    // The description line (may be empty).
    const juce::String& getDescription() const noexcept { return description; }
    // Number of degrees in one period (at least 1).
    int size() const noexcept { return (int) cents.size(); }
    // Cents of a degree 0..size(): degree 0 is 0 cents, degree size() is the period.
    double centsOf (int degree) const noexcept { return degree <= 0 ? 0.0 : cents[(size_t) degree - 1]; }
    // Cents of the last degree, after which the scale repeats.
    double periodCents() const noexcept { return cents.back(); }

private:
    juce::String description;
    std::vector<double> cents{ 1200.0 }; // degrees 1..size()
};
