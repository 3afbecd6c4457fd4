// What opening and closing the editor does to the user's files (the factory preset copy and the
// settings file), and how the file menu hands folders and documents to the desktop.

#include "editor/DesktopOpener.h"
#include "editor/PluginFolders.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "EditorFolderFixture.h"
#include "StandInOpener.h"
#include "tests/FileSnapshot.h"
#include "tests/HostileDocuments.h"
#include "tests/TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Another editor saving a preset while the factory copy runs: the first file put in place whose
// text is copiedText finds savedText saved under target just before. Armed and seen on the
// message thread only.
struct SaveMeanwhile
{
    const char* copiedText;
    std::string target;
    const char* savedText;
    int saves = 0;
};
thread_local SaveMeanwhile* saveMeanwhile = nullptr;

bool holdsText (int fd, const char* text)
{
    const auto expected = std::strlen (text);
    char buffer[256];
    const auto name = "/proc/self/fd/" + std::to_string (fd);
    const int in = ::open (name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const auto length = ::read (in, buffer, sizeof (buffer));
    ::close (in);
    return length >= 0 && (size_t)length == expected && std::memcmp (buffer, text, expected) == 0;
}
} // namespace

// Stands in for the C library's fsync in this program: the file writer calls it by name on a
// finished temporary file, after the copy looked at the target and before the file takes the
// target's name. The real fsync is the system call itself.
extern "C" int fsync (int fd)
{
    if (auto* save = saveMeanwhile; save != nullptr && save->saves == 0 && holdsText (fd, save->copiedText))
    {
        const int out = ::open (save->target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const auto length = std::strlen (save->savedText);
        if (out >= 0 && ::write (out, save->savedText, length) == (ssize_t)length)
            ++save->saves;
        if (out >= 0)
            ::close (out);
    }
    return (int)::syscall (SYS_fsync, fd);
}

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

// How a request made with one process to spare went, as the exit code of the child making it.
enum RequestOutcome
{
    reportedFailure,
    reportedStarted,
    noUnprivilegedUser,
    limitDoesNotBind,
    notOneToSpare
};

// Runs in a child of the test: becomes an unprivileged user (a process limit does not bind root),
// fills that user's processes up to the limit but one, and asks the desktop to open the target.
// The opener's intermediate process then takes the last process, and its own fork fails.
int requestWithOneProcessToSpare (const juce::File& target)
{
    if (::setgroups (0, nullptr) != 0 || ::setgid (65534) != 0 || ::setuid (65534) != 0)
        return noUnprivilegedUser;

    // Room for whatever that user already runs; holders, which wait for the request's end,
    // take the rest.
    constexpr int limit = 64;
    const rlimit processes{limit, limit};
    int release[2];
    if (::setrlimit (RLIMIT_NPROC, &processes) != 0 || ::pipe2 (release, O_CLOEXEC) != 0)
        return limitDoesNotBind;

    pid_t holders[limit];
    int held = 0;
    const auto holdOne = [&]
    {
        const auto holder = ::fork();
        if (holder == 0)
        {
            ::close (release[1]);
            char byte;
            (void)!::read (release[0], &byte, 1);
            ::_exit (0);
        }
        if (holder > 0)
            holders[held++] = holder;
        return holder > 0;
    };

    while (held < limit && holdOne())
    {
    }
    if (held == 0 || held == limit)
        return limitDoesNotBind;
    ::kill (holders[--held], SIGKILL);
    ::waitpid (holders[held], nullptr, 0);

    const auto started = DesktopOpener::openFile (target);

    // Still one to spare afterwards, so there was one for the intermediate process and none
    // for its child.
    const auto oneToSpare = holdOne() && !holdOne();
    ::close (release[1]);
    while (held > 0)
        ::waitpid (holders[--held], nullptr, 0);

    if (!oneToSpare)
        return notOneToSpare;
    return started ? reportedStarted : reportedFailure;
}

// Editors opened and closed as a host does, over the temporary folders; no factory copy is
// remembered from an earlier case.
class EditorFilesTest : public EditorFolderFixture
{
protected:
    // Opens an editor and closes it again, as a host does.
    static void openAndClose()
    {
        TarquelVR5812AudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        EXPECT_NE (dynamic_cast<Editor*> (editor.get()), nullptr);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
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
        startNewSession();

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
        startNewSession();
        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "edited");
        c.check (user.getChildFile ("Odd.tvrp"));
        EXPECT_EQ (bytesOf (user.getChildFile ("Own.tvrp")), ownBytes);
    }
}

