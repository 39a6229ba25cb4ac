#pragma once

#include <juce_graphics/juce_graphics.h>

// Pack images come from outside the program (archives, files the user chooses, whatever lies in the
// data folder), so they never reach the framework's image decoders. Debian builds the framework
// against the system libpng, and the framework's PNG error handler (juce_PNGLoader.cpp,
// PNGHelpers::errorCallback) then calls setjmp where it means longjmp and returns: libpng's default
// handler prints "libpng error: ..." and jumps into the handler's finished stack frame, so every
// libpng error (an invalid chunk type, a CRC error, a cut-short file, whose short reads the
// framework's read callback ignores) ends the process with SIGSEGV. Its JPEG handler returns from
// error_exit too, which libjpeg does not allow either, and neither decoder bounds the size of the
// picture it allocates.
//
// Here an image is accepted only when its bytes pass a structural check (PNG: signature, every
// chunk's length, type letters and CRC, one sane IHDR first, PLTE and IDAT in their places, IEND
// last; JPEG: the markers and segment lengths, one 8-bit frame header with sane dimensions, a scan,
// EOI) and then decode completely through the system libraries with error handling that returns
// properly (libpng's simplified API, which keeps its own jump buffer; libjpeg with a longjmp
// handler, and any warning about damaged data counts as a failure). Any thread.
class PackImageFile
{
public:
    static constexpr juce::int64 maxFileBytes = 10'000'000; // larger images are refused
    static constexpr int maxSide = 4096;                    // pixels per side of an accepted image
    static constexpr int maxShownSide = 1024; // loaded images are scaled down to fit this for drawing

    enum class Format
    {
        unknown,
        png,
        jpeg
    };

    // The format the bytes start like (signature only).
    static Format formatOf (const void* data, size_t numBytes) noexcept;
    // The format a file extension names (".png", ".jpg", ".jpeg", any letter case).
    static Format formatForExtension (const juce::String& extension);

    // What is wrong with the bytes as a PNG or JPEG file (structure only), or an empty string.
    static juce::String problemWithPng (const void* data, size_t numBytes);
    static juce::String problemWithJpeg (const void* data, size_t numBytes);

    // What is wrong with the bytes as a pack image stored under fileName (whose extension must name
    // the format of the content): a sentence naming the file, or an empty string when the image
    // passes the checks above and decodes.
    static juce::String problemWith (const juce::MemoryBlock& bytes, const juce::String& fileName);

    // Reads a regular file of at most maxFileBytes (never blocks on a pipe). The message names the
    // file.
    static juce::Result read (const juce::File& file, juce::MemoryBlock& bytes);

    // The picture, or an invalid image when the bytes fail a check or do not decode completely.
    static juce::Image decode (const void* data, size_t numBytes);
    // read, then decode, scaled down to fit maxShownSide; invalid on any failure.
    static juce::Image load (const juce::File& file);

    // What is drawn for a pack whose image is missing or damaged: a dark hatched square with a
    // crossed-out picture sign.
    static juce::Image placeholder();
};
