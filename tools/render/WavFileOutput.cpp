/*
 * Renders into a hidden temporary file beside the target and moves it onto the target only when
 * commit succeeds, so a failed or interrupted render leaves the target as it was. The calls go in
 * order: open once, write once per block, then commit. The destructor throws the temporary away
 * whether or not commit ran.
 */
#include "render/WavFileOutput.h"

#include <unistd.h>

namespace
{
bool isWritableFolder (const juce::File& folder)
{
    // Write and search permission on the folder are both needed to create the temporary file in
    // it.
    return ::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
}
} // namespace

WavFileOutput::WavFileOutput (const juce::File& targetFile)
    : target (targetFile)
{
}

WavFileOutput::~WavFileOutput()
{
    // The writer goes first so that its stream is closed before the temporary file is deleted.
    writer.reset();
    if (temporary != nullptr)
        temporary->deleteTemporaryFile();
}

juce::Result WavFileOutput::checkTarget (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto folder = file.getParentDirectory();

    // The checks run before any file is created, so that each problem gets its own message.
    if (file.isDirectory())
        return juce::Result::fail ("cannot write " + path + ": it is a folder");
    if (!folder.isDirectory())
        return juce::Result::fail ("cannot write " + path + ": the folder " + folder.getFullPathName() +
                                   " does not exist");
    if (!isWritableFolder (folder))
        return juce::Result::fail ("cannot write " + path + ": the folder is not writable");
    if (file.existsAsFile() && !file.hasWriteAccess())
        return juce::Result::fail ("cannot write " + path + ": the file is read-only");
    return juce::Result::ok();
}

juce::Result WavFileOutput::open (double sampleRate, int numChannels, int bitDepth)
{
    if (auto check = checkTarget (target); check.failed())
        return check;

    // Keeping the temporary in the target's folder lets the finished file be moved into place
    // there.
    temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);

    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (!stream->openedOk())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " +
                                   stream->getStatus().getErrorMessage());

    juce::WavAudioFormat wav;
    writer.reset (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitDepth, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail ("cannot write a " + juce::String (bitDepth) + "-bit WAV file at " +
                                   juce::String (sampleRate, 0) + " Hz");
    stream.release(); // the writer owns the stream now

    // These are kept for the size check in commit.
    channels = numChannels;
    bits = bitDepth;
    framesWritten = 0;
    return juce::Result::ok();
}

bool WavFileOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    // A call with no samples counts as success as long as the file is open.
    if (writer == nullptr || numSamples <= 0)
        return writer != nullptr;
    if (!writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
        return false;
    framesWritten += numSamples;
    return true;
}

juce::Result WavFileOutput::commit()
{
    if (writer == nullptr || temporary == nullptr)
        return juce::Result::fail ("nothing was rendered to " + target.getFullPathName());

    // Closing the writer completes the header and flushes the stream.
    writer.reset();

    // The writer cannot report a failed final flush; a short file gives it away (a full disk).
    const juce::int64 dataBytes = framesWritten * channels * (bits / 8);
    // The size must be at least the sample data, since the header adds to it. For example, 48000
    // stereo frames at 24 bits need 48000 * 2 * 3 = 288000 bytes, and 32-bit float takes 4 bytes
    // per sample.
    if (temporary->getFile().getSize() < dataBytes)
        return juce::Result::fail ("could not write all of " + target.getFullPathName() +
                                   " (is the disk full?)");

    // Only here is the target replaced; every failure before this point leaves it untouched.
    if (!temporary->overwriteTargetFileWithTemporary())
        return juce::Result::fail ("could not move the finished file to " + target.getFullPathName());
    return juce::Result::ok();
}
