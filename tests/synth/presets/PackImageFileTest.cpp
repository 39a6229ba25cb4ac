// Pack images from outside: every damaged PNG or JPEG is refused with a reason and never reaches a
// decoder that could end the process; sound images decode. The cases are the damage a user meets
// (cut short, flipped bytes, empty files) and the kinds a hostile file uses (lying lengths, huge
// dimensions, invalid chunk types).
#include "synth/presets/PackImageFile.h"

#include "helpers/PresetTree.h"
#include "synth/presets/PackManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace
{
// PNG files built chunk by chunk, with correct CRCs unless a case breaks them on purpose.
struct Png
{
    // Writes v as four bytes, most significant first. PNG uses this byte order for chunk lengths,
    // dimensions and CRCs.
    static void put32 (juce::MemoryOutputStream& out, juce::uint32 v)
    {
        const unsigned char b[] = { (unsigned char) (v >> 24), (unsigned char) (v >> 16),
                                    (unsigned char) (v >> 8), (unsigned char) v };
        out.write (b, 4);
    }

    // Lays out one chunk as length, four-byte type, data and CRC. The CRC covers the type and data
    // but not the length, as PNG defines it. With goodCrc false, only the lowest bit of the CRC is
    // flipped, so the chunk is otherwise intact and only the checksum check can catch it.
    static juce::MemoryBlock chunk (const char* type, const juce::MemoryBlock& data, bool goodCrc = true)
    {
        juce::MemoryOutputStream out;
        put32 (out, (juce::uint32) data.getSize());
        // Exactly four bytes of the type name are taken, so every type passed in must be four
        // characters long.
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        out.write (typed.getData(), typed.getSize());
        auto crc =
            (juce::uint32) crc32 (0L, static_cast<const Bytef*> (typed.getData()), (uInt) typed.getSize());
        put32 (out, goodCrc ? crc : crc ^ 0x1u);
        return out.getMemoryBlock();
    }

    // The 13 bytes of an IHDR: width and height, then bit depth, colour type, compression and
    // filter method (both left 0) and interlace method. The defaults, depth 8 and colour type 2,
    // describe 8-bit RGB, and interlace 1 selects Adam7.
    static juce::MemoryBlock header (juce::uint32 width, juce::uint32 height, int depth = 8, int colour = 2,
                                     int interlace = 0)
    {
        juce::MemoryOutputStream out;
        put32 (out, width);
        put32 (out, height);
        const unsigned char rest[] = { (unsigned char) depth, (unsigned char) colour, 0, 0,
                                       (unsigned char) interlace };
        out.write (rest, 5);
        return out.getMemoryBlock();
    }

    // The filtered scanlines of a width x height RGB picture, compressed.
    static juce::MemoryBlock pixels (int width, int height)
    {
        // Each scanline is one filter-type byte followed by three bytes per pixel, so 8 x 6 gives
        // 6 * 25 = 150 bytes. The zero fill leaves every filter byte at 0, meaning no filter.
        juce::MemoryBlock raw ((size_t) (height * (1 + width * 3)), true);
        // Positions at a multiple of the row length are the filter bytes and keep their 0. The
        // rest get a varying pattern, so the data is not all one value.
        for (size_t i = 0; i < raw.getSize(); ++i)
            if (i % (size_t) (1 + width * 3) != 0)
                raw[i] = (char) (i * 13);
        return compressed (raw);
    }

    static juce::MemoryBlock compressed (const juce::MemoryBlock& raw)
    {
        // compressBound gives the largest size compress can produce. compress then stores the real
        // size in size, and setSize trims the block to it.
        uLongf size = compressBound ((uLong) raw.getSize());
        juce::MemoryBlock packed ((size_t) size);
        compress (static_cast<Bytef*> (packed.getData()), &size, static_cast<const Bytef*> (raw.getData()),
                  (uLong) raw.getSize());
        packed.setSize ((size_t) size);
        return packed;
    }

    // A 2 x 2 RGB picture in Adam7 order: pass 1 (pixel 0,0), pass 6 (1,0), pass 7 (row 1).
    static juce::MemoryBlock adam7Of2x2()
    {
        const unsigned char raw[] = { 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 9, 9, 9 };
        return compressed (juce::MemoryBlock (raw, sizeof (raw)));
    }

    static juce::MemoryBlock join (std::initializer_list<juce::MemoryBlock> parts)
    {
        // Every PNG starts with this eight-byte signature, so join adds it before the given
        // chunks.
        juce::MemoryBlock all ("\x89PNG\r\n\x1a\n", 8);
        for (const auto& part : parts)
            all.append (part.getData(), part.getSize());
        return all;
    }

    // A complete, valid RGB PNG, 8 x 6 by default: IHDR, one IDAT and an empty IEND.
    static juce::MemoryBlock good (int width = 8, int height = 6)
    {
        return join ({ chunk ("IHDR", header ((juce::uint32) width, (juce::uint32) height)),
                       chunk ("IDAT", pixels (width, height)), chunk ("IEND", {}) });
    }
};

// Keeps the first size bytes. A size beyond the end keeps the whole block.
juce::MemoryBlock cut (const juce::MemoryBlock& bytes, size_t size)
{
    return juce::MemoryBlock (bytes.getData(), juce::jmin (size, bytes.getSize()));
}

// Works on a copy and XORs one byte with a fixed nonzero value, so that byte always changes while
// the length stays the same.
juce::MemoryBlock flip (juce::MemoryBlock bytes, size_t at)
{
    bytes[at] = (char) (bytes[at] ^ 0x5a);
    return bytes;
}

// Draws a red and blue checkerboard into a width x height RGB image and returns the bytes the
// given JUCE format writes for it. The result is a file from a real encoder rather than one built
// by hand.
juce::MemoryBlock encoded (juce::ImageFileFormat& format, int width = 12, int height = 9)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics (image).fillCheckerBoard (image.getBounds().toFloat(), 3.0f, 3.0f, juce::Colours::red,
                                             juce::Colours::blue);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock goodJpeg()
{
    juce::JPEGImageFormat jpeg;
    return encoded (jpeg);
}

// A JPEG whose frame header claims other dimensions (the header's bytes patched).
juce::MemoryBlock jpegClaiming (int width, int height, int components = -1)
{
    auto bytes = goodJpeg();
    auto* b = static_cast<unsigned char*> (bytes.getData());
    // Looks for the FF C0 marker that opens a baseline JPEG frame header. After the marker come a
    // two-byte length and a precision byte, then height and width as two big-endian bytes each,
    // then the component count. Only the first marker found is patched, and a negative components
    // leaves that byte alone.
    for (size_t i = 2; i + 9 < bytes.getSize(); ++i)
        if (b[i] == 0xff && b[i + 1] == 0xc0)
        {
            b[i + 5] = (unsigned char) (height >> 8);
            b[i + 6] = (unsigned char) height;
            b[i + 7] = (unsigned char) (width >> 8);
            b[i + 8] = (unsigned char) width;
            if (components >= 0)
                b[i + 9] = (unsigned char) components;
            break;
        }
    return bytes;
}

// One row of the table, shared by the direct checker and decoder test and by the pack action test.
struct Case
{
    const char* what;
    const char* fileName;
    juce::MemoryBlock bytes;
    const char* reason;      // a part of the message; empty for an image that is accepted
    bool soundBytes = false; // refused for its name only: the bytes themselves decode
};

// Builds the table afresh on each call, so each test gets its own copies of the bytes.
std::vector<Case> cases()
{
    const auto png = Png::good();
    const auto jpeg = goodJpeg();
    // The byte offset where IHDR ends: the 8-byte signature plus 12 bytes of chunk framing
    // (length, type, CRC) plus 13 bytes of IHDR data, so 33. The IDAT chunk begins here.
    const auto ihdrEnd = (size_t) (8 + 12 + 13);
    // Offsets below count from ihdrEnd. A cut at ihdrEnd + 12 + 10 = 55 lands inside IDAT's data.
    // Flipping ihdrEnd + 8 + 5 changes the sixth byte of IDAT's data, so its CRC no longer
    // matches. size - 12 drops the whole 12-byte empty IEND, size - 3 ends inside IEND's CRC, and
    // the last byte belongs to IEND's CRC. The bad-dimension headers carry only 1 x 1 pixel data,
    // yet must be refused by their dimensions.
    return {
        { "a sound png", "Good.png", png, "" },
        { "a sound png written by the framework", "Framework.png",
          []
          {
              juce::PNGImageFormat f;
              return encoded (f);
          }(),
          "" },
        { "an interlaced png", "Interlaced.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (2, 2, 8, 2, 1)),
                       Png::chunk ("IDAT", Png::adam7Of2x2()), Png::chunk ("IEND", {}) }),
          "" },
        { "a sound jpeg", "Good.jpg", jpeg, "" },
        { "a zero-byte file", "Empty.png", {}, "is empty" },
        { "the signature alone", "Signature.png", cut (png, 8), "cut short" },
        { "cut inside IHDR", "Cut1.png", cut (png, 20), "cut short" },
        { "cut inside IDAT", "Cut2.png", cut (png, ihdrEnd + 12 + 10), "cut short" },
        { "cut before IEND", "Cut3.png", cut (png, png.getSize() - 12), "no IEND" },
        { "cut inside IEND", "Cut4.png", cut (png, png.getSize() - 3), "cut short" },
        { "a wrong IHDR CRC", "Crc1.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6), false),
                       Png::chunk ("IDAT", Png::pixels (8, 6)), Png::chunk ("IEND", {}) }),
          "CRC error in its IHDR" },
        { "a flipped byte in IDAT", "Crc2.png", flip (png, ihdrEnd + 8 + 5), "CRC error in its IDAT" },
        { "a wrong IEND CRC", "Crc3.png", flip (png, png.getSize() - 1), "CRC error in its IEND" },
        { "an invalid chunk type", "Type.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6)), Png::chunk ("I$AT", Png::pixels (8, 6)),
                       Png::chunk ("IEND", {}) }),
          "invalid type" },
        { "an unknown critical chunk", "Critical.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6)),
                       Png::chunk ("QUUX", juce::MemoryBlock (4, true)),
                       Png::chunk ("IDAT", Png::pixels (8, 6)), Png::chunk ("IEND", {}) }),
          "unknown critical chunk QUUX" },
        { "a length past the end", "Length.png",
          [&]
          {
              auto b = png;
              // Sets the second byte of IDAT's big-endian length, so it claims millions of bytes
              // more than the file holds while staying below 2^31.
              b[ihdrEnd + 1] = (char) 0x7f;
              return b;
          }(),
          "runs past the end" },
        { "an impossible length", "Length2.png",
          [&]
          {
              auto b = png;
              // Sets the top byte of IDAT's length to 0xff, giving a length of 2^31 or more, which
              // PNG never allows for a chunk.
              b[ihdrEnd] = (char) 0xff;
              return b;
          }(),
          "impossible length" },
        { "huge dimensions", "Huge.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (100000, 100000)),
                       Png::chunk ("IDAT", Png::pixels (1, 1)), Png::chunk ("IEND", {}) }),
          "100000 x 100000 pixels" },
        { "one side too long", "Wide.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (1u << 30, 1)),
                       Png::chunk ("IDAT", Png::pixels (1, 1)), Png::chunk ("IEND", {}) }),
          "at most 4096 x 4096" },
        { "no pixels", "Zero.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (0, 6)), Png::chunk ("IDAT", Png::pixels (1, 1)),
                       Png::chunk ("IEND", {}) }),
          "no pixels" },
        { "an invalid bit depth", "Depth.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6, 3, 2)), Png::chunk ("IDAT", Png::pixels (8, 6)),
                       Png::chunk ("IEND", {}) }),
          "colour type and bit depth" },
        { "a palette image without palette", "Palette.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6, 8, 3)), Png::chunk ("IDAT", Png::pixels (8, 6)),
                       Png::chunk ("IEND", {}) }),
          "palette is missing" },
        { "no IHDR first", "NoHeader.png",
          Png::join ({ Png::chunk ("IDAT", Png::pixels (8, 6)), Png::chunk ("IEND", {}) }), "IHDR" },
        { "no IDAT", "NoData.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6)), Png::chunk ("IEND", {}) }), "no image data" },
        { "data after IEND", "After.png",
          [&]
          {
              auto b = png;
              // Four stray bytes after a complete, valid IEND.
              b.append ("junk", 4);
              return b;
          }(),
          "after its IEND" },
        { "pixel data that does not inflate", "Inflate.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 6)),
                       Png::chunk ("IDAT", juce::MemoryBlock ("nonsense", 8)), Png::chunk ("IEND", {}) }),
          "cannot be decoded" },
        { "too little pixel data", "Short.png",
          Png::join ({ Png::chunk ("IHDR", Png::header (8, 60)), Png::chunk ("IDAT", Png::pixels (8, 6)),
                       Png::chunk ("IEND", {}) }),
          "cannot be decoded" },
        { "png bytes named .jpg", "Png.jpg", png, "is not a jpeg image", true },
        { "jpeg bytes named .png", "Jpeg.png", jpeg, "is not a png image", true },
        { "text named .png", "Text.png", juce::MemoryBlock ("not an image", 12), "is not a png image" },
        { "a gif", "Picture.gif", juce::MemoryBlock ("GIF89a\x01\x00\x01\x00", 10), "not a png or jpeg" },
        { "a zero-byte jpeg", "Empty.jpg", {}, "is empty" },
        { "a jpeg cut in half", "Half.jpg", cut (jpeg, jpeg.getSize() / 2), "cut short" },
        { "a jpeg without its end marker", "NoEnd.jpg", cut (jpeg, jpeg.getSize() - 2), "cut short" },
        { "a jpeg cut after its headers", "Headers.jpg", cut (jpeg, 40), "cut short" },
        { "a jpeg of huge dimensions", "Huge.jpg", jpegClaiming (60000, 60000), "60000 x 60000 pixels" },
        { "a jpeg with no pixels", "Zero.jpg", jpegClaiming (0, 9), "no pixels" },
        { "a jpeg with four components", "Cmyk.jpg", jpegClaiming (12, 9, 4), "colour components" },
        { "a jpeg marker alone", "Marker.jpeg", juce::MemoryBlock ("\xff\xd8\xff", 3), "cut short" },
    };
}

