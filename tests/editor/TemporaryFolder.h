#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

// A new, empty folder of its own in the temporary directory. ctest runs the cases of one suite
// side by side in separate processes, so a fixed or merely "non-existent" name would be shared.
inline juce::File createTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
}

// Gives the owner write access to everything below folder so it can be removed, never following a
// link: a test's tree may link to folders outside it (even to "/").
inline void makeTreeWritable (const juce::File& folder)
{
    ::nftw (
        folder.getFullPathName().toRawUTF8(),
        [] (const char* path, const struct stat* info, int type, struct FTW*)
        {
            if (type == FTW_D || type == FTW_DNR)
                ::chmod (path, (info->st_mode & 07777) | S_IRWXU);
            else if (type == FTW_F)
                ::chmod (path, (info->st_mode & 07777) | S_IWUSR);
            return 0;
        },
        32, FTW_PHYS);
}

// Points HOME, and so the user documents folder, at a new temporary folder for its lifetime,
// then removes the folder (read-only parts included) and restores the environment.
class TemporaryHome
{
public:
    explicit TemporaryHome (const juce::String& prefix)
        : folder_ (createTemporaryFolder (prefix))
    {
        if (const char* value = std::getenv ("HOME"))
            savedHome_ = value;
        if (const char* value = std::getenv ("XDG_DOCUMENTS_DIR"))
            savedDocuments_ = value;

        ::setenv ("HOME", folder_.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~TemporaryHome()
    {
        makeTreeWritable (folder_);
        folder_.deleteRecursively (false);

        if (savedHome_.isNotEmpty())
            ::setenv ("HOME", savedHome_.toRawUTF8(), 1);
        if (savedDocuments_.isNotEmpty())
            ::setenv ("XDG_DOCUMENTS_DIR", savedDocuments_.toRawUTF8(), 1);
    }

    const juce::File& getFolder() const noexcept { return folder_; }

private:
    juce::File folder_;
    juce::String savedHome_, savedDocuments_;
};