// Where the flag cannot be recorded the copy replaces nothing: it adds the presets the user does
// not have, once per process.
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
        startNewSession();

        ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "factory lead"));
        ASSERT_TRUE (writeText (factory.getChildFile ("New.tvrp"), "factory new"));
        ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "mine"));
        ASSERT_TRUE (c.makeUnwritable());
        ASSERT_FALSE (settings.replaceWithText ("probe")) << "the settings file can be written";

        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "mine");
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(), "factory new");

        // Remembered for the rest of the process: a preset the user deleted stays deleted...
        ASSERT_TRUE (user.getChildFile ("New.tvrp").deleteFile());
        openAndClose();
        EXPECT_FALSE (user.getChildFile ("New.tvrp").exists());

        // ...and a later process adds it back without touching the user's own.
        startNewSession();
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
    StandInOpener opener (root_);
    ASSERT_TRUE (opener.install());
    const auto marker = root_.getChildFile ("command-ran");
    const ScopedEnvironment markerVariable ("TARQUEL_MARKER", marker.getFullPathName());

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
        auto& alert = child (e, "alert_");

        const std::pair<int, juce::String> items[] = {
            {3, "1|" + folder.getFullPathName() + "|folder"},
            {4, "1|" + manual.getFullPathName() + "|no folder"},
            {5, "1|" TARQUEL_WEB_PAGE "|no folder"},
        };
        for (const auto& [item, received] : items)
        {
            e.handleFileMenu (item);
            ASSERT_FALSE (alert.isVisible()) << item << ": " << panelMessage (alert);
            EXPECT_EQ (opener.received(), received);
        }
        EXPECT_FALSE (marker.exists());
        marker.deleteFile();

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

