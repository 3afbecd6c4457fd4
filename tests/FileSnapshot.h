#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

#include <sys/stat.h>

// Every regular file below a folder (links not followed) with its size and a hash of its bytes,
// to prove that a refused load or save wrote nothing. Pipes and devices are listed, not read.
inline std::map<juce::String, std::pair<juce::int64, juce::uint64>> snapshotFiles (const juce::File& folder)
{
    std::map<juce::String, std::pair<juce::int64, juce::uint64>> files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        auto& [size, hash] = files[file.getFullPathName()];
        size = -1;
        hash = 14695981039346656037ull; // FNV-1a

        struct stat info;
        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
            continue;

        juce::FileInputStream stream (file);
        if (!stream.openedOk())
            continue;

        size = 0;
        char buffer[65536];
        for (int n; (n = stream.read (buffer, (int)sizeof (buffer))) > 0; size += n)
            for (int i = 0; i < n; ++i)
                hash = (hash ^ (juce::uint8)buffer[i]) * 1099511628211ull;
    }

    return files;
}
