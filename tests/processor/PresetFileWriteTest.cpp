// Writing a preset file never loses the preset it replaces: a disk that takes only part of the
// text, a folder or pipe where the file should be, and a link to somewhere else all leave every
// file as it was, or write the whole text where the link points.

#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "../FileSnapshot.h"
#include "DiskFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
// While not 0 on a thread, link() there makes the link and then fails with this error, as a
// network file system may when it resends a link whose first answer was lost (EEXIST) or loses
// the answer to a link it made (EIO). Off by default and per thread, so no other test sees it.
thread_local int linkErrorAfterLinking = 0;
thread_local int linkCalls = 0;
} // namespace

// Stands in for the C library's link in this program: the writer calls it by name. The real link
// is made by the system call itself.
extern "C" int link (const char* from, const char* to) noexcept
{
    const auto result = (int)::syscall (SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0);

    if (linkErrorAfterLinking == 0)
        return result;

    ++linkCalls;
    if (result == 0)
        errno = linkErrorAfterLinking;
    return -1;
}

namespace
{
// For its lifetime, link() on this thread reports a link it made as failed with the error.
class ScopedLinkReportsFailure
{
public:
    explicit ScopedLinkReportsFailure (int error)
    {
        linkErrorAfterLinking = error;
        linkCalls = 0;
    }
    ~ScopedLinkReportsFailure() { linkErrorAfterLinking = 0; }

    int calls() const noexcept { return linkCalls; }

