#pragma once

#include <juce_core/juce_core.h>

namespace testhelpers
{
// A fresh folder under the system's temporary folder, deleted with everything in it when the
// object goes out of scope.
class TempFolder
{
public:
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vireo-test", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& relativePath) const
    {
        return folder.getChildFile (relativePath);
    }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

private:
    juce::File folder;
};
} // namespace testhelpers
