#pragma once

#include <juce_core/juce_core.h>

// Rules for the names of packs and presets typed by the user or taken from an archive's file name.
// A name becomes one folder or file directly inside its parent, so it may hold no path separators,
// no control characters, cannot be "." or ".." (nor start with a dot, which would hide it) and must
// not clash with an existing entry.
class PackNames
{
public:
    static constexpr int maxLength = 100; // characters; folder names stay well inside every file system

    // The name a rename turns the typed text into: every "." and "'" removed, spaces trimmed.
    static juce::String renameText (const juce::String& typed);

    // What is wrong with a name for a new entry of the folder, or an empty string when it can be
    // used. Names are compared ignoring case with every entry of the folder except `allowed` (the
    // pack being renamed) and with the factory pack names, which stay reserved for the factory.
    static juce::String problemWithPackName (const juce::String& name, const juce::File& presetRoot,
                                             const juce::File& allowed = {});

    // The same rules for a preset name (without ".tovu"), except that an existing file is allowed:
    // the save flow asks before replacing it.
    static juce::String problemWithPresetName (const juce::String& name);

    // True when the text can be one entry name directly inside a folder (see above).
    static bool isPlainName (const juce::String& name);
};