// "Go to Preset Folder..." makes the preset folder first, as the save browser does: on a first
// run the opener gets a folder that is there when it runs. Where none can be made, the error
// alert says so and the user's file in its place stays as it was.
TEST_F (EditorFilesTest, GoToPresetFolderMakesAMissingFolderFirst)
{
    StandInOpener opener (root_);
    ASSERT_TRUE (opener.install());
    const auto folder = PluginFolders::userPresetFolder();

    struct Case
    {
        const char* what;
        std::function<bool()> setUp;
        bool opens;
    };
    const Case cases[] = {
        {"a new user: no documents folder", [] { return !PluginFolders::userDocuments().exists(); }, true},
        {"a file of the user's in its place", [&] { return writeText (folder, "mine"); }, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.setUp());

        TarquelVR5812AudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& e = dynamic_cast<Editor&> (*editor);
        auto& alert = child (e, "alert_");

        e.handleFileMenu (3);
        if (c.opens)
        {
            ASSERT_FALSE (alert.isVisible()) << panelMessage (alert);
            EXPECT_EQ (opener.received(), "1|" + folder.getFullPathName() + "|folder");
        }
        else
        {
            EXPECT_TRUE (alert.isVisible());
            EXPECT_EQ (panelMessage (alert),
                       "Couldn't open the preset folder!\n\n\"" + folder.getFullPathName() + "\"");
            EXPECT_EQ (folder.loadFileAsString(), "mine");
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
        ASSERT_TRUE (PluginFolders::userDocuments().deleteRecursively());
    }
}

// Without a desktop opener that starts (none on PATH, or one that cannot run), the folder, the
// manual and the web page say so in the error alert instead of showing nothing.
TEST_F (EditorFilesTest, FileMenuSaysSoWhenTheOpenerCannotStart)
{
    const auto bin = root_.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    const auto manual = PluginFolders::userManual();
    ASSERT_TRUE (writeText (manual, "%PDF"));
    const auto folder = PluginFolders::userPresetFolder();

    struct Case
    {
        const char* what;
        std::function<bool()> makeOpener;
    };
    const Case cases[] = {
        {"no opener on PATH", [] { return true; }},
        {"an opener that cannot run",
         [&]
         {
             const auto opener = bin.getChildFile ("xdg-open");
             return opener.replaceWithText ("#!/nonexistent/interpreter\n") &&
                    opener.setExecutePermission (true);
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.makeOpener());
        const ScopedEnvironment path ("PATH", bin.getFullPathName());

        TarquelVR5812AudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& e = dynamic_cast<Editor&> (*editor);
        auto& alert = child (e, "alert_");

        const std::pair<int, juce::String> items[] = {
            {3, "Couldn't open the preset folder!\n\n\"" + folder.getFullPathName() + "\""},
            {4, "Couldn't open the user manual!\n\n\"" + manual.getFullPathName() + "\""},
            {5, "Couldn't open the web page!\n\n\"" TARQUEL_WEB_PAGE "\""},
        };
        for (const auto& [item, message] : items)
        {
            EXPECT_FALSE (alert.isVisible());
            e.handleFileMenu (item);
            EXPECT_TRUE (alert.isVisible()) << item;
            EXPECT_EQ (panelMessage (alert), message);
            child<juce::Button> (alert, "OK").onClick();
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

// The opener starts from an intermediate process, which forks the opener itself. When that fork
// fails nothing starts, and the request says so rather than passing for started.
TEST_F (EditorFilesTest, OpenerWhoseProcessCannotBeMadeReportsAFailure)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make the request as an unprivileged user";

    // A working opener, which that user may reach and run.
    StandInOpener opener (root_);
    ASSERT_TRUE (opener.install());
    for (auto folder = opener.file().getParentDirectory(); folder != root_.getParentDirectory();
         folder = folder.getParentDirectory())
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);

    const auto requester = ::fork();
    ASSERT_GE (requester, 0);
    if (requester == 0)
        ::_exit (requestWithOneProcessToSpare (root_));

    int status = 0;
    ASSERT_EQ (::waitpid (requester, &status, 0), requester);
    ASSERT_TRUE (WIFEXITED (status));
    switch (WEXITSTATUS (status))
    {
        case reportedFailure:
            break;
        case reportedStarted:
            ADD_FAILURE() << "the opener could not be started, yet the request passed for started";
            break;
        case noUnprivilegedUser:
            GTEST_SKIP() << "cannot become an unprivileged user here";
        case limitDoesNotBind:
            FAIL() << "the process limit does not bind the unprivileged user";
        case notOneToSpare:
            FAIL() << "the unprivileged user's processes changed during the request";
        default:
            FAIL() << "the request's child ended with " << WEXITSTATUS (status);
    }
}

//==============================================================================
// The settings folder travels with shared preset packs. Whatever lies there as the settings file
// (hostile XML, a huge file, a pipe, a device, a document that is not ours) the editor opens as
// usual and, not knowing what the file held, replaces no user preset: it only adds the missing
// factory presets and counts the copy as made.
TEST_F (EditorFilesTest, AnUnreadableSettingsFileOpensNormallyAndReplacesNoUserPreset)
{
    const auto settings = PluginFolders::settingsFile();
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();

    ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "factory lead"));
    ASSERT_TRUE (writeText (factory.getChildFile ("New.tvrp"), "factory new"));

    struct Case
    {
        juce::String what;
        std::function<bool()> place;
        bool regularFile;
    };
    std::vector<Case> cases;
    for (const auto& document : hostileDocuments())
        cases.push_back (
            {document.what, [&, text = document.text] { return writeText (settings, text); }, true});
    cases.push_back (
        {"larger than any document",
         [&] { return writeText (settings, juce::String (settingsTrue).paddedRight (' ', 2 << 20)); }, true});
    cases.push_back (
        {"not a settings document",
         [&] { return writeText (settings, "<vornelPluginProperty><Other/></vornelPluginProperty>"); },
         true});
    cases.push_back ({"empty", [&] { return writeText (settings, {}); }, true});
    cases.push_back ({"pipe",
                      [&]
                      {
                          return settings.getParentDirectory().createDirectory().wasOk() &&
                                 ::mkfifo (settings.getFullPathName().toRawUTF8(), 0600) == 0;
                      },
                      false});
    cases.push_back ({"link to /dev/zero",
                      [&]
                      {
                          return settings.getParentDirectory().createDirectory().wasOk() &&
                                 juce::File ("/dev/zero").createSymbolicLink (settings, true);
                      },
                      false});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_TRUE (settings.deleteFile());
        startNewSession();
        ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "mine"));
        ASSERT_TRUE (c.place());

        {
            const TimeLimit limit (std::chrono::seconds (60), c.what.toStdString());
            openAndClose();
        }
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "mine");
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(), "factory new");

        // Closing puts a settings file of ours in place of a regular one; a pipe or a device is
        // never written to. A later session replaces nothing either.
        struct stat entry;
        ASSERT_EQ (::lstat (settings.getFullPathName().toRawUTF8(), &entry), 0);
        EXPECT_EQ (S_ISREG (entry.st_mode), c.regularFile);
        if (c.regularFile)
        {
            EXPECT_EQ (settings.loadFileAsString(), settingsTrue);
        }
        startNewSession();
        openAndClose();
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "mine");
    }
}

