#include "editor/presets/FactoryPresets.h"

#include "editor/PluginFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FactoryPresets
{
namespace
{
// Presets and settings documents are about a kilobyte; anything far larger is not ours.
constexpr juce::int64 maxFileSize = 1024 * 1024;
constexpr int maxFolderDepth = 16;

// Settings files whose copy counted as done in this process.
juce::CriticalSection rememberedLock;
juce::StringArray& rememberedCopies()
{
    static juce::StringArray copies;
    return copies;
}

// The size of a regular file (after following links), or -1 for anything else.
juce::int64 regularFileSize (const juce::File& file)
{
    struct stat info;
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG (info.st_mode))
        return -1;
    return (juce::int64)info.st_size;
}

// The whole content of a regular file of at most maxFileSize bytes, read in one bounded pass.
bool readSmallFile (const juce::File& file, juce::MemoryBlock& content)
{
    const auto size = regularFileSize (file);
    if (size < 0 || size > maxFileSize)
        return false;

    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    // One byte more than the size taken tells a file that grew meanwhile.
    content.setSize ((size_t)size + 1);
    size_t total = 0;
    bool ok = true;
    while (total < content.getSize())
    {
        const auto n = ::read (fd, static_cast<char*> (content.getData()) + total, content.getSize() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        total += (size_t)n;
    }
    ::close (fd);

    content.setSize (total);
    return ok && total <= (size_t)size;
}

// Writes the bytes to a new file beside the target and renames it over the target, so the
// target is either the old file or the whole new one. Nothing is retried.
bool replaceWithContent (const juce::File& target, const void* data, size_t size)
{
    const auto temporary = target.getSiblingFile (
        "." + target.getFileName() + "." + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
    const auto fd =
        ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;

    size_t written = 0;
    while (written < size)
    {
        const auto n = ::write (fd, static_cast<const char*> (data) + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += (size_t)n;
    }

    const auto ok = written == size && ::fsync (fd) == 0;
    if (::close (fd) != 0 || !ok ||
        ::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (temporary.getFullPathName().toRawUTF8());
        return false;
    }
    return true;
}

bool copyPresetFile (const juce::File& from, const juce::File& to, bool replaceExisting)
{
    // A user folder of the preset's name is never replaced; a user preset only when asked.
    if (to.isDirectory() || (!replaceExisting && (to.exists() || to.isSymbolicLink())))
        return false;

    juce::MemoryBlock content;
    return readSmallFile (from, content) && replaceWithContent (to, content.getData(), content.getSize());
}

// Copies the regular files of a tree (links followed, files before sub-folders) and returns how
// many it copied; a file that cannot be read or written is skipped.
int copyFolder (const juce::File& from, const juce::File& to, bool replaceExisting, int depth)
{
    if (depth > maxFolderDepth || !from.isDirectory() || !to.createDirectory().wasOk())
        return 0;

    int copied = 0;
    for (const auto& file : from.findChildFiles (juce::File::findFiles, false))
        copied += copyPresetFile (file, to.getChildFile (file.getFileName()), replaceExisting) ? 1 : 0;

    for (const auto& folder : from.findChildFiles (juce::File::findDirectories, false))
        copied += copyFolder (folder, to.getChildFile (folder.getFileName()), replaceExisting, depth + 1);

    return copied;
}

void remember (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    rememberedCopies().addIfNotAlreadyThere (settingsFile.getFullPathName());
}
} // namespace

bool readCopiedFlag (const juce::File& settingsFile)
{
    juce::MemoryBlock content;
    if (!readSmallFile (settingsFile, content))
        return false;

    const auto root = juce::XmlDocument::parse (content.toString());
    if (root == nullptr)
        return false;

    // The root's own tag is not checked; the element is found whatever its letter case.
    for (auto* element : root->getChildIterator())
        if (element->getTagName().equalsIgnoreCase ("PresetProperties"))
            return element->getBoolAttribute ("v100Copied");

    return false;
}

bool writeCopiedFlag (const juce::File& settingsFile, bool copied)
{
    if (settingsFile.isDirectory() || !settingsFile.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::XmlElement root ("vornelPluginProperty");
    root.createNewChildElement ("PresetProperties")->setAttribute ("v100Copied", copied ? "true" : "false");

    juce::MemoryOutputStream text;
    root.writeTo (text);
    return replaceWithContent (settingsFile, text.getData(), text.getDataSize());
}

bool isCopyRemembered (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    return rememberedCopies().contains (settingsFile.getFullPathName());
}

bool install (bool presetsCopied)
{
    const auto userFolder = PluginFolders::userPresetFolder();
    const auto factoryFolder = PluginFolders::factoryPresetFolder();
    const auto settingsFile = PluginFolders::settingsFile();

    if (!presetsCopied && factoryFolder.isDirectory())
    {
        // The flag goes down before any user preset is replaced, so a later opening never
        // replaces one again; where it cannot be recorded, the copy only adds what is missing.
        const auto recorded = writeCopiedFlag (settingsFile, true);

        if (copyFolder (factoryFolder, userFolder, recorded, 0) > 0)
        {
            remember (settingsFile);
            return true;
        }

        if (recorded)
            writeCopiedFlag (settingsFile, false);
    }

    if (presetsCopied)
        return true;

    // Only a user without any preset folder gets the fallback set; it is not recorded as copied.
    const auto fallbackFolder = PluginFolders::fallbackFactoryPresetFolder();
    if (!userFolder.isDirectory() && fallbackFolder.isDirectory())
        copyFolder (fallbackFolder, userFolder, false, 0);

    return false;
}

void forgetCopiesForTests()
{
    const juce::ScopedLock lock (rememberedLock);
    rememberedCopies().clear();
}
} // namespace FactoryPresets