TEST (PackImageFileTest, DamagedImagesAreRefusedWithAReasonAndSoundOnesDecode)
{
    // Every case goes through both the checker and the decoder. Damaged bytes are therefore fed
    // straight to decode as well, and must come back as an invalid image instead of ending the
    // process.
    for (auto& c : cases())
    {
        SCOPED_TRACE (c.what);
        // problemWith also gets the file name, since the extension decides which format the bytes
        // must be.
        const auto problem = PackImageFile::problemWith (c.bytes, c.fileName);
        const auto image = PackImageFile::decode (c.bytes.getData(), c.bytes.getSize());
        if (juce::String (c.reason).isEmpty())
        {
            EXPECT_EQ (problem, "");
            // An accepted case must also decode, so checker and decoder agree on sound files.
            EXPECT_TRUE (image.isValid());
            continue;
        }
        EXPECT_TRUE (problem.startsWith (c.fileName)) << problem; // the message names the file
        EXPECT_TRUE (problem.contains (c.reason)) << problem;
        // decode sees bytes only, never the name. A refused file therefore still decodes exactly
        // when its bytes are sound, as for png bytes named .jpg.
        EXPECT_EQ (image.isValid(), c.soundBytes);
    }
}

TEST (PackImageFileTest, DecodedPixelsAreThePictureWithItsAlpha)
{
    // The image starts fully transparent, so every pixel not set keeps alpha 0.
    juce::Image source (juce::Image::ARGB, 5, 4, true);
    source.setPixelAt (1, 2, juce::Colour (0xff20c040));
    source.setPixelAt (3, 1, juce::Colour (0x80ff0000));
    juce::PNGImageFormat png;
    juce::MemoryOutputStream out;
    png.writeImageToStream (source, out);

    // Decodes the framework's own PNG of an ARGB picture with one opaque and one half-transparent
    // pixel.
    const auto image = PackImageFile::decode (out.getData(), out.getDataSize());
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), source.getBounds());
    EXPECT_EQ (image.getPixelAt (1, 2), juce::Colour (0xff20c040));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The half-transparent red is held premultiplied, so reading it back can be off by rounding;
    // hence the tolerances.
    EXPECT_NEAR (image.getPixelAt (3, 1).getAlpha(), 0x80, 1);
    EXPECT_NEAR (image.getPixelAt (3, 1).getRed(), 0xff, 6); // through premultiplied alpha
}

