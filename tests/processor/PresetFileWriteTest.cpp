// Writing a preset file never loses the preset it replaces: a disk that takes only part of the
// text, a folder or pipe where the file should be, and a link to somewhere else all leave every
// file as it was, or write the whole text where the link points.

#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "DiskFaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct PresetFileWriteTest : public ::testing::Test
{
    void SetUp() override
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("PresetFileWriteTest-XXXXXX")
                           .getFullPathName()
                           .toStdString();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        base = juce::File (pattern);
        presets = base.getChildFile ("Presets");
        ASSERT_TRUE (presets.createDirectory().wasOk());
        document = processor.createPatch (true);
        ASSERT_NE (document, nullptr);
    }

    void TearDown() override { base.deleteRecursively (false); }

    bool write (const juce::File& file) { return patchtext::writePresetFile (*document, file); }

    // The text a plain new preset file gets.
    juce::String expectedText()
    {
        const auto reference = base.getChildFile ("reference.tvrp");
        EXPECT_TRUE (write (reference));
        const auto text = reference.loadFileAsString();
        reference.deleteFile();
        return text;
    }

    static mode_t modeOf (const juce::File& file, bool followLink = true)
    {
        struct stat info = {};
        const auto path = file.getFullPathName().toRawUTF8();
        EXPECT_EQ (followLink ? ::stat (path, &info) : ::lstat (path, &info), 0) << path;
        return info.st_mode;
    }

    TarquelVR5812AudioProcessor processor;
    std::unique_ptr<juce::XmlElement> document;
    juce::File base, presets;
};
} // namespace

TEST_F (PresetFileWriteTest, ShortWriteKeepsTheOldPresetAndLeavesNoTemporaryFile)
{
    const juce::String oldText =
        "<?xml version=\"1.0\"?>\r\n" + juce::String::repeatedString ("old preset ", 100);
    ASSERT_TRUE (presets.getChildFile ("Lead.tvrp").replaceWithText (oldText));
    ASSERT_GT (expectedText().length(), 200);
    const auto before = folderContents (presets);

    for (const char* name : {"Lead.tvrp", "Fresh.tvrp"})
    {
        bool written = true;
        bool limited = false;
        {
            // The preset text is about a kilobyte; the disk takes the first 100 bytes of it.
            const ScopedFileSizeLimit limit (100);
            limited = limit.isActive();
            if (limited)
                written = write (presets.getChildFile (name));
        }
        ASSERT_TRUE (limited) << "setrlimit (RLIMIT_FSIZE) refused";

        EXPECT_FALSE (written) << name;
        EXPECT_EQ (folderContents (presets), before) << name;
    }
}

TEST_F (PresetFileWriteTest, WhatIsNoRegularFileIsRefusedAndLeftAsItWas)
{
    const auto outside = base.getChildFile ("Outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Odd.tvrp").createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Full.tvrp").createDirectory().wasOk());
    ASSERT_TRUE (presets.getChildFile ("Full.tvrp").getChildFile ("keep.tvrp").replaceWithText ("keep"));
    ASSERT_EQ (::mkfifo (presets.getChildFile ("Fifo.tvrp").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (outside.createSymbolicLink (presets.getChildFile ("ToFolder.tvrp"), false));
    ASSERT_TRUE (outside.getChildFile ("Gone.tvrp")
                     .createSymbolicLink (presets.getChildFile ("Dangling.tvrp"), false));
    const auto before = folderContents (base);

    for (const char* name : {"Odd.tvrp", "Full.tvrp", "Fifo.tvrp", "ToFolder.tvrp", "Dangling.tvrp"})
    {
        EXPECT_FALSE (write (presets.getChildFile (name))) << name;
        EXPECT_EQ (folderContents (base), before) << name;
    }
}

TEST_F (PresetFileWriteTest, WritesThroughALinkAndKeepsThePresetsPermissions)
{
    const auto text = expectedText();
    const auto shared = base.getChildFile ("Shared").getChildFile ("Lead.tvrp");
    ASSERT_TRUE (shared.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (shared.replaceWithText ("old"));
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (shared.createSymbolicLink (link, false));

    const auto own = presets.getChildFile ("Own.tvrp");
    ASSERT_TRUE (own.replaceWithText ("old"));
    ASSERT_EQ (::chmod (own.getFullPathName().toRawUTF8(), 0604), 0);

    EXPECT_TRUE (write (link));
    EXPECT_TRUE (S_ISLNK (modeOf (link, false))) << "the link stays a link";
    EXPECT_EQ (link.getLinkedTarget(), shared);
    EXPECT_EQ (shared.loadFileAsString(), text);
    EXPECT_EQ (modeOf (shared) & 07777, 0640u);

    EXPECT_TRUE (write (own));
    EXPECT_EQ (own.loadFileAsString(), text);
    EXPECT_EQ (modeOf (own) & 07777, 0604u);

    // A new preset gets what any new file gets here.
    const auto mask = ::umask (0);
    ::umask (mask);
    const auto fresh = presets.getChildFile ("Fresh.tvrp");
    EXPECT_TRUE (write (fresh));
    EXPECT_EQ (modeOf (fresh) & 07777, 0666u & ~mask);

    // Nothing else is left beside them.
    EXPECT_EQ (presets.getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               3);
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
}
