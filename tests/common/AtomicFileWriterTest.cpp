// Whole-file replacement for presets and settings files: one rename, nothing half-written, and a
// replaced file stays what it was on disk (its permissions, the link that leads to it).
#include "common/AtomicFileWriter.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Returns the permission bits, including the setuid, setgid and sticky bits kept by the 07777
// mask. If stat fails, info stays zeroed and the result is 0.
mode_t permissionsOf (const juce::File& file)
{
    struct stat info = {};
    ::stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode & 07777;
}

// Counts hidden entries too (there is no ignoreHiddenFiles flag), so a leftover temporary name
// that starts with a dot would be counted.
int entriesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}

TEST (AtomicFileWriter, ReplacesInOneStepAndLeavesNoTemporaryFile)
{
    testhelpers::TempFolder temp;
    const auto target = temp / "file.tovu";
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, "first\r\nline"));
    EXPECT_EQ (target.loadFileAsString(), "first\r\nline") << "bytes exactly as given";
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");
    // Empty text still leaves a regular file of size 0 rather than removing it.
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, ""));
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 0);

    // Counts once without hidden entries and once with them; both counts must be 1, so nothing
    // hidden is left beside the target.
    EXPECT_EQ (temp.get().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               1);
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "no hidden temporary file stays behind";

    // With a missing parent folder the call fails and does not create the folder.
    EXPECT_FALSE (AtomicFileWriter::replaceWithText (temp / "missing/file.tovu", "x"));
    EXPECT_FALSE ((temp / "missing").exists());
    EXPECT_FALSE (AtomicFileWriter::replaceWithText (temp.get(), "x")) << "a folder is never replaced";
    EXPECT_TRUE (temp.get().isDirectory());
}

TEST (AtomicFileWriter, FailedWriteKeepsTheOldContent)
{
    testhelpers::TempFolder temp;
    const auto folder = temp / "locked";
    folder.createDirectory();
    const auto target = folder.getChildFile ("keep.tovu");
    ASSERT_TRUE (target.replaceWithText ("precious"));
    folder.setReadOnly (true);
    // When the probe file can still be created, as it can for root, the read-only folder blocks
    // nothing and the checks are skipped.
    const bool canStillWrite = folder.getChildFile ("probe").create().wasOk(); // root ignores permissions
    if (!canStillWrite)
    {
        EXPECT_FALSE (AtomicFileWriter::replaceWithText (target, "lost?"));
        EXPECT_EQ (target.loadFileAsString(), "precious");
    }
    // Write access is given back so the folder can be removed when the test ends.
    folder.setReadOnly (false);
}
TEST (AtomicFileWriter, ReplacedFileKeepsItsPermissions)
{
    testhelpers::TempFolder temp;
    const auto target = temp / "Shared Pad.tovu";
    // Includes 0444: even a read-only file is replaced and keeps mode 0444.
    for (const mode_t mode : std::initializer_list<mode_t>{ 0600, 0640, 0664, 0444 })
    {
        // Deleting first means each round starts from a fresh file, which the chmod below then
        // gives the mode under test.
        target.deleteFile();
        ASSERT_TRUE (target.replaceWithText ("old"));
        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);
        ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, "new")) << std::oct << mode;
        EXPECT_EQ (target.loadFileAsString(), "new");
        EXPECT_EQ (permissionsOf (target), mode) << std::oct << mode;
    }
}

TEST (AtomicFileWriter, SymbolicLinksLeadToTheFileThatIsReplaced)
{
    testhelpers::TempFolder temp;
    const auto real = temp / "store/Real.tovu";
    ASSERT_TRUE (real.getParentDirectory().createDirectory());
    ASSERT_TRUE (real.replaceWithText ("old"));
    const auto link = temp / "Link.tovu";
    const auto linkToLink = temp / "LinkToLink.tovu";
    // Builds the chain LinkToLink.tovu, then Link.tovu, then store/Real.tovu.
    ASSERT_TRUE (real.createSymbolicLink (link, true));
    ASSERT_TRUE (link.createSymbolicLink (linkToLink, true));

    ASSERT_TRUE (AtomicFileWriter::replaceWithText (linkToLink, "through two links"));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (linkToLink.isSymbolicLink());
    EXPECT_EQ (real.loadFileAsString(), "through two links");

    // A link to a file that does not exist yet creates that file and stays a link.
    const auto pending = temp / "store/New.tovu";
    const auto dangling = temp / "Dangling.tovu";
    ASSERT_TRUE (pending.createSymbolicLink (dangling, true));
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (dangling, "created"));
    EXPECT_TRUE (dangling.isSymbolicLink());
    EXPECT_EQ (pending.loadFileAsString(), "created");
    // store holds only Real.tovu and New.tovu.
    EXPECT_EQ (entriesIn (temp / "store"), 2) << "no temporary file stays behind";
}

TEST (AtomicFileWriter, LongestNamesStillGetATemporaryName)
{
    testhelpers::TempFolder temp;
    // Names up to the file system's limit (255 bytes), in ASCII and in two-byte characters.
    for (int length = 240; length <= 250; ++length) // with ".tovu": 245 to 255 bytes
    {
        const auto name = juce::String::repeatedString ("p", length) + ".tovu";
        const auto target = temp / name;
        ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, "x")) << length;
        EXPECT_EQ (target.loadFileAsString(), "x") << length;
        ASSERT_TRUE (AtomicFileWriter::replaceWithText (target, "y")) << "replaced, " << length;
        EXPECT_EQ (target.loadFileAsString(), "y") << length;
    }
    const auto wide =
        temp / (juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 122) + ".tovu");
    ASSERT_TRUE (AtomicFileWriter::replaceWithText (wide, "wide")) << "244 bytes of two-byte characters";
    EXPECT_EQ (wide.loadFileAsString(), "wide");

    // A fixed seed keeps the temporary names the same on every run.
    juce::Random random (1);
    // The base name is 200 two-byte characters (400 bytes), so each limit forces a cut. The result
    // must fit the limit in bytes, start with '.', and stay valid UTF-8, so no character is split.
    for (const int limit : { 255, 143, 40 })
    {
        const auto temporary = AtomicFileWriter::temporaryNameFor (
            juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200), limit, random);
        EXPECT_LE ((int) temporary.getNumBytesAsUTF8(), limit);
        EXPECT_TRUE (temporary.startsWithChar ('.'));
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (temporary.toRawUTF8(), 1000));
    }
    // Eleven ASCII files and one two-byte name make 12 entries.
    EXPECT_EQ (entriesIn (temp.get()), 12) << "no temporary file stays behind";
}

TEST (AtomicFileWriter, OnlyRegularFilesAreReplaced)
{
    testhelpers::TempFolder temp;
    const auto pipe = temp / "pipe.tovu";
    // The FIFO must be refused, and it stays the only entry, so no temporary file is left beside
    // it.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (AtomicFileWriter::replaceWithText (pipe, "x")) << "never opens or replaces a pipe";
    EXPECT_EQ (entriesIn (temp.get()), 1);
}
} // namespace
