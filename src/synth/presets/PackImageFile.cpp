/*
 * Checks that bytes offered as a pack image are a well-formed PNG or JPEG no larger than maxSide
 * on either side, decodes them into juce::Images, and draws a crossed-out picture sign.
 * problemWith picks the format from the file name, requires the leading bytes to agree, walks the
 * file's chunk or segment structure, and finally decodes it fully. decode repeats the structural
 * walk before handing the bytes to libpng or libjpeg, whose straight-alpha BGRA output toImage
 * turns into a premultiplied ARGB image. read and load add file access with a size bound, and load
 * shrinks large pictures for display.
 */
#include "synth/presets/PackImageFile.h"

#include "common/BoundedXml.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace
{
// Decoded pixels, 8 bits each of blue, green, red and straight (not premultiplied) alpha.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<unsigned char> bgra;
};

juce::uint32 bigEndian32 (const unsigned char* p) noexcept
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) |
           (juce::uint32) p[3];
}

int bigEndian16 (const unsigned char* p) noexcept
{
    return (p[0] << 8) | p[1];
}

// Formats the size part of a refusal as "W x H pixels (at most maxSide x maxSide)".
juce::String tooLarge (juce::uint32 width, juce::uint32 height)
{
    return juce::String (width) + " x " + juce::String (height) + " pixels (at most " +
           juce::String (PackImageFile::maxSide) + " x " + juce::String (PackImageFile::maxSide) + ")";
}

//==================================================================================================
// PNG through libpng's simplified API: it runs every libpng call under a jump buffer of its own and
// reports failure as a result, so no libpng error can leave this function any other way.
bool decodePng (const void* data, size_t numBytes, Pixels& out)
{
    // libpng's simplified API expects a zeroed png_image with its version set before the first
    // call.
    png_image image;
    std::memset (&image, 0, sizeof (image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&image, data, numBytes) == 0)
    {
        png_image_free (&image);
        return false;
    }
    // The size comes from the header alone, so a file claiming a huge picture is refused before
    // any pixel memory is allocated.
    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32) PackImageFile::maxSide ||
        image.height > (png_uint_32) PackImageFile::maxSide)
    {
        png_image_free (&image);
        return false;
    }

    // Setting the format after the header has been read asks libpng to convert whatever colour
    // type the file has into 8-bit BGRA; PNG_IMAGE_SIZE then gives width × height × 4 bytes.
    image.format = PNG_FORMAT_BGRA;
    out.width = (int) image.width;
    out.height = (int) image.height;
    out.bgra.assign (PNG_IMAGE_SIZE (image), 0);
    // A row stride of 0 tells libpng the rows are packed without gaps; BGRA needs neither a
    // background colour nor a colour map.
    const bool finished = png_image_finish_read (&image, nullptr, out.bgra.data(), 0, nullptr) != 0;
    png_image_free (&image);
    // Warnings do not fail the decode; only a finished read without the error bit counts as
    // success.
    return finished && (image.warning_or_error & PNG_IMAGE_ERROR) == 0;
}

//==================================================================================================
// JPEG through libjpeg with an error handler that jumps back here, as libjpeg requires (its
// error_exit must not return). Everything the jump crosses is libjpeg's own C code; the state it
// leaves behind lives on the heap, allocated before the jump buffer is set, and the pixels belong
// to the caller.
struct JpegDecode
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf jump;
    int warnings;
};

void jpegErrorExit (j_common_ptr info)
{
    std::longjmp (static_cast<JpegDecode*> (info->client_data)->jump, 1);
}

// Levels of 0 and above are trace messages and are ignored; negative levels are counted so
// decodeJpeg can refuse the picture.
void jpegEmitMessage (j_common_ptr info, int level)
{
    if (level < 0) // a warning: libjpeg met damaged data and made something up
        ++static_cast<JpegDecode*> (info->client_data)->warnings;
}

// Replaces libjpeg's default output routine, so no message is printed.
void jpegOutputMessage (j_common_ptr) {}

