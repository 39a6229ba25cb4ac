#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Writes a WAV file so that the target never holds half a render: the audio goes to a hidden
// temporary file next to the target, which replaces the target in one rename when commit()
// succeeds. A render that fails or is abandoned (the object is destroyed uncommitted) leaves the
// target as it was and removes the temporary file.
class WavFileOutput
{
public:
    explicit WavFileOutput (const juce::File& target);
    ~WavFileOutput();

    // Whether a file can be written at the target: its folder exists and is writable, and the target
    // is not a folder or a read-only file. A one-line reason when not.
    static juce::Result checkTarget (const juce::File& target);

    // Creates the temporary file and its writer: sampleRate in Hz, 1 or 2 channels, 16 or 24-bit
    // integer or 32-bit float samples.
    juce::Result open (double sampleRate, int numChannels, int bitDepth);

    // Appends the first numSamples of every channel (values beyond +-1 clip in integer formats).
    // False when the disk refused the data.
    bool write (const juce::AudioBuffer<float>& buffer, int numSamples);

    // Finishes the file and moves it over the target.
    juce::Result commit();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer; // declared after the file: closed before it is removed
    juce::int64 framesWritten = 0;
    int channels = 0;
    int bits = 0;
};
