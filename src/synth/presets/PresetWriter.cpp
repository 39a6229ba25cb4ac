/*
 * Builds the text of a preset file and writes it to disk. save first takes the characters "&",
 * "#", "$" and double quotes out of the target's file name, moves an existing file from the old
 * name to the new one, and then hands the text from createText to AtomicFileWriter, which replaces
 * the file in one step. createText writes the declaration and root tag, one entry line per
 * parameter, the nine settings entries from PresetSettings and the closing tag, with CR LF between
 * lines.
 */
#include "synth/presets/PresetWriter.h"

#include "common/AtomicFileWriter.h"

namespace
{
// Goes after every line except the closing tag, so the file never ends with a line break.
const juce::String lineEnd{ "\r\n" };

juce::String sanitisedFileName (const juce::String& name)
{
    // "&" is replaced before the removals, so "R&B #1.tovu" becomes "RandB #1.tovu" and then
    // "RandB 1.tovu".
    return name.replace ("&", "and").removeCharacters ("#").removeCharacters ("$").removeCharacters ("\"");
}
} // namespace

juce::File PresetWriter::sanitisedTarget (const juce::File& target)
{
    const auto name = target.getFileName();
    // An unchanged name returns the very same File, which lets save tell from file != target
    // whether a rename is needed.
    if (!name.containsAnyOf ("&#$\""))
        return target;
    // Only the file name is rewritten; the parent directory is kept as it is, even when it holds
    // these characters.
    return target.getParentDirectory().getChildFile (sanitisedFileName (name));
}

juce::String PresetWriter::entryLine (const juce::String& name, double value)
{
    // Two spaces before "value" and one after "/>" are part of the format.
    return "<PARAM id=\"" + name + "\"  value=\"" + juce::String (value) + "\"/> " + lineEnd;
}

juce::String PresetWriter::createText (const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                       const PresetSettings& settings)
{
    juce::String text;
    text.preallocateBytes (4096); // a preset is about 3 kB
    text << "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>" << lineEnd;
    text << "<VRSY01>" << lineEnd;

    for (auto* parameter : parameters)
    {
        // The display name is cut to maxNameLength (15) characters, and that cut name is both the
        // skip check and the id that is written.
        const auto name = parameter->getName (maxNameLength);
        // Names for which PresetSettings::isEntryName holds are skipped here, because the loop
        // below writes the entries named in PresetSettings::entryNames from the settings.
        if (PresetSettings::isEntryName (name))
            continue;
        text << entryLine (name, (double) parameter->getValue());
    }

    // Must stay in the order of PresetSettings::entryNames: the loop below pairs the two by index
    // and reads values[i] for every entry name. The three scaled settings are divided by their
    // scale before they are written.
    const float values[] = { settings.chorus,
                             settings.lfoFade,
                             settings.chaos,
                             settings.arpOn,
                             settings.arpSync,
                             settings.arpSpeed,
                             settings.arpSpeedSync / PresetSettings::speedSyncScale,
                             settings.arpPattern / PresetSettings::patternScale,
                             settings.arpRange / PresetSettings::rangeScale };
    for (size_t i = 0; i < PresetSettings::entryNames.size(); ++i)
        text << entryLine (PresetSettings::entryNames[i], (double) values[i]);

    text << "</VRSY01>";
    return text;
}

juce::File PresetWriter::save (const juce::File& target,
                               const juce::Array<juce::AudioProcessorParameter*>& parameters,
                               const PresetSettings& settings)
{
    // An empty path writes nothing and returns an empty File.
    if (target.getFullPathName().isEmpty())
        return {};

    const auto file = sanitisedTarget (target);
    // The move happens only when the name changed and a file exists under the old name; if the
    // move fails, the old file stays and the text still goes to the new name.
    if (file != target && target.existsAsFile())
        target.moveFileTo (file); // failure ignored: the new file is written anyway

    // A failed write returns an empty File, so callers can tell a failure from a saved file.
    if (!AtomicFileWriter::replaceWithText (file, createText (parameters, settings)))
        return {};
    return file;
}
