#include "render/InputFiles.h"

juce::Result InputFiles::checkReadable (const juce::File& file, const juce::String& what)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail ("the " + what + " " + path + " is a folder, not a file");
    if (!file.existsAsFile())
        return juce::Result::fail ("the " + what + " " + path + " does not exist");

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return juce::Result::fail ("cannot read the " + what + " " + path + ": " +
                                   stream.getStatus().getErrorMessage());
    return juce::Result::ok();
}

juce::Result InputFiles::checkPreset (const juce::File& file)
{
    if (auto readable = checkReadable (file, "preset"); readable.failed())
        return readable;

    const auto path = file.getFullPathName();
    if (file.getSize() > largestPresetBytes)
        return juce::Result::fail (path + " is not a Vireo preset (far too large)");

    juce::XmlDocument document (file.loadFileAsString());
    const auto root = document.getDocumentElement();
    if (root == nullptr)
        return juce::Result::fail (path + " is not a Vireo preset (it is not XML)");

    for (const auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("PARAM"))
            return juce::Result::ok();

    return juce::Result::fail (path + " is not a Vireo preset (it holds no PARAM entries)");
}
