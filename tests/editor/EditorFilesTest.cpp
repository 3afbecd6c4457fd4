// What opening and closing the editor does to the user's files (the factory preset copy and the
// settings file), and how the file menu hands folders and documents to the desktop.

#include "editor/DesktopOpener.h"
#include "editor/PluginFolders.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "editor/presets/FactoryPresets.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "EditorFolderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Editor = TarquelVR5812AudioProcessorEditor;

const char* const settingsTrue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornelPluginProperty>\r\n"
    "  <PresetProperties v100Copied=\"true\"/>\r\n</vornelPluginProperty>\r\n";

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Sets an environment variable for its lifetime.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* name, const juce::String& value)
        : name_ (name)
        , wasSet_ (std::getenv (name) != nullptr)
        , saved_ (wasSet_ ? juce::String (std::getenv (name)) : juce::String())
    {
        ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (wasSet_)
            ::setenv (name_, saved_.toRawUTF8(), 1);
        else
            ::unsetenv (name_);
    }

private:
    const char* name_;
    bool wasSet_;
    juce::String saved_;
};

// Editors opened and closed as a host does, over the temporary folders; no factory copy is
// remembered from an earlier case.
class EditorFilesTest : public EditorFolderFixture
{
protected:
    void SetUp() override
    {
        EditorFolderFixture::SetUp();
        FactoryPresets::forgetCopiesForTests();
    }

    void TearDown() override
    {
        FactoryPresets::forgetCopiesForTests();
        EditorFolderFixture::TearDown();
    }

    // Opens an editor and closes it again; returns how long the closing took, in seconds.
    double openAndClose()
    {
        TarquelVR5812AudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        EXPECT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
};
} // namespace

//==============================================================================
// The first copy replaces same-named user presets, as it always has; a factory file that cannot
// be copied is skipped, and the copy still counts as done, so the user's later edits stay.
TEST_F (EditorFilesTest, FactoryCopyWithAFailedFileIsRecordedAndNeverReplacesEditsAgain)
{
    // Each case makes one factory preset, "Odd.tvrp", impossible to copy.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File& factoryEntry, const juce::File& userEntry)> setUp;
        std::function<void (const juce::File& userEntry)> check;
    };
    const Case cases[] = {
        {"broken link",
         [] (const juce::File& f, const juce::File&)
         { return f.getSiblingFile ("Missing.tvrp").createSymbolicLink (f, true); },
         [] (const juce::File& u) { EXPECT_FALSE (u.exists() || u.isSymbolicLink()); }},
        {"unreadable file", // as root, permission bits do not bind and the file copies
         [] (const juce::File& f, const juce::File&)
         { return writeText (f, "factory odd") && ::chmod (f.getFullPathName().toRawUTF8(), 0) == 0; },
         [] (const juce::File& u)
         { EXPECT_EQ (u.loadFileAsString(), ::geteuid() == 0 ? "factory odd" : juce::String()); }},
        {"a user folder of that name",
         [] (const juce::File& f, const juce::File& u)
         { return writeText (f, "factory odd") && writeText (u.getChildFile ("Inside.tvrp"), "kept"); },
         [] (const juce::File& u) { EXPECT_EQ (u.getChildFile ("Inside.tvrp").loadFileAsString(), "kept"); }},
    };

    const char own[] = "own\r\n\0binary";
    const juce::MemoryBlock ownBytes (own, sizeof (own));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto factory = PluginFolders::factoryPresetFolder();
        const auto user = PluginFolders::userPresetFolder();
        ASSERT_TRUE (factory.deleteRecursively());
        ASSERT_TRUE (user.deleteRecursively());
        PluginFolders::settingsFile().deleteFile();
        FactoryPresets::forgetCopiesForTests();

        ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "factory lead"));
        ASSERT_TRUE (c.setUp (factory.getChildFile ("Odd.tvrp"), user.getChildFile ("Odd.tvrp")));
        ASSERT_TRUE (writeText (factory.getChildFile ("Clean/Soft.tvrp"), "factory soft"));
        ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "mine"));
        ASSERT_TRUE (user.getChildFile ("Own.tvrp").replaceWithData (own, sizeof (own)));

        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "factory lead");
        EXPECT_EQ (user.getChildFile ("Clean/Soft.tvrp").loadFileAsString(), "factory soft")
            << "the files after the failed one are copied too";
        c.check (user.getChildFile ("Odd.tvrp"));
        EXPECT_EQ (bytesOf (user.getChildFile ("Own.tvrp")), ownBytes);
        EXPECT_EQ (PluginFolders::settingsFile().loadFileAsString(), settingsTrue);

        // Edited, then opened again in this process and in a later one: the edit stays.
        ASSERT_TRUE (user.getChildFile ("Lead.tvrp").replaceWithText ("edited"));
        openAndClose();
        FactoryPresets::forgetCopiesForTests();
        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "edited");
        c.check (user.getChildFile ("Odd.tvrp"));
        EXPECT_EQ (bytesOf (user.getChildFile ("Own.tvrp")), ownBytes);
    }
}

