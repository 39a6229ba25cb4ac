#pragma once

#include "synth/engine/KeyboardMap.h"
#include "synth/engine/ScalaScale.h"

#include <array>

// The pitch of every MIDI key: 128 frequencies at the written pitch (Hz), or silent keys. Built on
// the message thread from a scale and a keyboard map; the engine only ever reads a finished table.
class TuningTable
{
public:
    static constexpr int numKeys = 128;
    // Keys whose pitch falls outside this range are silent (a scale stretched past hearing).
    static constexpr double minHz = 1.0;
    static constexpr double maxHz = 40000.0;

    // Standard tuning: twelve equal steps per octave, A4 (key 69) = 440 Hz.
    TuningTable();

    // The tuning of scale under map (a null scale is twelve-tone equal temperament, a null map the
    // default: degree 0 on key 60 at 261.6256 Hz, every key mapped in order). On failure (a map that
    // points past the scale, a reference key that is silent) table is unchanged.
    static juce::Result build (const ScalaScale* scale, const KeyboardMap* map, TuningTable& table);

    // True for the table of the default constructor.
    bool isStandard() const noexcept { return standard; }
    // True when the key (0..127) sounds.
    bool isMapped (int key) const noexcept { return key >= 0 && key < numKeys && hz[(size_t) key] > 0.0; }
    // Frequency of a key in Hz at the written pitch; 0 for a silent key or a key outside 0..127.
    double frequency (int key) const noexcept { return key >= 0 && key < numKeys ? hz[(size_t) key] : 0.0; }

    // The highest sounding key frequency at or below hz, or 0 when there is none: the steps a
    // glissando passes through.
    double stepAtOrBelow (double frequencyHz) const noexcept;

    // Number of sounding keys.
    int getNumMappedKeys() const noexcept { return numSteps; }

private:
    std::array<double, numKeys> hz{};
    std::array<double, numKeys> steps{}; // sounding frequencies, ascending, numSteps of them
    int numSteps = 0;
    bool standard = true;

    void sortSteps() noexcept;
};
