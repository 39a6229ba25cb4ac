/*
 * Checks, in order, that a path names an existing regular file that can be opened, and returns a
 * failed juce::Result whose message names the file's role and full path.
 */
#include "render/InputFiles.h"

#include <sys/stat.h>

juce::Result InputFiles::checkReadable (const juce::File& file, const juce::String& what)
{
    const auto path = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail ("the " + what + " " + path + " is a folder, not a file");
    if (!file.existsAsFile())
        return juce::Result::fail ("the " + what + " " + path + " does not exist");

    // A pipe or a device would hold the program at the first read (or already at opening).
    struct stat info = {};
    // A failing stat call counts as "not a regular file" too.
    if (::stat (path.toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return juce::Result::fail ("the " + what + " " + path + " is not a regular file");

    // Opening a stream is the final test of read permission; the stream closes again when the
    // function returns.
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return juce::Result::fail ("cannot read the " + what + " " + path + ": " +
                                   stream.getStatus().getErrorMessage());
    return juce::Result::ok();
}