bool decodeJpeg (const void* data, size_t numBytes, Pixels& out)
{
    // d is not changed after setjmp, so it is still valid after the jump, and everything libjpeg
    // changes lives in the heap block it points to.
    const auto state = std::make_unique<JpegDecode>(); // zero-initialised
    JpegDecode* const d = state.get();
    d->info.err = jpeg_std_error (&d->errors);
    d->errors.error_exit = jpegErrorExit;
    d->errors.emit_message = jpegEmitMessage;
    d->errors.output_message = jpegOutputMessage;
    d->info.client_data = d;

    // From here on any libjpeg error calls jpegErrorExit, which returns here with 1; the
    // decompressor is destroyed and the picture refused.
    if (setjmp (d->jump) != 0)
    {
        jpeg_destroy_decompress (&d->info);
        return false;
    }

    jpeg_create_decompress (&d->info);
    jpeg_mem_src (&d->info, static_cast<const unsigned char*> (data), (unsigned long) numBytes);
    // As in the PNG path, the size is taken from the header and checked before any pixel memory is
    // allocated.
    if (jpeg_read_header (&d->info, TRUE) != JPEG_HEADER_OK || d->info.image_width == 0 ||
        d->info.image_height == 0 || d->info.image_width > (JDIMENSION) PackImageFile::maxSide ||
        d->info.image_height > (JDIMENSION) PackImageFile::maxSide)
    {
        jpeg_destroy_decompress (&d->info);
        return false;
    }

    // Requests four bytes per pixel in the same BGRA order as the PNG path, for grey and colour
    // input alike; the check after jpeg_start_decompress refuses the picture when the output is
    // not four components or its output size falls outside the limits.
    d->info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress (&d->info);
    if (d->info.output_components != 4 || d->info.output_width == 0 || d->info.output_height == 0 ||
        d->info.output_width > (JDIMENSION) PackImageFile::maxSide ||
        d->info.output_height > (JDIMENSION) PackImageFile::maxSide)
    {
        jpeg_destroy_decompress (&d->info);
        return false;
    }

    out.width = (int) d->info.output_width;
    out.height = (int) d->info.output_height;
    out.bgra.assign ((size_t) out.width * (size_t) out.height * 4, 0);
    while (d->info.output_scanline < d->info.output_height)
    {
        // Each scanline is written straight into its place in the buffer; output_scanline advances
        // by one per successful call.
        JSAMPROW row = out.bgra.data() + (size_t) d->info.output_scanline * (size_t) out.width * 4;
        if (jpeg_read_scanlines (&d->info, &row, 1) != 1)
        {
            jpeg_destroy_decompress (&d->info);
            return false;
        }
    }
    jpeg_finish_decompress (&d->info);
    // A picture that finished only because libjpeg patched damaged data raised warnings and is
    // refused.
    const bool clean = d->warnings == 0;
    jpeg_destroy_decompress (&d->info);
    return clean;
}

juce::Image toImage (const Pixels& pixels)
{
    // The image is not cleared because every pixel is written below.
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData destination (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const unsigned char* source = pixels.bgra.data() + (size_t) y * (size_t) pixels.width * 4;
        auto* line = destination.getLinePointer (y);
        for (int x = 0; x < pixels.width; ++x, source += 4)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * destination.pixelStride);
            // Bytes are reordered from blue, green, red, alpha to setARGB's alpha, red, green,
            // blue, then premultiplied, which juce's ARGB images expect.
            pixel->setARGB (source[3], source[2], source[1], source[0]);
            pixel->premultiply();
        }
    }
    return image;
}
} // namespace

