/*
 * Reads packs, presets and colour tags from the data folder for the preset browser. Pack and
 * preset listings go straight to disk on each call. Tag letters are cached per tag folder in
 * tagFolders and checked again against the folder's modification time. The pass counter makes each
 * folder's time be read at most once per public call such as listRows, getTag or ensureTags.
 * writeTag keeps that cache in step with its own writes, and the stepping and look-up helpers work
 * on the Rows that listRows builds.
 */
#include "synth/presets/PresetLibrary.h"

#include "common/Global.h"
#include "synth/presets/PresetWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace
{
// Comparator for juce::Array::sort: orders files by full path, ignoring letter case.
struct PathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    }
};
} // namespace

PresetLibrary::PresetLibrary (DataFolders dataFolders)
    : folders (std::move (dataFolders))
{
}

bool PresetLibrary::samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

void PresetLibrary::sortByPath (juce::Array<juce::File>& files)
{
    PathOrder order;
    // The true argument keeps files with equal paths in their original order.
    files.sort (order, true);
}

juce::Array<juce::File> PresetLibrary::findPackFolders() const
{
    // Only the root's direct sub-folders are listed (no recursion), with hidden ones left out.
    return folders.getPresetRoot().findChildFiles (
        juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*");
}

bool PresetLibrary::isFactoryPack (const juce::File& folder) const
{
    // A factory pack must sit directly under the preset root and carry a name from
    // Global::stockPacks, so a folder elsewhere with a stock name is not one.
    return samePath (folder.getParentDirectory(), folders.getPresetRoot()) &&
           Global::stockPacks.contains (folder.getFileName(), true);
}

bool PresetLibrary::isPack (const juce::File& folder) const
{
    // Symbolic links and hidden folders are refused, and the parent must be the preset root
    // itself, so nested folders are never packs.
    return folder.isDirectory() && !folder.isSymbolicLink() && !folder.isHidden() &&
           folder.getParentDirectory() == folders.getPresetRoot();
}

juce::Array<juce::File> PresetLibrary::findPacks() const
{
    auto others = findUserPacks();
    juce::Array<juce::File> packs;
    // Factory packs come in Global::stockPacks order, each only when its folder exists; user packs
    // follow in path order.
    for (const auto& stock : Global::stockPacks)
    {
        const auto folder = folders.getPackFolder (stock);
        if (folder.isDirectory())
            packs.add (folder);
    }
    packs.addArray (others);
    return packs;
}

juce::Array<juce::File> PresetLibrary::findUserPacks() const
{
    juce::Array<juce::File> packs;
    for (const auto& folder : findPackFolders())
        if (!isFactoryPack (folder))
            packs.add (folder);
    sortByPath (packs);
    return packs;
}

std::vector<std::vector<juce::File>> PresetLibrary::arrangeInRows (const juce::Array<juce::File>& packs,
                                                                   int columns)
{
    std::vector<std::vector<juce::File>> rows;
    for (int i = 0; i < packs.size(); ++i)
    {
        // A new row starts at every multiple of columns; for example 10 packs in 4 columns give
        // rows of 4, 4 and 2, and no packs give no rows.
        if (i % columns == 0)
            rows.emplace_back();
        rows.back().push_back (packs[i]);
    }
    return rows;
}

juce::Array<juce::File> PresetLibrary::findPresetsIn (const juce::File& pack)
{
    // The directory entries carry their type, so listing costs one directory read instead of a
    // status call per file.
    struct Found
    {
        juce::String key;
        juce::String name;
    };
    std::vector<Found> found;
    std::error_code error;
    const std::filesystem::path folder (pack.getFullPathName().toStdString());
    // A failure to open or advance the listing ends the loop and keeps what was found so far,
    // which is nothing for a missing pack.
    for (std::filesystem::directory_iterator it (folder, error), end; !error && it != end;
         it.increment (error))
    {
        const auto fileName = it->path().filename().string();
        // Skipped: hidden names, names no longer than the extension, and names not ending in
        // ".tovu" in exactly that case, so "Lead.TOVU" is not listed.
        if (fileName.empty() || fileName[0] == '.' || fileName.size() <= std::strlen (presetExtension) ||
            fileName.compare (fileName.size() - std::strlen (presetExtension), std::string::npos,
                              presetExtension) != 0)
            continue;
        std::error_code typeError;
        // is_regular_file uses the type stored with the entry, so sub-folders named like presets
        // are skipped; a type error also counts as not a file.
        if (!it->is_regular_file (typeError))
            continue;
        const auto name = juce::String (juce::CharPointer_UTF8 (fileName.c_str()));
        // The lower-case key sorts without regard to case, so "arp.tovu" comes before "Bass.tovu".
        found.push_back ({ name.toLowerCase(), name });
    }
    std::sort (found.begin(), found.end(), [] (const Found& x, const Found& y) { return x.key < y.key; });

    juce::Array<juce::File> presets;
    presets.ensureStorageAllocated ((int) found.size());
    // Each File is built from the pack path and the entry name, with no further disk access.
    const auto prefix = pack.getFullPathName() + juce::File::getSeparatorString();
    for (const auto& f : found)
        presets.add (juce::File (prefix + f.name));
    return presets;
}

bool PresetLibrary::nameMatches (const juce::File& preset, const juce::String& search)
{
    // An empty search matches everything; otherwise the name without its extension must contain
    // the text, so "pad" matches "Warm PAD 2".
    return search.isEmpty() || preset.getFileNameWithoutExtension().containsIgnoreCase (search);
}

bool PresetLibrary::accepts (const juce::File& preset, const Query& query) const
{
    // The tag is looked up only when a colour filter is on.
    return nameMatches (preset, query.search) &&
           (!query.hasColourFilter() || keptTag (preset) == query.colour);
}

juce::String PresetLibrary::keptTag (const juce::File& preset) const
{
    const auto file = folders.getTagFile (preset);
    // The tag file's whole folder is cached; the letter is found by the tag file's name and is
    // empty when that name has no entry.
    const auto& letters = tagFolder (file.getParentDirectory()).letters;
    const auto found = letters.find (file.getFileName());
    return found == letters.end() ? juce::String() : found->second;
}

PresetLibrary::Rows PresetLibrary::listRows (const juce::Array<juce::File>& packs, const Query& query) const
{
    // A new pass makes each tag folder's time be read once during this listing, however many
    // presets share that folder.
    startPass();
    Rows rows;
    const auto init = folders.getInitPreset();
    // The init preset is listed only when its file exists and it passes the query.
    if (init.existsAsFile() && accepts (init, query))
        rows.push_back ({ init, false });

    for (const auto& pack : packs)
    {
        // A header row is added even when none of the pack's presets match.
        rows.push_back ({ pack, true });
        for (const auto& preset : findPresetsIn (pack))
            if (accepts (preset, query))
                rows.push_back ({ preset, false });
    }
    return rows;
}

juce::Array<juce::File> PresetLibrary::findPacksMatching (const Query& query) const
{
    startPass();
    juce::Array<juce::File> matching;
    // The first accepted preset is enough; the pack's remaining presets are not checked.
    for (const auto& pack : findPacks())
        for (const auto& preset : findPresetsIn (pack))
            if (accepts (preset, query))
            {
                matching.add (pack);
                break;
            }
    return matching;
}

//==================================================================================================
namespace
{
constexpr juce::int64 maxTagBytes = 64; // a tag is one letter; anything larger is not ours

juce::String readSmallText (const std::filesystem::path& path)
{
    std::FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
        return {};
    // One byte more than allowed is read, so a file over 64 bytes is seen as too large and gives
    // an empty string, just as an unopenable file does.
    char buffer[maxTagBytes + 1];
    const auto got = std::fread (buffer, 1, sizeof (buffer), file);
    std::fclose (file);
    if (got > (size_t) maxTagBytes)
        return {};
    return juce::String::fromUTF8 (buffer, (int) got);
}

std::filesystem::file_time_type folderStamp (const juce::File& folder)
{
    std::error_code error;
    const auto stamp = std::filesystem::last_write_time (
        std::filesystem::path (folder.getFullPathName().toStdString()), error);
    // An unreadable folder gets the smallest time value instead of an error.
    return error ? std::filesystem::file_time_type::min() : stamp;
}
} // namespace

PresetLibrary::TagFolder& PresetLibrary::tagFolder (const juce::File& folder) const
{
    const auto key = folder.getFullPathName();
    auto found = tagFolders.find (key);
    // If the folder was already checked in this pass, the kept letters are returned without
    // touching the disk.
    if (found != tagFolders.end() && found->second.pass == pass)
        return found->second;

    const auto stamp = folderStamp (folder);
    // If it was checked in an earlier pass and its time is unchanged, the kept letters stay and
    // are marked as checked in this pass.
    if (found != tagFolders.end() && found->second.stamp == stamp)
    {
        found->second.pass = pass;
        return found->second;
    }

    // Otherwise every regular file in the folder is read and its text kept under its file name.
    // The returned reference stays valid because std::map does not move its elements on insert.
    TagFolder read;
    read.stamp = stamp;
    read.pass = pass;
    std::error_code error;
    const std::filesystem::path path (key.toStdString());
    for (std::filesystem::directory_iterator it (path, error), end; !error && it != end; it.increment (error))
    {
        std::error_code typeError;
        if (it->is_regular_file (typeError))
            read.letters[juce::String (juce::CharPointer_UTF8 (it->path().filename().c_str()))] =
                readSmallText (it->path());
    }
    return tagFolders[key] = std::move (read);
}

juce::String PresetLibrary::getTag (const juce::File& preset) const
{
    startPass();
    return keptTag (preset);
}

bool PresetLibrary::writeTag (const juce::File& preset, const juce::String& letter) const
{
    const auto file = folders.getTagFile (preset);
    const auto folder = file.getParentDirectory();
    const auto kept = tagFolders.find (folder.getFullPathName());
    // Whether the cache matched the disk must be known before the write, because the write changes
    // the folder's time.
    const bool wasCurrent = kept != tagFolders.end() && folderStamp (folder) == kept->second.stamp;
    if (!folders.writeTag (preset, letter))
        return false;

    // Our own write changes the folder's time; the kept tags stay valid with this one updated.
    if (wasCurrent)
    {
        // A cache that was already stale is left alone here and is read again at its next look-up.
        kept->second.stamp = folderStamp (folder);
        kept->second.letters[file.getFileName()] = letter;
    }
    return true;
}

bool PresetLibrary::ensureTag (const juce::File& preset) const
{
    // Each step is tried only when the one before fails: a kept letter, then an existing tag file
    // (even one with no letter), then writing the letter from tagForUntagged.
    if (!preset.existsAsFile())
        return false;
    return getTag (preset).isNotEmpty() || folders.getTagFile (preset).existsAsFile() ||
           writeTag (preset, folders.tagForUntagged (preset));
}

//==================================================================================================
std::vector<juce::File> PresetLibrary::presetsOf (const Rows& rows)
{
    // Header rows are dropped, and the presets keep their listed order.
    std::vector<juce::File> presets;
    presets.reserve (rows.size());
    for (const auto& row : rows)
        if (!row.isHeader)
            presets.push_back (row.file);
    return presets;
}

namespace
{
// Exact match first (cheap), then ignoring letter case.
template <typename Container, typename GetFile>
int findIndex (const Container& items, const juce::File& file, GetFile getFile)
{
    const auto& path = file.getFullPathName();
    // A file with an empty path never matches.
    if (path.isEmpty())
        return -1;
    // An exact match wins even over a case-only match listed earlier.
    for (size_t i = 0; i < items.size(); ++i)
        if (getFile (items[i]).getFullPathName() == path)
            return (int) i;
    for (size_t i = 0; i < items.size(); ++i)
        if (getFile (items[i]).getFullPathName().equalsIgnoreCase (path))
            return (int) i;
    return -1;
}
} // namespace

int PresetLibrary::presetIndexOf (const Rows& rows, const juce::File& preset)
{
    // Searches the preset rows only, so headers are not counted.
    return findIndex (presetsOf (rows), preset, [] (const juce::File& f) -> const juce::File& { return f; });
}

int PresetLibrary::rowIndexOf (const Rows& rows, const juce::File& file)
{
    // Searches every row, headers included.
    return findIndex (rows, file, [] (const Row& r) -> const juce::File& { return r.file; });
}

juce::File PresetLibrary::previousPreset (const Rows& rows, const juce::File& current)
{
    const auto presets = presetsOf (rows);
    if (presets.empty())
        return {};
    const int index =
        findIndex (presets, current, [] (const juce::File& f) -> const juce::File& { return f; });
    // With presets A, B and C: from B this gives A, and from A it stays A. An unlisted current
    // gives index -1, which jmax turns into 0, so A.
    return presets[(size_t) juce::jmax (0, index - 1)];
}

juce::File PresetLibrary::nextPreset (const Rows& rows, const juce::File& current)
{
    const auto presets = presetsOf (rows);
    if (presets.empty())
        return {};
    const int index =
        findIndex (presets, current, [] (const juce::File& f) -> const juce::File& { return f; });
    // From C it wraps to A; an unlisted current (-1) also goes to A.
    const int target = index < 0 || index + 1 >= (int) presets.size() ? 0 : index + 1;
    return presets[(size_t) target];
}

juce::File PresetLibrary::saveTarget (const juce::File& pack, const juce::String& typedName)
{
    auto name = typedName;
    // A typed extension in any case is dropped once, so "Lead.TOVU" becomes "Lead.tovu" rather
    // than "Lead.TOVU.tovu".
    if (name.endsWithIgnoreCase (presetExtension))
        name = name.dropLastCharacters ((int) std::strlen (presetExtension));
    return PresetWriter::sanitisedTarget (pack.getChildFile (name + presetExtension));
}

int PresetLibrary::ensureTags() const
{
    // One pass covers the whole walk, so each tag folder's time is read once.
    startPass();
    int written = 0;
    std::error_code error;
    const std::filesystem::path root (folders.getPresetRoot().getFullPathName().toStdString());
    for (std::filesystem::recursive_directory_iterator it (root, error), end; !error && it != end;
         it.increment (error))
    {
        const auto fileName = it->path().filename().string();
        // Hidden entries are skipped, and hidden folders are not entered.
        if (!fileName.empty() && fileName[0] == '.')
        {
            it.disable_recursion_pending();
            continue;
        }
        std::error_code typeError;
        // The extension must be ".tovu" exactly; an iteration error ends the walk.
        if (!it->is_regular_file (typeError) || it->path().extension() != presetExtension)
            continue;

        const juce::File preset (juce::String (juce::CharPointer_UTF8 (it->path().c_str())));
        // Only presets with neither a kept letter nor a tag file get one, and only successful
        // writes are counted.
        if (keptTag (preset).isEmpty() && !folders.getTagFile (preset).existsAsFile() &&
            writeTag (preset, folders.tagForUntagged (preset)))
            ++written;
    }
    return written;
}
