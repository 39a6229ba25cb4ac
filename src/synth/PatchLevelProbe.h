#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

// Finds out how loud a sound is before anyone hears it: plays a short chord through a private
// instance of the synthesizer and reports the output peak at the neutral output level (0 dB).
//
// The private instance is built fresh for every measurement (no tail, smoother or filter state
// carries over from an earlier one), its random generators are seeded with a fixed value and it
// loads no preset, so the same sound always measures the same. It writes nothing to disk.
//
// Message thread (never the audio thread): allocates about 25 MB for the time of a measurement
// (mostly the echo and reverb memories) and takes about 0.1 s.
class PatchLevelProbe
{
public:
    // Everything that shapes a sound: the normalised position (0..1) of every parameter by ID and
    // the processor's settings that are not parameters.
    struct Sound
    {
        std::map<juce::String, float> positions;
        float chorusAmount = 0.0f; // the chorus that plays, 0..1 (0: switched off)
        float chaosAmount = 0.0f;  // chorus width and reverb motion 0..1
        float lfoFadeTime = 0.0f;  // seconds
        int velocityMode = 1;      // 1 = notes follow velocity
        int sidechainOn = 0;       // 1 = the sidechain input keys the pump
    };

    // What is played. The defaults are a C major triad around middle C at full velocity, held for
    // half a second and let ring for a second.
    struct Chord
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        double settleSeconds = 0.25; // silence first, past the parameter ramps of a fresh start
        double heldSeconds = 0.5;    // notes held
        double releaseSeconds = 1.0; // after the note-offs (echoes, reverb and release tails)
        float velocity = 1.0f;       // 0..1
    };

    // The sound `state` holds now, with the chorus that plays `chorusAmount` (the CHORUS switch's
    // position follows it). When `state` belongs to the synthesizer's processor, its chaos, LFO
    // fade, velocity mode and sidechain switch are taken too (otherwise they keep their defaults).
    static Sound capture (juce::AudioProcessorValueTreeState& state, float chorusAmount);

    // Largest absolute sample of both output channels, from the first note-on to the end, with the
    // output level (VOLUME) at 0 dB whatever the sound says. Infinity when any sample is not finite.
    static float measurePeak (const Sound& sound, const Chord& chord);
    static float measurePeak (const Sound& sound) { return measurePeak (sound, Chord{}); }

    // The fixed seed of the private instance's random generators.
    static constexpr juce::int64 seed = 0x5eed;
};