//==================================================================================================
PackImageFile::Format PackImageFile::formatOf (const void* data, size_t numBytes) noexcept
{
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Only the leading bytes are compared; everything after them is judged by the structure walks
    // and the decoders.
    if (numBytes >= sizeof (pngSignature) && std::memcmp (bytes, pngSignature, sizeof (pngSignature)) == 0)
        return Format::png;
    if (numBytes >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return Format::jpeg;
    return Format::unknown;
}

PackImageFile::Format PackImageFile::formatForExtension (const juce::String& extension)
{
    // Letter case is ignored, so ".JPEG" counts as jpeg.
    const auto lower = extension.toLowerCase();
    if (lower == ".png")
        return Format::png;
    if (lower == ".jpg" || lower == ".jpeg")
        return Format::jpeg;
    return Format::unknown;
}

//==================================================================================================
juce::String PackImageFile::problemWithPng (const void* data, size_t numBytes)
{
    if (formatOf (data, numBytes) != Format::png)
        return "it does not start with the png signature";

    const auto* bytes = static_cast<const unsigned char*> (data);
    // The walk starts after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type,
    // the content and a 4-byte CRC, so it takes 12 bytes plus its length.
    size_t position = 8;
    bool seenHeader = false, seenPalette = false, seenData = false, dataEnded = false, seenEnd = false;
    int colourType = 0, bitDepth = 0;
    while (position < numBytes)
    {
        // Checked at the top of the loop, so any byte after IEND fails.
        if (seenEnd)
            return "it goes on after its IEND chunk";
        // Fewer than 12 bytes cannot hold even an empty chunk.
        if (numBytes - position < 12)
            return "it is cut short";

        const auto length = bigEndian32 (bytes + position);
        const auto* type = bytes + position + 4;
        const auto* content = type + 4;
        // Lengths above 2^31 − 1 are refused; the next check keeps content and CRC inside the
        // buffer, e.g. at position 8 of a 33-byte file the length may be at most 13.
        if (length > 0x7fffffffu)
            return "a chunk claims an impossible length";
        if ((size_t) length > numBytes - position - 12)
            return "it is cut short (a chunk runs past the end of the file)";
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return "it has a chunk of an invalid type";

        const juce::String name (reinterpret_cast<const char*> (type), 4);
        const auto storedCrc = bigEndian32 (content + length);
        // The CRC covers the type and the content but not the length, hence length + 4 bytes
        // starting at type.
        const auto crc = (juce::uint32) crc32 (crc32 (0L, nullptr, 0), type, (uInt) length + 4);
        if (crc != storedCrc)
            return "CRC error in its " + name + " chunk";

        if (!seenHeader)
        {
            // IHDR's 13 bytes hold width and height (4 each), then bit depth, colour type,
            // compression, filter and interlace (1 each).
            if (name != "IHDR")
                return "it does not begin with an IHDR chunk";
            if (length != 13)
                return "its IHDR chunk has the wrong length";
            const auto width = bigEndian32 (content), height = bigEndian32 (content + 4);
            bitDepth = content[8];
            colourType = content[9];
            if (width == 0 || height == 0)
                return "it has no pixels";
            if (width > (juce::uint32) maxSide || height > (juce::uint32) maxSide)
                return "it is " + tooLarge (width, height);
            // Grey (0) allows depths 1 to 16, indexed (3) 1 to 8, and colour (2), grey with alpha
            // (4) and colour with alpha (6) only 8 or 16.
            const bool depthFits =
                (colourType == 0 &&
                 (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16)) ||
                (colourType == 3 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8)) ||
                ((colourType == 2 || colourType == 4 || colourType == 6) &&
                 (bitDepth == 8 || bitDepth == 16));
            if (!depthFits)
                return "its IHDR chunk names an invalid colour type and bit depth";
            // Compression and filter method must be 0, and interlace 0 or 1.
            if (content[10] != 0 || content[11] != 0 || content[12] > 1)
                return "its IHDR chunk names an unknown compression, filter or interlace method";
            seenHeader = true;
        }
        else if (name == "IHDR")
            return "it has two IHDR chunks";
        else if (name == "PLTE")
        {
            // A palette may appear once and only before the image data.
            if (seenPalette || seenData)
                return "its PLTE chunk is out of place";
            if (colourType == 0 || colourType == 4)
                return "a grey image has a PLTE chunk";
            const auto entries = length / 3;
            // Entries are 3 bytes each, at most 256, and for indexed images at most 2^depth: a
            // 4-bit indexed image allows 16 entries (48 bytes), so a 51-byte palette is refused.
            if (length == 0 || length % 3 != 0 || entries > 256 ||
                (colourType == 3 && entries > (1u << bitDepth)))
                return "its PLTE chunk is invalid";
            seenPalette = true;
        }
        else if (name == "IDAT")
        {
            // IDAT chunks must form one unbroken run; dataEnded is set by the first other chunk
            // after them.
            if (dataEnded)
                return "its IDAT chunks are not consecutive";
            if (colourType == 3 && !seenPalette)
                return "its palette is missing";
            seenData = true;
        }
        else if (name == "IEND")
        {
            if (length != 0)
                return "its IEND chunk is not empty";
            if (!seenData)
                return "it holds no image data";
            seenEnd = true;
        }
        else if ((type[0] & 0x20) == 0)
            return "it has an unknown critical chunk " + name;

        if (seenData && name != "IDAT")
            dataEnded = true;
        position += 12 + (size_t) length;
    }
    // The loop ends at the end of the buffer, so a file without IEND is reported as cut short.
    if (!seenEnd)
        return "it is cut short (no IEND chunk)";
    return {};
}

