#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A disk that takes only part of a write: lowers this process's file-size limit for its
// lifetime, with SIGXFSZ ignored so that a write past the limit comes back short or fails
// with EFBIG instead of ending the process. Keep the scope small: every file this process
// writes meanwhile is cut at the limit (test output included, so nothing is printed in it).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        previousHandler_ = std::signal (SIGXFSZ, SIG_IGN);
        haveSaved_ = ::getrlimit (RLIMIT_FSIZE, &saved_) == 0;
        auto limit = saved_;
        limit.rlim_cur = bytes;
        active_ = haveSaved_ && ::setrlimit (RLIMIT_FSIZE, &limit) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        if (haveSaved_)
            ::setrlimit (RLIMIT_FSIZE, &saved_);
        std::signal (SIGXFSZ, previousHandler_);
    }

    bool isActive() const noexcept { return active_; }

    ScopedFileSizeLimit (const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator= (const ScopedFileSizeLimit&) = delete;

private:
    rlimit saved_{};
    bool haveSaved_ = false;
    bool active_ = false;
    void (*previousHandler_) (int) = SIG_DFL;
};

// Everything below a folder as it lies on disk, links not followed: each entry's kind and
// permissions, and a file's bytes or a link's target. Two equal results mean that nothing was
// added, removed or changed byte for byte.
inline std::map<juce::String, juce::String> folderContents (const juce::File& folder)
{
    std::map<juce::String, juce::String> contents;

    for (const auto& entry : juce::RangedDirectoryIterator (
             folder, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        const auto path = file.getFullPathName();
        struct stat info;

        if (::lstat (path.toRawUTF8(), &info) != 0)
            continue;

        auto description = juce::String::formatted ("%04o ", (unsigned)(info.st_mode & 07777));

        if (S_ISLNK (info.st_mode))
        {
            char target[4096];
            const auto length = ::readlink (path.toRawUTF8(), target, sizeof (target));
            description << "link " << juce::String::fromUTF8 (target, (int)juce::jmax ((ssize_t)0, length));
        }
        else if (S_ISDIR (info.st_mode))
            description << "folder";
        else if (S_ISREG (info.st_mode))
            description << "file " << file.loadFileAsString();
        else
            description << "other";

        contents[file.getRelativePathFrom (folder)] = description;
    }

    return contents;
}
