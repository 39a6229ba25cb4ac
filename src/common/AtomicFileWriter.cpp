/*
 * Writes a file by creating a uniquely named hidden sibling with O_EXCL, filling it, copying the
 * old file's owner and mode onto it, syncing it, then renaming it over the destination reached
 * through any symbolic links. replaceWithText only turns text into UTF-8 bytes for
 * replaceWithData, and resolveLinks and temporaryNameFor supply the destination and the sibling's
 * name. When a step fails after the temporary exists, the temporary is unlinked and the
 * destination is left as it was.
 */
#include "common/AtomicFileWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int maxLinkHops = 40; // as the system itself follows them
constexpr int fallbackNameMax = 255;
constexpr int tagCharacters = 8; // random hex digits in a temporary name
constexpr const char* tagSuffix = ".tmp";

// write may store fewer bytes than asked, so it loops. An interrupted call (EINTR) is retried,
// while any other error or a zero-byte write returns false, so the loop cannot spin forever.
bool writeAll (int fd, const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        const auto written = ::write (fd, bytes, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        numBytes -= (size_t) written;
    }
    return true;
}
} // namespace

// Follows the chain one hop at a time and stops at a non-link, at a link that names itself, or
// after maxLinkHops hops. It returns wherever it got, so a loop of links cannot hang it.
juce::File AtomicFileWriter::resolveLinks (const juce::File& target)
{
    auto file = target;
    for (int hop = 0; hop < maxLinkHops && file.isSymbolicLink(); ++hop)
    {
        const auto next = file.getLinkedTarget();
        if (next == file)
            break;
        file = next;
    }
    return file;
}

juce::String AtomicFileWriter::temporaryNameFor (const juce::String& fileName, int maxNameBytes,
                                                 juce::Random& random)
{
    // The tag is a dot, the first tagCharacters hex digits of a random 64-bit value (zero-padded
    // when shorter) and the suffix. With 8 digits and ".tmp" that is 13 bytes.
    const auto tag = "." +
                     juce::String::toHexString (random.nextInt64())
                         .paddedLeft ('0', tagCharacters)
                         .substring (0, tagCharacters) +
                     tagSuffix;
    // One byte is kept for the leading dot. For example, with maxNameBytes 255 and a 13-byte tag,
    // up to 241 bytes of the name fit. A negative room keeps no name at all.
    const int room = maxNameBytes - 1 - (int) tag.getNumBytesAsUTF8();

    // As many whole characters of the name as fit.
    juce::String kept;
    // Whole characters are added, so a multi-byte UTF-8 character is never split at the limit.
    for (auto p = fileName.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto next = kept + juce::String::charToString (*p);
        if ((int) next.getNumBytesAsUTF8() > room)
            break;
        kept = next;
    }
    return "." + kept + tag;
}

bool AtomicFileWriter::replaceWithData (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.getFullPathName().isEmpty())
        return false;

    // Links are resolved first, so the rename replaces the file at the end of the chain rather
    // than the link, and the temporary lands in that file's folder.
    const auto destination = resolveLinks (target);
    const auto folder = destination.getParentDirectory();
    if (destination.isDirectory() || !folder.isDirectory())
        return false;

    struct stat existing = {};
    // stat follows links. Whether the file exists decides if owner and mode are copied, and a
    // non-regular file is refused.
    const bool exists = ::stat (destination.getFullPathName().toRawUTF8(), &existing) == 0;
    if (exists && !S_ISREG (existing.st_mode))
        return false;

    // The name limit comes from the folder's file system. When pathconf gives nothing usable, 255
    // bytes is assumed.
    auto nameMax = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = fallbackNameMax;

    juce::Random random;
    juce::File temporary;
    int fd = -1;
    // Up to eight random names are tried. O_EXCL makes open fail with EEXIST rather than reuse an
    // existing file, and any other error gives up at once.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt)
    {
        temporary = folder.getChildFile (temporaryNameFor (destination.getFileName(), (int) nameMax, random));
        fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = numBytes == 0 || writeAll (fd, data, numBytes);
    if (ok && exists)
    {
        // The replacement takes over the old file's owner (where allowed) and permissions.
        [[maybe_unused]] const auto owned = ::fchown (fd, existing.st_uid, existing.st_gid);
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits. Unlike fchown, a failing fchmod fails the write.
        ok = ::fchmod (fd, existing.st_mode & 07777) == 0;
    }
    // The data is synced before the rename makes the name point at it. close runs even when ok is
    // already false, so the descriptor is always released.
    ok = ok && ::fsync (fd) == 0;
    ok = ::close (fd) == 0 && ok;

    // A rename within one folder swaps the destination in one step. If it fails, the temporary is
    // removed.
    if (ok &&
        ::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;

    ::unlink (temporary.getFullPathName().toRawUTF8());
    return false;
}

bool AtomicFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