    ScopedLinkReportsFailure (const ScopedLinkReportsFailure&) = delete;
    ScopedLinkReportsFailure& operator= (const ScopedLinkReportsFailure&) = delete;
};

// Runs the work on a thread of its own on which renameat2 fails with the error, as on a kernel or
// file system without it. False when the filter could not be set up.
bool runWithoutRenameat2 (int error, const std::function<void()>& work)
{
    bool filtered = false;
    std::thread thread (
        [&]
        {
            sock_filter filter[] = {
                BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
                BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
                BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned)error),
                BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog program{(unsigned short)std::size (filter), filter};
            // Both hold for this thread only, which ends with the work.
            filtered = ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                       ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
            if (filtered)
                work();
        });
    thread.join();
    return filtered;
}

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

    bool write (const juce::File& file, safefile::Existing existing = safefile::Existing::replace)
    {
        return patchtext::writePresetFile (*document, file, existing);
    }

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
    const auto before = snapshotFiles (presets);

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
        EXPECT_EQ (snapshotFiles (presets), before) << name;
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
    const auto before = snapshotFiles (base);

    for (const char* name : {"Odd.tvrp", "Full.tvrp", "Fifo.tvrp", "ToFolder.tvrp", "Dangling.tvrp"})
    {
        EXPECT_FALSE (write (presets.getChildFile (name))) << name;
        EXPECT_EQ (snapshotFiles (base), before) << name;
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

// A save that may not replace a file (a new name, not confirmed as an overwrite) finds the
// file that another program saved under the name in the meantime when it puts the preset in
// place: that file, or the file a link there names, is kept byte for byte with nothing left
// beside it. A name that is still free is written as usual.
TEST_F (PresetFileWriteTest, KeepingExistingFilesWritesOnlyUnderAFreeName)
{
    const auto text = expectedText();
    const auto shared = base.getChildFile ("Shared").getChildFile ("Lead.tvrp");
    ASSERT_TRUE (shared.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (shared.replaceWithText ("another instance's preset"));
    ASSERT_TRUE (shared.createSymbolicLink (presets.getChildFile ("Linked.tvrp"), false));
    ASSERT_TRUE (presets.getChildFile ("Lead.tvrp").replaceWithText ("another instance's preset"));
    const auto before = snapshotFiles (base);

    for (const char* name : {"Lead.tvrp", "Linked.tvrp"})
    {
        EXPECT_FALSE (write (presets.getChildFile (name), safefile::Existing::keep)) << name;
        EXPECT_EQ (snapshotFiles (base), before) << name;
    }

    const auto fresh = presets.getChildFile ("Fresh.tvrp");
    EXPECT_TRUE (write (fresh, safefile::Existing::keep));
    EXPECT_EQ (fresh.loadFileAsString(), text);
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 3);
}

// Where the one-step rename is missing, a second link takes the name just as surely.
TEST_F (PresetFileWriteTest, KeepingExistingFilesHoldsWithoutTheOneStepRename)
{
    const auto text = expectedText();
    const auto lead = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (lead.replaceWithText ("another instance's preset"));

    for (const int error : {ENOSYS, EINVAL})
    {
        const auto fresh = presets.getChildFile ("Fresh" + juce::String (error) + ".tvrp");
        const auto before = snapshotFiles (presets);
        bool keptLead = true, wroteFresh = false;

        ASSERT_TRUE (runWithoutRenameat2 (error,
                                          [&]
                                          {
                                              keptLead = !write (lead, safefile::Existing::keep);
                                              wroteFresh = write (fresh, safefile::Existing::keep);
                                          }))
            << "no seccomp filter here";

        EXPECT_TRUE (keptLead) << error;
        EXPECT_TRUE (wroteFresh) << error;
        EXPECT_EQ (fresh.loadFileAsString(), text) << error;
        auto after = snapshotFiles (presets);
        after.erase (fresh.getFullPathName());
        EXPECT_EQ (after, before) << error << ": the other file is kept and nothing is left beside them";
    }
}

// On a network file system a link can report an error after it took the name (a resent link
// finding its own name taken, or a lost answer): whatever the error, the file's second name shows
// the preset was saved, and the save says so with nothing left beside it. A name taken by another
// file still refuses the save and keeps that file byte for byte.
TEST_F (PresetFileWriteTest, KeepingExistingFilesTrustsALinkReportedFailedThatWasMade)
{
    const auto text = expectedText();
    const auto lead = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (lead.replaceWithText ("another instance's preset"));

    for (const int error : {EEXIST, EIO})
    {
        const auto fresh = presets.getChildFile ("Fresh" + juce::String (error) + ".tvrp");
        const auto before = snapshotFiles (presets);
        bool keptLead = false, wroteFresh = false;
        int calls = 0;

        ASSERT_TRUE (runWithoutRenameat2 (EINVAL,
                                          [&]
                                          {
                                              const ScopedLinkReportsFailure reportsFailure (error);
                                              keptLead = !write (lead, safefile::Existing::keep);
                                              wroteFresh = write (fresh, safefile::Existing::keep);
                                              calls = reportsFailure.calls();
                                          }))
            << "no seccomp filter here";

        ASSERT_EQ (calls, 2) << "the writer did not link through the stand-in";
        EXPECT_TRUE (keptLead) << error;
        EXPECT_TRUE (wroteFresh) << error;
        EXPECT_EQ (fresh.loadFileAsString(), text) << error;
        auto after = snapshotFiles (presets);
        after.erase (fresh.getFullPathName());
        EXPECT_EQ (after, before) << error << ": the other file is kept and no temporary name is left";
    }
}

// A write the user did not ask for replaces a link with a regular file of its own, in the link's
// folder, and never touches what the link names; a folder or pipe behind a link is refused, and
// link and all stay as they were.
TEST_F (PresetFileWriteTest, ReplacingALinkLeavesWhatItNamesAlone)
{
    const auto text = expectedText();
    const auto outside = base.getChildFile ("Outside");
    ASSERT_TRUE (outside.getChildFile ("Folder").createDirectory().wasOk());
    ASSERT_TRUE (outside.getChildFile (".bashrc").replaceWithText ("export PATH=/usr/bin\n"));
    ASSERT_EQ (::chmod (outside.getChildFile (".bashrc").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::mkfifo (outside.getChildFile ("Fifo").getFullPathName().toRawUTF8(), 0644), 0);
    const auto mask = ::umask (0);
    ::umask (mask);

    struct Case
    {
        const char* name;
        const char* target;
        bool replaced;
    };
    const Case cases[] = {
        {"ToFile.tvrp", "../Outside/.bashrc", true},
        {"Dangling.tvrp", "../Outside/Gone.tvrp", true},
        {"ToFolder.tvrp", "../Outside/Folder", false},
        {"ToFifo.tvrp", "../Outside/Fifo", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto link = presets.getChildFile (c.name);
        ASSERT_EQ (::symlink (c.target, link.getFullPathName().toRawUTF8()), 0);
        const auto outsideBefore = snapshotFiles (outside);
        const auto presetsBefore = snapshotFiles (presets);

        EXPECT_EQ (safefile::replaceContents (link, text.toRawUTF8(), text.getNumBytesAsUTF8(),
                                              safefile::Existing::replace, safefile::Link::replace),
                   c.replaced);

        EXPECT_EQ (snapshotFiles (outside), outsideBefore);
        if (c.replaced)
        {
            EXPECT_TRUE (S_ISREG (modeOf (link, false)));
            EXPECT_EQ (modeOf (link, false) & 07777, 0666u & ~mask) << "nothing taken from the named file";
            EXPECT_EQ (link.loadFileAsString(), text);
            auto after = snapshotFiles (presets);
            after.erase (link.getFullPathName());
            auto expected = presetsBefore;
            expected.erase (link.getFullPathName());
            EXPECT_EQ (after, expected) << "nothing is left beside it";
        }
        else
        {
            EXPECT_EQ (snapshotFiles (presets), presetsBefore);
        }
    }
}
