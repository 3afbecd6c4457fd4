#pragma once

#include <juce_core/juce_core.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

// Everything below a folder as it lies on disk, links not followed: each entry by its full path,
// with its kind and permissions, a regular file's size and a hash of its bytes, a link's target.
// Two equal results mean that nothing was added, removed or changed byte for byte, which is how
// the tests prove that a refused load or save wrote nothing. Pipes and devices are listed, never
// opened.
inline std::map<juce::String, juce::String> snapshotFiles (const juce::File& folder)
{
    std::map<juce::String, juce::String> entries;

    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto path = entry.getFile().getFullPathName();
        struct stat info;
        if (::lstat (path.toRawUTF8(), &info) != 0)
            continue;

        auto& description = entries[path];
        description = juce::String::formatted ("%04o ", (unsigned)(info.st_mode & 07777));

        if (S_ISLNK (info.st_mode))
        {
            char target[4096];
            const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target));
            description << "link " << juce::String::fromUTF8 (target, (int)juce::jmax ((ssize_t)0, length));
        }
        else if (S_ISDIR (info.st_mode))
        {
            description << "folder";
        }
        else if (S_ISREG (info.st_mode))
        {
            juce::uint64 hash = 14695981039346656037ull; // FNV-1a
            juce::int64 size = 0;
            juce::FileInputStream stream (entry.getFile());
            char buffer[65536];
            for (int n; stream.openedOk() && (n = stream.read (buffer, (int)sizeof (buffer))) > 0; size += n)
                for (int i = 0; i < n; ++i)
                    hash = (hash ^ (juce::uint8)buffer[i]) * 1099511628211ull;
            description << "file " << size << " " << juce::String::toHexString ((juce::int64)hash);
        }
        else
        {
            description << "other";
        }
    }

    return entries;
}