TEST (PackImageFileTest, LoadReadsOnlyRegularFilesAndScalesLargePicturesDown)
{
    testhelpers::TempFolder temp;
    const auto big = temp / "big.png";
    {
        // A 2000 x 500 picture, four times as wide as it is tall. The inner scope closes the
        // stream, so the file is complete before load reads it.
        juce::Image image (juce::Image::RGB, 2000, 500, true);
        juce::FileOutputStream out (big);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    const auto loaded = PackImageFile::load (big);
    // The long side becomes maxShownSide and the height shrinks by the same factor, to a quarter
    // of it.
    EXPECT_EQ (loaded.getWidth(), PackImageFile::maxShownSide);
    EXPECT_EQ (loaded.getHeight(), PackImageFile::maxShownSide / 4);

    // A missing file and a folder both give an invalid image.
    EXPECT_FALSE (PackImageFile::load (temp / "missing.png").isValid());
    EXPECT_FALSE (PackImageFile::load (temp.get()).isValid());
    const auto fifo = temp / "fifo.png";
    // mkfifo makes a named pipe. Opening one for reading waits for a writer, so this test hangs
    // unless load refuses the pipe without reading it.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (PackImageFile::load (fifo).isValid()); // and does not block
    EXPECT_TRUE (PackImageFile::placeholder().isValid());
}

// The pack's "Image" action, as the browser runs it: every damaged file of the table is refused
// with its reason and nothing is stored, so nothing damaged is ever drawn.
TEST (PackImageFileTest, ThePackImageActionStoresNoDamagedImage)
{
    // A fresh tree with one pack, Lead, which every case of the table targets in turn.
    testhelpers::PresetTree tree;
    const auto pack = tree.pack ("Lead");
    PackManager manager (tree.folders);
    for (auto& c : cases())
    {
        SCOPED_TRACE (c.what);
        const auto file = tree.temp / c.fileName;
        // All cases reuse the same temp folder, so any earlier file of that name is removed first.
        // Zero-byte cases keep the empty file that create made.
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        if (c.bytes.getSize() > 0)
            file.replaceWithData (c.bytes.getData(), c.bytes.getSize());
        // The action reads the file from disk, so it sees the same bytes and name as the checker
        // did.
        const auto result = manager.setPackImage (pack, file);
        const bool shouldPass = juce::String (c.reason).isEmpty();
        EXPECT_EQ (result.wasOk(), shouldPass) << result.getErrorMessage();
        if (!shouldPass)
        {
            // The error names the file and gives the same reason the checker gave.
            EXPECT_TRUE (result.getErrorMessage().contains (c.fileName)) << result.getErrorMessage();
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        }
        // After every case, each image stored for the pack must itself pass the checker. A refused
        // file has then stored nothing damaged, and an accepted one has stored a sound image.
        for (const auto& stored : PackManager::findOwnImages (tree.folders.getCustomImagesFolder(), "Lead"))
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (stored.loadFileAsData (bytes));
            EXPECT_EQ (PackImageFile::problemWith (bytes, stored.getFileName()), "");
        }
    }
}
} // namespace
