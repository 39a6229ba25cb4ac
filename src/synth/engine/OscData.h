#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class TuningTable;

// One voice's note data: the pitch it heads for, where a glide starts from, and the note level
// (velocity or a fixed 1.0), smoothed so a new velocity never clicks.
class OscData
{
public:
    static constexpr double referenceFrequency = 440.0; // Hz of MIDI note 69 (A4)
    static constexpr int referenceNote = 69;
    static constexpr double levelRampSeconds = 0.002; // note-level ramp; short enough to be inaudible

    OscData();

    // Ramp length of the note-level smoother: floor(sampleRate x 0.002) samples; jumps to the target.
    void prepare (double sampleRate) noexcept;

    // Voices play every key an octave down, so their note numbers here are key - 12; a tuning
    // table, which holds the keys' written pitch, is read at note + tunedKeyOffset, at half pitch.
    static constexpr int tunedKeyOffset = 12;

    // New note (MIDI note number, may be outside 0..127): sets the target frequency; when
    // glideFromLastNote is set, the glide starts from the previous note, which becomes this one.
    // Then the level smoother heads for the velocity (or 1.0 when velocityOn is false). tuning:
    // the table the note is played in (null or standard: equal temperament).
    void setWaveFrequency (int noteNumber, const TuningTable* tuning = nullptr) noexcept;

    // Equal-tempered frequency (Hz) of a MIDI note number, A4 = 440 Hz.
    static double noteToFrequency (double noteNumber) noexcept;

    // Frequency (Hz) of a voice's note number in a tuning (null or standard: noteToFrequency); 0
    // for a silent key.
    static double frequencyOf (int noteNumber, const TuningTable* tuning) noexcept;

    float velocity = 0.5f;                           // 0..1, of the current note
    bool velocityOn = true;                          // false: the note level is 1.0 whatever the velocity
    double targetFrequency = referenceFrequency;     // Hz of the current note
    double glideStartFrequency = referenceFrequency; // Hz the glide starts from
    int lastNote = referenceNote;                    // note number of the previous note
    bool glideFromLastNote = false;                  // true in mono mode: glide from the previous note
    juce::SmoothedValue<float> levelSmoother;        // note level 0..1
};
