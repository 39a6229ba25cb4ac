/*
 * Applies the naming rules for packs and presets. renameText strips characters from typed text,
 * isPlainName is the bare yes/no check for one entry name, and problemWithName turns each rule
 * into a sentence for the user. The rules are checked in order, so the first broken one is
 * reported. problemWithPackName adds the reserved factory names and clashes with entries already
 * in the preset root.
 */
#include "synth/presets/PackNames.h"

#include "common/Global.h"

juce::String PackNames::renameText (const juce::String& typed)
{
    return typed.removeCharacters (".'").trim();
}

bool PackNames::isPlainName (const juce::String& name)
{
    if (name.isEmpty() || name.startsWithChar ('.') || name.contains (".."))
        return false;
    if (name.containsAnyOf ("/\\") || name.containsChar (0x7f))
        return false;
    // Every character below 0x20 is a control character; 0x7f is tested above.
    for (auto c : name)
        if (c < 0x20)
            return false;
    return true;
}

namespace
{
juce::String problemWithName (const juce::String& name, const juce::String& what)
{
    if (name.trim().isEmpty())
        return "please type a name for the " + what;
    if (name != name.trim())
        return "a " + what + " name cannot start or end with a space";
    // The limit counts characters, not bytes.
    if (name.length() > PackNames::maxLength)
        return "a " + what + " name can have at most " + juce::String (PackNames::maxLength) + " characters";
    if (name.containsAnyOf ("/\\"))
        return "a " + what + " name cannot contain / or \\";
    if (name.startsWithChar ('.') || name.contains (".."))
        return "a " + what + " name cannot start with a dot or contain ..";
    // Empty names, separators and dot forms are already reported above, so an isPlainName failure
    // here can only come from a control character.
    if (!PackNames::isPlainName (name))
        return "a " + what + " name cannot contain control characters";
    return {};
}
} // namespace

juce::String PackNames::problemWithPackName (const juce::String& name, const juce::File& presetRoot,
                                             const juce::File& allowed)
{
    if (auto problem = problemWithName (name, "pack"); problem.isNotEmpty())
        return problem;

    for (const auto& stock : Global::stockPacks)
        if (stock.equalsIgnoreCase (name) && !allowed.getFileName().equalsIgnoreCase (stock))
            return "the name " + name + " is kept for a factory pack";

    // Files and folders both count and case is ignored, so "bass" clashes with a folder "Bass";
    // the message uses the existing entry's spelling.
    for (const auto& entry : presetRoot.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (entry.getFileName().equalsIgnoreCase (name) && entry != allowed)
            return "a pack named " + entry.getFileName() + " already exists";
    return {};
}

juce::String PackNames::problemWithPresetName (const juce::String& name)
{
    return problemWithName (name, "preset");
}
