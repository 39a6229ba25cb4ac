// Every file the build embeds is found by its own file name, byte for byte, and the typeface is the
// embedded one rather than the fallback.
#include "common/ui/EmbeddedAssets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Two levels above the test data directory, so the check reads the real resource folder rather
// than copies.
const juce::File resourceRoot =
    juce::File (VIREO_TEST_DATA_DIR).getParentDirectory().getParentDirectory().getChildFile ("resources");
} // namespace

// Walks the resource folder recursively, and each file with a listed extension must be returned
// under its bare file name with the same size and bytes.
TEST (EmbeddedAssets, EveryEmbeddedFileIsFoundByItsFileName)
{
    int checked = 0;
    for (const auto& entry :
         juce::RangedDirectoryIterator (resourceRoot, true, "*.png;*.svg;*.ttf;*.otf;*.wav"))
    {
        const auto file = entry.getFile();
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (file.loadFileAsData (onDisk));

        int size = 0;
        const char* data = EmbeddedAssets::getData (file.getFileName(), size);
        ASSERT_NE (data, nullptr);
        // Comparing sizes first keeps `memcmp` from reading past either buffer.
        ASSERT_EQ (static_cast<size_t> (size), onDisk.getSize());
        EXPECT_EQ (std::memcmp (data, onDisk.getData(), onDisk.getSize()), 0);
        ++checked;
    }
    // This guards against a pass that checks nothing when the path is wrong or the folder is
    // empty.
    EXPECT_GT (checked, 0) << "no resources found under " << resourceRoot.getFullPathName();

    int size = 0;
    EXPECT_EQ (EmbeddedAssets::getData ("no-such-file.png", size), nullptr);
    // `size` started at 0, so an unknown name must leave it at 0.
    EXPECT_EQ (size, 0);
    EXPECT_FALSE (EmbeddedAssets::getImage ("no-such-file.png").isValid());
}

TEST (EmbeddedAssets, TypefaceIsTheEmbeddedGrotesque)
{
    ASSERT_TRUE (resourceRoot.getChildFile ("fonts/Manrope-Regular.ttf").existsAsFile());
    const auto typeface = EmbeddedAssets::getTypeface();
    ASSERT_NE (typeface, nullptr);
    // A fallback typeface would carry a different name, so matching "Manrope" shows the embedded
    // font was loaded.
    EXPECT_TRUE (typeface->getName().containsIgnoreCase ("Manrope")) << typeface->getName();
}