juce::String PackImageFile::problemWithJpeg (const void* data, size_t numBytes)
{
    if (formatOf (data, numBytes) != Format::jpeg)
        return "it does not start with a jpeg marker";

    const auto* bytes = static_cast<const unsigned char*> (data);
    // The walk starts after the two bytes of the start-of-image marker.
    size_t position = 2;
    bool seenFrame = false, seenScan = false;
    while (true)
    {
        // Markers may be preceded by fill bytes 0xFF.
        if (position >= numBytes || bytes[position] != 0xff)
            return position >= numBytes ? "it is cut short (no end marker)" : "its segments are damaged";
        // Any run of 0xFF fill bytes is skipped; the byte after it is the marker.
        while (position < numBytes && bytes[position] == 0xff)
            ++position;
        if (position >= numBytes)
            return "it is cut short (no end marker)";
        const int marker = bytes[position++];

        if (marker == 0xd9) // EOI; what follows it is never read
        {
            if (!seenScan)
                return "it ends before its picture data";
            return {};
        }
        // Markers that carry no length (0x00, 0x01, restarts and a second start-of-image) may not
        // appear between segments.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            return "its segments are damaged";

        if (numBytes - position < 2)
            return "it is cut short";
        // The length counts its own two bytes but not the marker, so it must be at least 2 and fit
        // in what remains; position += length below skips length field and content together.
        const auto length = (size_t) bigEndian16 (bytes + position);
        if (length < 2 || length > numBytes - position)
            return "it is cut short (a segment runs past the end of the file)";
        const auto* segment = bytes + position + 2;

        // Markers 0xc0 to 0xcf are frame headers except 0xc4, 0xc8 and 0xcc; of the frame markers
        // only 0xc0, 0xc1 and 0xc2 are accepted.
        const bool isFrame =
            (marker >= 0xc0 && marker <= 0xcf) && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (isFrame)
        {
            if (marker != 0xc0 && marker != 0xc1 && marker != 0xc2)
                return "it uses a kind of jpeg coding that is not supported (only baseline and progressive)";
            if (seenFrame)
                return "it has two frame headers";
            if (length < 8)
                return "its frame header is damaged";
            const int precision = segment[0];
            const auto height = (juce::uint32) bigEndian16 (segment + 1);
            const auto width = (juce::uint32) bigEndian16 (segment + 3);
            const int components = segment[5];
            if (precision != 8)
                return "it has " + juce::String (precision) + "-bit samples (only 8-bit is supported)";
            if (width == 0 || height == 0)
                return "it has no pixels";
            if (width > (juce::uint32) maxSide || height > (juce::uint32) maxSide)
                return "it is " + tooLarge (width, height);
            if (components != 1 && components != 3)
                return "it has " + juce::String (components) + " colour components (only grey and colour)";
            // A frame header is 2 length + 1 precision + 2 height + 2 width + 1 count + 3 bytes
            // per component, e.g. 17 for three components.
            if (length != (size_t) (8 + 3 * components))
                return "its frame header is damaged";
            seenFrame = true;
        }

        position += length;
        if (marker == 0xda) // SOS: the entropy-coded data runs to the next marker that is not a restart
        {
            if (!seenFrame)
                return "its picture data comes before its frame header";
            seenScan = true;
            // Entropy-coded bytes are skipped until 0xFF is followed by a byte that is not a
            // stuffed 0x00, a restart marker or another fill 0xFF; the loop top then reads that
            // marker. Progressive files pass through here once per scan.
            while (position + 1 < numBytes &&
                   !(bytes[position] == 0xff && bytes[position + 1] != 0x00 &&
                     !(bytes[position + 1] >= 0xd0 && bytes[position + 1] <= 0xd7) &&
                     bytes[position + 1] != 0xff))
                ++position;
            if (position + 1 >= numBytes)
                return "it is cut short (no end marker)";
        }
    }
}

juce::String PackImageFile::problemWith (const juce::MemoryBlock& bytes, const juce::String& fileName)
{
    // The checks run cheapest first, so the full decode happens only for a file whose size, name,
    // leading bytes and structure have all passed.
    if (bytes.getSize() == 0)
        return fileName + " is empty";
    if ((juce::int64) bytes.getSize() > maxFileBytes)
        return fileName + " is too big...";

    const auto expected =
        formatForExtension (juce::File::createFileWithoutCheckingPath (fileName).getFileExtension());
    if (expected == Format::unknown)
        return fileName + " is not a png or jpeg image";
    const juce::String kind = expected == Format::png ? "png" : "jpeg";
    // Extension and content must agree: JPEG data named ".png" is refused.
    if (formatOf (bytes.getData(), bytes.getSize()) != expected)
        return fileName + " is not a " + kind + " image";

    const auto problem = expected == Format::png ? problemWithPng (bytes.getData(), bytes.getSize())
                                                 : problemWithJpeg (bytes.getData(), bytes.getSize());
    if (problem.isNotEmpty())
        return fileName + " is not a valid " + kind + " image: " + problem;
    // The walks never inflate the compressed data, so damage inside it shows only when decoding.
    if (!decode (bytes.getData(), bytes.getSize()).isValid())
        return fileName + " is damaged: its picture cannot be decoded";
    return {};
}

