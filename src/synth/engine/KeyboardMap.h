#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A keyboard map in the Scala ".kbm" text format: map size, first and last key to retune, the middle
// key (where mapping entry 0 sits), the reference key and its frequency, the degree that counts as
// the formal octave, then one entry per key of the pattern (a scale degree, or 'x' for a silent
// key). '!' lines are comments. A map of size 0 is linear: each key plays the next degree.
class KeyboardMap
{
public:
    static constexpr int maxFileBytes = 64 * 1024;
    static constexpr int maxMapSize = 1024;
    static constexpr int unmapped = -1;
    static constexpr double minReferenceHz = 1.0;
    static constexpr double maxReferenceHz = 25000.0;
    // Without a map the scale's first degree sits on middle C at its standard pitch.
    static constexpr int defaultMiddleNote = 60;
    static constexpr double defaultReferenceHz = 261.6256;

    // Reads a map from text. On failure the result says why in one line and map is unchanged.
    static juce::Result parse (const juce::String& text, KeyboardMap& map);

    // Checks that every entry and the formal octave name degrees of a scale with scaleSize degrees.
    juce::Result checkFits (int scaleSize) const;

    int mapSize = 0;                         // 0: linear
    int firstNote = 0;                       // lowest key retuned (0..127)
    int lastNote = 127;                      // highest key retuned
    int middleNote = defaultMiddleNote;      // key of mapping entry 0
    int referenceNote = defaultMiddleNote;   // key whose frequency is given
    double referenceHz = defaultReferenceHz; // its frequency
    int formalOctaveDegree = 0;              // 0: the scale's last degree
    std::vector<int> mapping;                // mapSize entries: degree or unmapped
};