// A factory folder may hold links, even back to itself: the copy takes each real folder once and
// stays within the preset menu's bounds.
TEST_F (EditorFilesTest, FactoryCopyTakesEachRealFolderOnceWithinTheScanBounds)
{
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();

    ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "lead"));
    ASSERT_TRUE (writeText (factory.getChildFile ("Sub/Soft.tvrp"), "soft"));
    ASSERT_TRUE (factory.createSymbolicLink (factory.getChildFile ("Sub/Back"), true));
    ASSERT_TRUE (factory.createSymbolicLink (factory.getChildFile ("Again"), true));
    auto deep = factory.getChildFile ("Deep");
    for (int level = 1; level <= 20; ++level, deep = deep.getChildFile ("Deep"))
        ASSERT_TRUE (writeText (deep.getChildFile ("Level" + juce::String (level) + ".tvrp"), "deep"));

    {
        const TimeLimit limit (std::chrono::seconds (60), "a factory folder with link loops");
        openAndClose();
    }

    juce::StringArray copied;
    for (const auto& entry : juce::RangedDirectoryIterator (user, true, "*", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::no))
        copied.add (entry.getFile().getRelativePathFrom (user));
    copied.sort (true);

    // The deep chain is copied down to the menu's sixteenth level below the top.
    juce::StringArray expected{"Lead.tvrp", "Sub/Soft.tvrp"};
    juce::String path;
    for (int level = 1; level <= 16; ++level)
    {
        path += "Deep/";
        expected.add (path + "Level" + juce::String (level) + ".tvrp");
    }
    expected.sort (true);
    EXPECT_EQ (copied, expected);
}

// A factory folder that links into the user's preset folder leads back to what the copy is
// writing: the copy never walks its own output, so each factory preset arrives once and nothing
// is copied into itself.
TEST_F (EditorFilesTest, FactoryCopyNeverWalksWhatItWrites)
{
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();

    ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "lead"));
    ASSERT_TRUE (writeText (factory.getChildFile ("Sub/Soft.tvrp"), "soft"));
    ASSERT_TRUE (writeText (user.getChildFile ("Own.tvrp"), "mine"));
    ASSERT_TRUE (user.createSymbolicLink (factory.getChildFile ("Mine"), true));
    ASSERT_TRUE (user.getChildFile ("Sub").createSymbolicLink (factory.getChildFile ("Sub/Up"), true));

    {
        const TimeLimit limit (std::chrono::seconds (60), "a factory folder linking into the user's");
        openAndClose();
    }

    juce::StringArray copied;
    for (const auto& entry : juce::RangedDirectoryIterator (
             user, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
        copied.add (entry.getFile().getRelativePathFrom (user));
    copied.sort (true);

    EXPECT_EQ (copied.joinIntoString ("\n"), "Lead.tvrp\nOwn.tvrp\nSub\nSub/Soft.tvrp");
    EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "lead");
    EXPECT_EQ (user.getChildFile ("Own.tvrp").loadFileAsString(), "mine");
}