//==================================================================================================
juce::Result PackImageFile::read (const juce::File& file, juce::MemoryBlock& bytes)
{
    juce::String whyNot;
    // The file is read with the same byte limit, and an oversized file gets the same message as
    // problemWith gives.
    auto data = BoundedXml::readFile (file, maxFileBytes, &whyNot);
    if (!data.has_value())
    {
        if (whyNot.startsWith ("it is too large"))
            return juce::Result::fail (file.getFileName() + " is too big...");
        return juce::Result::fail (file.getFileName() + " cannot be read: " + whyNot);
    }
    bytes = std::move (*data);
    return juce::Result::ok();
}

juce::Image PackImageFile::decode (const void* data, size_t numBytes)
{
    Pixels pixels;
    // The structure walk runs again here, so any caller of decode gets the same gate; every
    // failure returns an invalid Image.
    switch (formatOf (data, numBytes))
    {
        case Format::png:
            if (problemWithPng (data, numBytes).isNotEmpty() || !decodePng (data, numBytes, pixels))
                return {};
            break;
        case Format::jpeg:
            if (problemWithJpeg (data, numBytes).isNotEmpty() || !decodeJpeg (data, numBytes, pixels))
                return {};
            break;
        case Format::unknown:
            return {};
    }
    return toImage (pixels);
}

juce::Image PackImageFile::load (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (read (file, bytes).failed())
        return {};
    auto image = decode (bytes.getData(), bytes.getSize());
    // An invalid image has width and height 0 and comes back unchanged. Larger pictures keep their
    // proportions with integer division and at least 1 pixel per side, e.g. with a limit of 512,
    // 2048 x 1000 becomes 512 x 250.
    const int longest = juce::jmax (image.getWidth(), image.getHeight());
    if (longest > maxShownSide)
        image = image.rescaled (juce::jmax (1, image.getWidth() * maxShownSide / longest),
                                juce::jmax (1, image.getHeight() * maxShownSide / longest),
                                juce::Graphics::highResamplingQuality);
    return image;
}

juce::Image PackImageFile::placeholder()
{
    constexpr int side = 256;
    constexpr float s = (float) side;
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1c1c1c));
    g.setColour (juce::Colour (0xff252525));
    for (int x = -side; x < side; x += 28) // diagonal hatching
        g.drawLine ((float) x, s, (float) x + s, 0.0f, 8.0f);

    // A picture sign (frame, hill, sun), crossed out, in the upper middle where both the pack
    // tiles and the header bands show it.
    const juce::Rectangle<float> frame (s * 0.3f, s * 0.3f, s * 0.4f, s * 0.3f);
    // The frame spans 40% of the width and 30% of the height from a 30% offset (76.8, 76.8, 102.4
    // x 76.8 at 256); a background-coloured rounded rectangle 6 pixels larger clears the hatching
    // around the sign.
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRoundedRectangle (frame.expanded (6.0f), 8.0f);
    g.setColour (juce::Colour (0xff5c5c5c));
    g.drawRoundedRectangle (frame, 6.0f, 5.0f);
    juce::Path hill;
    hill.startNewSubPath (frame.getX() + 8.0f, frame.getBottom() - 8.0f);
    hill.lineTo (frame.getX() + frame.getWidth() * 0.4f, frame.getY() + frame.getHeight() * 0.45f);
    hill.lineTo (frame.getX() + frame.getWidth() * 0.6f, frame.getY() + frame.getHeight() * 0.7f);
    hill.lineTo (frame.getX() + frame.getWidth() * 0.75f, frame.getY() + frame.getHeight() * 0.55f);
    hill.lineTo (frame.getRight() - 8.0f, frame.getBottom() - 8.0f);
    hill.closeSubPath();
    g.fillPath (hill);
    g.fillEllipse (frame.getRight() - frame.getWidth() * 0.3f, frame.getY() + 10.0f, 14.0f, 14.0f);
    g.setColour (juce::Colour (0xff7a7a7a));
    // The cross stroke runs from 6 pixels beyond the frame's lower-left corner to 6 pixels beyond
    // its upper-right.
    g.drawLine (frame.getX() - 6.0f, frame.getBottom() + 6.0f, frame.getRight() + 6.0f, frame.getY() - 6.0f,
                5.0f);
    return image;
}
