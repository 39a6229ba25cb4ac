// tools/install-factory.sh from the outside: it installs everything it can, reports each thing it
// cannot, never overwrites the user's files, and finds the data tree the way the programs do.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
// Two levels above the test data folder is the root that holds tools/ and factory/, which the
// tests below use.
const juce::File sourceRoot = juce::File (VIREO_TEST_DATA_DIR).getParentDirectory().getParentDirectory();

struct ScriptRun
{
    // Stays -1 when the script cannot be started or does not finish within 60 seconds.
    int exitCode = -1;
    juce::String output;
};

ScriptRun runInstaller (const juce::String& xdgDataHome, const juce::File& home)
{
    // /usr/bin/env sets XDG_DATA_HOME and HOME for the child alone. Running the script through
    // bash means it does not need its execute bit.
    juce::StringArray argv{ "/usr/bin/env", "XDG_DATA_HOME=" + xdgDataHome, "HOME=" + home.getFullPathName(),
                            "bash", sourceRoot.getChildFile ("tools/install-factory.sh").getFullPathName() };
    ScriptRun result;
    juce::ChildProcess child;
    if (!child.start (argv, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    // Standard output and error arrive as one text, read until the child closes them; only then is
    // the exit code collected.
    result.output = child.readAllProcessOutput();
    if (child.waitForProcessToFinish (60000))
        result.exitCode = (int) child.getExitCode();
    return result;
}

class InstallFactoryTest : public ::testing::Test
{
protected:
    // A fresh, uniquely named folder in the temporary directory serves as the data home, and
    // TearDown removes it. A failed assertion here skips the test body.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("vireo-install-factory", "", false);
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (factoryPresets.isDirectory()) << "no factory content in the checkout";
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder;
    const juce::File factoryPresets = sourceRoot.getChildFile ("factory/presets");
};

TEST_F (InstallFactoryTest, ConflictsAreReportedAndEverythingElseIsInstalled)
{
    const auto presets = folder.getChildFile ("TOVU Audio/presets/Vireo");
    const auto settings = folder.getChildFile ("TOVU Audio/settings/Vireo");
    ASSERT_TRUE (presets.createDirectory());

    // A file where a pack folder goes, a dangling link where a preset goes, and a user's own copy
    // of a factory preset.
    const auto packs = factoryPresets.findChildFiles (juce::File::findDirectories, false);
    // At least three packs are needed: one blocked by a file, one holding a dangling link and one
    // holding a user's copy. Packs from index 3 on serve as the untouched control group.
    ASSERT_GE (packs.size(), 3);
    const auto blockedPack = presets.getChildFile (packs[0].getFileName());
    ASSERT_TRUE (blockedPack.replaceWithText ("not a folder"));

    const auto linkedPack = packs[1];
    const auto linkedPreset = linkedPack.findChildFiles (juce::File::findFiles, false, "*.tovu").getFirst();
    const auto dangling =
        presets.getChildFile (linkedPack.getFileName()).getChildFile (linkedPreset.getFileName());
    ASSERT_TRUE (dangling.getParentDirectory().createDirectory());
    // Creates `dangling` as a link pointing at folder/nowhere/x.tovu, which does not exist.
    ASSERT_TRUE (folder.getChildFile ("nowhere/x.tovu").createSymbolicLink (dangling, true));

    const auto userPack = packs[2];
    const auto userPreset = userPack.findChildFiles (juce::File::findFiles, false, "*.tovu").getFirst();
    const auto userCopy =
        presets.getChildFile (userPack.getFileName()).getChildFile (userPreset.getFileName());
    ASSERT_TRUE (userCopy.getParentDirectory().createDirectory());
    ASSERT_TRUE (userCopy.replaceWithText ("the user's own"));

    const auto result = runInstaller (folder.getFullPathName(), folder.getChildFile ("home"));
    // Exit code 1 marks a run that hit conflicts, even though everything else was installed.
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_TRUE (result.output.contains (blockedPack.getFullPathName() + " is a file where a folder belongs"))
        << result.output;
    EXPECT_TRUE (result.output.contains (dangling.getFullPathName() + " is a dangling link"))
        << result.output;

    // Everything else arrived, the settings included; the user's files are as they were.
    EXPECT_TRUE (settings.getChildFile ("00 INIT.tovu").existsAsFile());
    // The installer also creates an empty USER pack folder.
    EXPECT_TRUE (presets.getChildFile ("USER").isDirectory());
    for (int i = 3; i < packs.size(); ++i)
        for (const auto& preset : packs[i].findChildFiles (juce::File::findFiles, false, "*.tovu"))
            EXPECT_TRUE (presets.getChildFile (packs[i].getFileName())
                             .getChildFile (preset.getFileName())
                             .existsAsFile())
                << preset.getFullPathName();
    // In the linked pack, every preset except the one behind the link must still arrive.
    for (const auto& preset : linkedPack.findChildFiles (juce::File::findFiles, false, "*.tovu"))
        if (preset.getFileName() != linkedPreset.getFileName())
            EXPECT_TRUE (presets.getChildFile (linkedPack.getFileName())
                             .getChildFile (preset.getFileName())
                             .existsAsFile());
    EXPECT_EQ (blockedPack.loadFileAsString(), "not a folder");
    EXPECT_TRUE (dangling.isSymbolicLink());
    // The link target's folder must still be absent, which shows the installer never wrote through
    // the link.
    EXPECT_FALSE (folder.getChildFile ("nowhere").exists()) << "nothing written through the link";
    EXPECT_EQ (userCopy.loadFileAsString(), "the user's own");

    // A second run installs nothing new and reports the same two conflicts.
    const auto again = runInstaller (folder.getFullPathName(), folder.getChildFile ("home"));
    EXPECT_EQ (again.exitCode, 1);
    // The second run counts 2 conflicts, the file and the link. The user's own copy is kept and
    // not counted.
    EXPECT_TRUE (again.output.contains ("2 item(s)")) << again.output;
}

TEST_F (InstallFactoryTest, RelativeDataHomeIsIgnoredLikeThePrograms)
{
    const auto home = folder.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    // A random hex suffix keeps this folder name from colliding with anything already on disk.
    const juce::String relative = "relative-data-" + juce::String::toHexString (juce::Random().nextInt64());

    const auto result = runInstaller (relative, home);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // With a relative XDG_DATA_HOME, the installer falls back to HOME/.local/share.
    EXPECT_TRUE (home.getChildFile (".local/share/TOVU Audio/settings/Vireo/00 INIT.tovu").existsAsFile());
    EXPECT_FALSE (sourceRoot.getChildFile ("tools").getChildFile (relative).exists());
    EXPECT_FALSE (sourceRoot.getChildFile (relative).exists()) << "nothing inside the checkout";
    // Removes the folder in case a failing run created it, so the checkout is left clean either
    // way.
    sourceRoot.getChildFile (relative).deleteRecursively();
}
} // namespace