//==============================================================================
// The writes the editor makes unasked never go through a link: a shared Vornel folder (archives
// keep links) may carry a settings file or a preset that links to a file of the user's outside
// it, such as "../../../.bashrc".

// A settings file that is a link is replaced by a settings file of ours, when the first copy
// records itself and at closing; the file it named stays byte for byte, and nothing is made
// where a dangling one pointed.
TEST_F (EditorFilesTest, ASettingsFileThatIsALinkIsReplacedAndWhatItNamedIsKept)
{
    const auto settings = PluginFolders::settingsFile();
    const auto user = PluginFolders::userPresetFolder();
    const auto elsewhere = root_.getChildFile ("Elsewhere");
    ASSERT_TRUE (writeText (PluginFolders::factoryPresetFolder().getChildFile ("Lead.tvrp"), "factory lead"));

    struct Case
    {
        const char* what;
        const char* name;
        const char* text; // nullptr: the link names nothing
    };
    const Case cases[] = {
        {"link to another program's file", ".bashrc", "export PATH=\"$HOME/bin:$PATH\"\n"},
        {"link to a settings document", "shared.setting",
         "<vornelPluginProperty><PresetProperties v100Copied=\"false\"/></vornelPluginProperty>"},
        {"dangling link", "missing.setting", nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_TRUE (settings.deleteFile());
        ASSERT_TRUE (elsewhere.deleteRecursively());
        ASSERT_TRUE (elsewhere.createDirectory().wasOk());
        startNewSession();

        if (c.text != nullptr)
        {
            ASSERT_TRUE (writeText (elsewhere.getChildFile (c.name), c.text));
        }
        ASSERT_TRUE (settings.getParentDirectory().createDirectory().wasOk());
        const auto target = juce::String ("../../../Elsewhere/") + c.name;
        ASSERT_EQ (::symlink (target.toRawUTF8(), settings.getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (settings.existsAsFile(), c.text != nullptr) << "the link names the file";
        const auto before = snapshotFiles (elsewhere);

        openAndClose();

        EXPECT_EQ (snapshotFiles (elsewhere), before);
        struct stat entry;
        ASSERT_EQ (::lstat (settings.getFullPathName().toRawUTF8(), &entry), 0);
        EXPECT_TRUE (S_ISREG (entry.st_mode));
        EXPECT_EQ (settings.loadFileAsString(), settingsTrue);
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "factory lead");
    }
}

// A user preset that is a link is left alone by the factory copy, as a user's edit is, in the
// first copy that replaces presets and in the copy that only adds them: the file it names stays
// byte for byte, nothing is made where a dangling one points, and the missing presets still
// arrive.
TEST_F (EditorFilesTest, FactoryCopyLeavesUserPresetsThatAreLinksAlone)
{
    const auto settings = PluginFolders::settingsFile();
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();
    const auto elsewhere = root_.getChildFile ("Elsewhere");
    for (const char* name : {"Lead.tvrp", "Soft.tvrp", "New.tvrp"})
        ASSERT_TRUE (writeText (factory.getChildFile (name), juce::String ("factory ") + name));

    struct Case
    {
        const char* what;
        const char* settingsText; // nullptr: no settings file, so the copy replaces
    };
    const Case cases[] = {
        {"first copy, replacing", nullptr},
        {"copy after an unreadable record, adding only",
         "<vornelPluginProperty><Other/></vornelPluginProperty>"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_TRUE (settings.deleteFile());
        ASSERT_TRUE (elsewhere.deleteRecursively());
        startNewSession();
        if (c.settingsText != nullptr)
        {
            ASSERT_TRUE (writeText (settings, c.settingsText));
        }

        ASSERT_TRUE (writeText (elsewhere.getChildFile (".profile"), "umask 022\n"));
        ASSERT_TRUE (user.createDirectory().wasOk());
        ASSERT_EQ (::symlink ("../../../../Elsewhere/.profile",
                              user.getChildFile ("Lead.tvrp").getFullPathName().toRawUTF8()),
                   0);
        ASSERT_EQ (::symlink ("../../../../Elsewhere/Gone.tvrp",
                              user.getChildFile ("Soft.tvrp").getFullPathName().toRawUTF8()),
                   0);
        ASSERT_TRUE (user.getChildFile ("Lead.tvrp").existsAsFile()) << "the link names the file";
        const auto outside = snapshotFiles (elsewhere);
        const auto links = snapshotFiles (user);

        openAndClose();

        EXPECT_EQ (snapshotFiles (elsewhere), outside);
        auto after = snapshotFiles (user);
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(), "factory New.tvrp");
        after.erase (user.getChildFile ("New.tvrp").getFullPathName());
        EXPECT_EQ (after, links) << "the links stay as they were, with nothing beside them";
        EXPECT_EQ (settings.loadFileAsString(), settingsTrue);
    }
}

// A copy that only adds presets keeps one another editor saved under the name after the copy
// looked and before it wrote; the first copy, which replaces same-named presets, replaces it.
TEST_F (EditorFilesTest, FactoryCopyThatOnlyAddsKeepsAPresetSavedWhileItRuns)
{
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto fallback = PluginFolders::fallbackFactoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();
    const auto settings = PluginFolders::settingsFile();

    struct Case
    {
        const char* what;
        juce::File source;
        const char* settingsText; // nullptr: no settings file
        bool replaces;
    };
    const Case cases[] = {
        {"copy after an unreadable record", factory, "<vornelPluginProperty><Other/></vornelPluginProperty>",
         false},
        {"fallback set", fallback, nullptr, false},
        {"first copy", factory, nullptr, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto& folder : {factory, fallback, user})
            ASSERT_TRUE (folder.deleteRecursively());
        settings.deleteFile();
        startNewSession();
        if (c.settingsText != nullptr)
        {
            ASSERT_TRUE (writeText (settings, c.settingsText));
        }
        ASSERT_TRUE (writeText (c.source.getChildFile ("Lead.tvrp"), "factory lead"));
        ASSERT_TRUE (writeText (c.source.getChildFile ("New.tvrp"), "factory new"));

        SaveMeanwhile save{"factory new", user.getChildFile ("New.tvrp").getFullPathName().toStdString(),
                           "saved meanwhile"};
        saveMeanwhile = &save;
        openAndClose();
        saveMeanwhile = nullptr;

        EXPECT_EQ (save.saves, 1);
        EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "factory lead");
        EXPECT_EQ (user.getChildFile ("New.tvrp").loadFileAsString(),
                   juce::String (c.replaces ? "factory new" : "saved meanwhile"));
        EXPECT_EQ (user.findChildFiles (juce::File::findFiles, true, "*.tmp").size(), 0);
    }
}

// Factory names are taken as they are: a folder "~" or a preset "~Lead.tvrp" lands in the preset
// folder, never in the home folder or another user's.
TEST_F (EditorFilesTest, FactoryCopyTakesNamesWithALeadingTildeAsNames)
{
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();
    const auto below = [] (const juce::File& folder, const char* relative)
    { return juce::File (folder.getFullPathName() + "/" + relative); };
    const char* const names[] = {"~/Lead.tvrp", "~Lead.tvrp", "~Rock/Lead.tvrp"};
    for (const auto* name : names)
        ASSERT_TRUE (writeText (below (factory, name), name));
    ASSERT_TRUE (user.createDirectory().wasOk());
    ASSERT_TRUE (PluginFolders::settingsFile().getParentDirectory().createDirectory().wasOk());
    // The font library may make its cache folder in a fresh home when the editor first draws text.
    const auto homeEntries = [this]
    {
        juce::StringArray entries;
        for (const auto& entry : root_.findChildFiles (juce::File::findFilesAndDirectories, false))
            if (entry.getFileName() != ".cache")
                entries.add (entry.getFileName());
        entries.sort (false);
        return entries;
    };
    const auto before = homeEntries();

    openAndClose();

    for (const auto* name : names)
        EXPECT_EQ (below (user, name).loadFileAsString(), juce::String (name));
    EXPECT_EQ (homeEntries(), before) << "nothing new in the home folder";
}