// Where the flag cannot be recorded the copy replaces nothing: it adds the presets the user does
// not have, once per process; closing gives up on the settings file at once.
TEST_F (EditorFilesTest, FactoryCopyThatCannotBeRecordedOnlyAddsMissingPresetsOncePerProcess)
{
    const auto settings = PluginFolders::settingsFile();
    const auto settingsFolder = settings.getParentDirectory();

    struct Case
    {
        const char* name;
        std::function<bool()> makeUnwritable;
    };
    const Case cases[] = {
        {"read-only settings folder",
         [&]
         {
             // Permission bits do not bind root: a folder of the kernel's stands in for it there.
             if (::geteuid() == 0)
                 return settingsFolder.getParentDirectory().createDirectory().wasOk() &&
                        juce::File ("/proc/self/fdinfo").createSymbolicLink (settingsFolder, true);
             return settingsFolder.createDirectory().wasOk() && settingsFolder.setReadOnly (true);
         }},
        {"settings path a folder", // with something in it, so no one may remove it
         [&] { return writeText (settings.getChildFile ("Kept.txt"), "kept"); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto factory = PluginFolders::factoryPresetFolder();
        const auto user = PluginFolders::userPresetFolder();
        FactoryPresets::forgetCopiesForTests();

        ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "factory lead"));
        ASSERT_TRUE (writeText (factory.getChildFile ("New.tvrp"), "factory new"));
        ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "mine"));
        ASSERT_TRUE (c.makeUnwritable());
        ASSERT_FALSE (settings.replaceWithText ("probe")) << "the settings file can be written";

        EXPECT_LT (openAndClose(), 0.25);
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "mine");
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(), "factory new");

        // Remembered for the rest of the process: a preset the user deleted stays deleted...
        ASSERT_TRUE (user.getChildFile ("New.tvrp").deleteFile());
        EXPECT_LT (openAndClose(), 0.25);
        EXPECT_FALSE (user.getChildFile ("New.tvrp").exists());

        // ...and a later process adds it back without touching the user's own.
        FactoryPresets::forgetCopiesForTests();
        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "mine");
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(), "factory new");

        settingsFolder.setReadOnly (false, false);
        EXPECT_TRUE (settingsFolder.isSymbolicLink() ? settingsFolder.deleteFile()
                                                     : settingsFolder.deleteRecursively());
        ASSERT_TRUE (user.deleteRecursively());
    }
}

//==============================================================================
// The file menu's folder and manual reach the desktop's opener as one argument each, with no
// shell between: whatever a path holds, no command runs and the opener gets it as it is.
TEST_F (EditorFilesTest, FileMenuHandsPathsToTheOpenerWithNoShell)
{
    // A stand-in opener first on PATH records its arguments, one a line after their count.
    const auto opener = root_.getChildFile ("bin").getChildFile ("xdg-open");
    const auto log = root_.getChildFile ("opened.log");
    const auto marker = root_.getChildFile ("command-ran");
    ASSERT_TRUE (opener.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n"
                                         "printf '%s\\n' \"$#\" \"$@\" > \"$TARQUEL_OPENER_LOG.part\"\n"
                                         "mv \"$TARQUEL_OPENER_LOG.part\" \"$TARQUEL_OPENER_LOG\"\n",
                                         false, false, nullptr));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const ScopedEnvironment path ("PATH", opener.getParentDirectory().getFullPathName() + ":" +
                                              juce::SystemStats::getEnvironmentVariable ("PATH", {}));
    const ScopedEnvironment logVariable ("TARQUEL_OPENER_LOG", log.getFullPathName());
    const ScopedEnvironment markerVariable ("TARQUEL_MARKER", marker.getFullPathName());

    // What the opener received, once it has run: the count of arguments, then each.
    const auto opened = [&]
    {
        juce::StringArray lines;
        for (int waited = 0; waited < 5000 && !log.existsAsFile(); waited += 10)
            juce::Thread::sleep (10);
        log.readLines (lines);
        log.deleteFile();
        lines.removeEmptyStrings (false);
        return lines.joinIntoString ("|");
    };

    const char* const homes[] = {"Home $(touch \"$TARQUEL_MARKER\")", "Home `touch \"$TARQUEL_MARKER\"`",
                                 "Home \"quoted"};
    for (const auto* name : homes)
    {
        SCOPED_TRACE (name);
        const auto home = root_.getChildFile (name);
        const ScopedEnvironment homeVariable ("HOME", home.getFullPathName());
        PluginFolders::setCommonApplicationDataOverride (home.getChildFile ("opt"));
        const auto folder = PluginFolders::userPresetFolder();
        const auto manual = PluginFolders::userManual();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (writeText (manual, "%PDF"));

        TarquelVR5812AudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& e = dynamic_cast<Editor&> (*editor);

        e.handleFileMenu (3);
        EXPECT_EQ (opened(), "1|" + folder.getFullPathName());
        e.handleFileMenu (4);
        EXPECT_EQ (opened(), "1|" + manual.getFullPathName());
        e.handleFileMenu (5);
        EXPECT_EQ (opened(), "1|" TARQUEL_WEB_PAGE);
        EXPECT_FALSE (marker.exists());
        marker.deleteFile();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
