#include "processor/SafeFileWriter.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#endif

namespace safefile
{
#if JUCE_WINDOWS
bool replaceContents (const juce::File& target, const void* data, size_t numBytes, Existing existing,
                      Link link)
{
    juce::ignoreUnused (link);

    if (target.exists() && !target.existsAsFile())
        return false;

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk() || !out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64)numBytes)
        return false;

    if (existing == Existing::replace)
        return temporary.overwriteTargetFileWithTemporary();

    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken; the temporary
    // file then goes with its owner.
    return ::MoveFileExW (temporary.getFile().getFullPathName().toWideCharPointer(),
                          target.getFullPathName().toWideCharPointer(), MOVEFILE_WRITE_THROUGH) != 0;
}
#else
namespace
{
// The file whose contents are replaced: the target, or the file a link names when links are
// followed. False when that exists and is no regular file; existing then says whether a file
// whose permissions the new one keeps exists, and holds its status.
bool findDestination (const juce::File& target, Link link, juce::String& destination, bool& exists,
                      struct stat& existing)
{
    const auto path = target.getFullPathName();
    struct stat info;

    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        destination = path;
        exists = false;
        return errno == ENOENT;
    }

    destination = path;

    if (S_ISLNK (info.st_mode))
    {
        // The rename over the link's own path replaces the link and never touches what it names;
        // the new file takes no permissions from a file that is not ours. A folder, pipe or
        // device behind the link is left alone, with the link, as when the link is followed.
        if (link == Link::replace)
        {
            struct stat named;
            exists = false;
            return ::stat (path.toRawUTF8(), &named) != 0 || S_ISREG (named.st_mode);
        }

        const std::unique_ptr<char, decltype (&std::free)> real (::realpath (path.toRawUTF8(), nullptr),
                                                                 &std::free);
        if (real == nullptr || ::stat (real.get(), &info) != 0)
            return false;

        destination = juce::String::fromUTF8 (real.get());
    }

    exists = true;
    existing = info;
    return S_ISREG (info.st_mode);
}

// A new, empty file in the destination's folder, created with the permissions any new file
// gets there. Its hidden name matches no preset wildcard, should it ever be left behind.
int createTemporary (const juce::String& destination, juce::String& temporaryPath)
{
    const juce::File folder = juce::File (destination).getParentDirectory();
    juce::Random random;

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temporaryPath =
            folder.getChildFile (".save-" + juce::String::toHexString (random.nextInt64()) + ".tmp")
                .getFullPathName();
        const int fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);

        if (fd >= 0 || errno != EEXIST)
            return fd;
    }

    return -1;
}

// Every byte, or false: a disk that takes part of a write (a size limit, a quota, a full or
// network file system) answers with a short count or an error.
bool writeAll (int fd, const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (fd, data, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        numBytes -= (size_t)written;
    }

    return true;
}

// Gives the file the new name only if that name is free, in one step, so that a file saved
// under it by another program meanwhile is never replaced.
bool renameWithoutReplacing (const char* from, const char* to)
{
#if defined(__linux__) && defined(SYS_renameat2)
#ifndef RENAME_NOREPLACE
    constexpr unsigned int RENAME_NOREPLACE = 1;
#endif
    if (::syscall (SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    // EINVAL and ENOSYS: the file system or the kernel has no such rename. Anything else is the
    // answer (EEXIST: the name is taken).
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif

    // A second link fails the same way when the name is taken; the file then loses its
    // temporary name. Should that fail, the preset is saved all the same, and the hidden name
    // left behind matches no preset.
    if (::link (from, to) != 0)
    {
        // Whatever the error, the answer is the file's own link count: the temporary file is
        // ours, new and known to no one else, so a second name means the link was made. A
        // network file system may resend a link whose answer was lost and report the name as
        // taken by the link it has just made (EEXIST), or lose the answer to a link it made.
        struct stat info;
        if (::stat (from, &info) != 0 || info.st_nlink != 2)
            return false;
    }

    ::unlink (from);
    return true;
}
} // namespace

bool replaceContents (const juce::File& target, const void* data, size_t numBytes, Existing existing,
                      Link link)
{
    juce::String destination;
    bool exists = false;
    struct stat existingInfo = {};

    if (!findDestination (target, link, destination, exists, existingInfo))
        return false;

    juce::String temporaryPath;
    const int fd = createTemporary (destination, temporaryPath);

    if (fd < 0)
        return false;

    // Some file systems keep no permissions of their own; the preset is written all the same.
    if (exists)
        (void)::fchmod (fd, existingInfo.st_mode & 07777);

    struct stat written;
    bool ok = writeAll (fd, static_cast<const char*> (data), numBytes) && ::fsync (fd) == 0 &&
              ::fstat (fd, &written) == 0 && written.st_size == (off_t)numBytes;

    // A network file system may report a failed write only when the file is closed.
    ok = ::close (fd) == 0 && ok;
    // A file to keep is looked for by the rename itself, not before it, so that nothing saved
    // under the name since the caller looked is replaced unasked.
    ok = ok && (existing == Existing::replace
                    ? ::rename (temporaryPath.toRawUTF8(), destination.toRawUTF8()) == 0
                    : renameWithoutReplacing (temporaryPath.toRawUTF8(), destination.toRawUTF8()));

    if (!ok)
    {
        ::unlink (temporaryPath.toRawUTF8());
        return false;
    }

    // The new name reaches the disk with the folder; the contents already have.
    const int folder = ::open (juce::File (destination).getParentDirectory().getFullPathName().toRawUTF8(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        (void)::fsync (folder);
        ::close (folder);
    }

    return true;
}
#endif
} // namespace safefile
