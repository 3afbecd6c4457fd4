// What reading one document costs the plug-in, each read timed in a fresh process with the C
// library's mmap threshold pinned (GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072, as hosts
// that tune their allocator run): there every large allocation is fresh zeroed memory, the worst
// case for a parser that regrows its buffers. Each document is read the ways the plug-in reads
// one: as host state (setStateInformation), as a preset chosen from the menu
// (VornelPresetMenu::loadPreset) and as the settings file (FactoryPresets::readCopyRecord); with
// --editor, instead, as the settings file of an editor being opened (needs a display).
//
//   ./build/bench/TarquelDocumentReadBenchmark [--only <part of a name>] [--limit <seconds>]
//                                              [--part <k>/<n>]
//   xvfb-run -a -s "-screen 0 1024x768x24" ./build/bench/TarquelDocumentReadBenchmark --editor
//
// A read that takes longer than the limit (120 s unless given) is ended and reported as such.
//
// The documents: the plug-in's own largest state (every preset path 4,095 bytes of characters the
// writer escapes), every row of the hostile-document table of the tests, the slow shapes the
// guard refuses, the costliest documents the guard still lets through, and the last of 1,000
// documents with fresh names read one after another in one process (the framework keeps the names
// it has parsed in a global pool). The report gives the
// fastest of five fresh processes per read (other work on the machine only adds to a read's time)
// and ends with the verdict: no document but our own costs more than the largest state read beside
// it (within the 10 % by which two reads of the same work differ here), and no settings file makes
// the editor open more than a second later than an ordinary settings file does, timed beside it.

#include "bench/ScratchHome.h"
#include "editor/PluginFolders.h"
#include "editor/presets/FactoryPresets.h"
#include "editor/presets/VornelPresetMenu.h"
#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"
#include "tests/HostileDocuments.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Processor = TarquelVR5812AudioProcessor;

constexpr const char* mmapTunable = "glibc.malloc.mmap_threshold=131072";
constexpr int runsPerRead = 5;
// How far apart two reads of the same work come out, fastest of five beside fastest of five, on a
// machine shared with other work: the guard lets through a document holding the same values as our
// largest state, which costs the same.
constexpr double noise = 0.10;

enum class Kind
{
    ours,
    refused,
    accepted
};

struct Document
{
    std::string what;
    Kind kind;
    std::function<juce::String()> make;
    // Documents with fresh names read before it in the same process, untimed.
    int readBefore = 0;
};

juce::String repeated (const char* piece, int times)
{
    return juce::String::repeatedString (piece, times);
}

// A name of 255 bytes made of whole copies of piece, padded with '"'.
std::string longestName (const std::string& piece)
{
    std::string name;
    while (name.size() + piece.size() <= 255)
        name += piece;
    name.append (255 - name.size(), '"');
    return name;
}

// The full host state with every preset path 4,095 bytes: 16 names of 255 bytes of piece.
juce::String largestState (const std::string& piece)
{
    const auto name = longestName (piece);
    std::string path = name;
    for (int i = 1; i < 16; ++i)
        path += "/" + name;

    Processor processor;
    for (int i = 0; i < Processor::numPrograms; ++i)
        for (int j = 0; j < ProgramRecord::numChannels; ++j)
            processor.getProgram (i).setPresetPath (j,
                                                    juce::String::fromUTF8 (path.data(), (int)path.size()));

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int)block.getSize() - 9);
}

// A preset document whose tone value holds text, inside levels extra elements.
juce::String presetWithToneText (const juce::String& text, int levels)
{
    return "<vornelPatch version=\"1.0\"><Properties deviceProductID=\"" TARQUEL_PRODUCT_ID
           "\" deviceVersion=\"1.1.0\" presetVersion=\"1.0\"><Value property=\"tone\" type=\"number\">" +
           repeated ("<Value>", levels) + text + repeated ("</Value>", levels) +
           "</Value></Properties></vornelPatch>";
}

// A host state whose first channel's tone value holds text, inside levels extra elements.
juce::String stateWithToneText (const juce::String& text, int levels)
{
    return "<vornelPatch version=\"1.0\"><Properties deviceProductID=\"" TARQUEL_PRODUCT_ID
           "\" deviceVersion=\"1.1.0\" presetVersion=\"1.0\" activePreset=\"0\"><Preset preset=\"0\" "
           "activeChannel=\"0\"><Channel channel=\"0\" presetPath=\"Init.tvrp\"><Value property=\"tone\" "
           "type=\"number\">" +
           repeated ("<Value>", levels) + text + repeated ("</Value>", levels) +
           "</Value></Channel></Preset></Properties></vornelPatch>";
}

std::vector<Document> documents()
{
    std::vector<Document> list;
    // The costliest state we write first, the one each document is timed beside: DEL is written as
    // a character reference, which the parser reads more slowly than a named one.
    list.push_back (
        {"our largest state: 24 paths of 4,095 DEL", Kind::ours, [] { return largestState ("\x7f"); }});
    list.push_back ({"our state: 24 paths of 4,095 '\"'", Kind::ours, [] { return largestState ("\""); }});
    list.push_back ({"our state: 24 paths of 4,092 bytes of U+10FFFF", Kind::ours,
                     [] { return largestState ("\xf4\x8f\xbf\xbf"); }});

    // The shapes found slow, as found (under 1 MiB, the size bound then).
    list.push_back ({"170,000 references in one value (xy&lt;), 1,020,000 bytes", Kind::refused,
                     [] { return "<vornelPatch a=\"" + repeated ("xy&lt;", 170000) + "\"/>"; }});
    list.push_back ({"1,019 open elements, a cut close tag to 1 MiB", Kind::refused,
                     []
                     {
                         const auto open = repeated ("<a>", 1019);
                         return open + "</" + repeated ("a", 1024 * 1024 - open.length() - 2);
                     }});
    list.push_back ({"1,000 levels, 1 MiB of digits in a value", Kind::refused,
                     [] { return stateWithToneText (repeated ("1", 1000000), 1000); }});
    list.push_back ({"a reference beyond U+10FFFF (ab&#4194304;cd)", Kind::refused,
                     [] { return presetWithToneText ("ab&#4194304;cd", 0); }});
    // The tests' hostile documents, the same shapes among them under the size bound.
    for (const auto& document : hostileDocuments())
        list.push_back ({document.what, Kind::refused, [text = document.text] { return text; }});

    // The costliest documents still accepted, each at one of the bounds: values as long as a value
    // may be, as many as all values (and the document) may hold.
    const auto valuesAtBounds = [] (const char* piece, int repeats)
    {
        const auto elementBytes = (int)std::strlen (piece) * repeats + 10;
        return manyValues (piece, repeats,
                           juce::jmin ((int)(patchtext::maxValueBytesSquared / patchtext::maxValueBytes /
                                             patchtext::maxValueBytes),
                                       ((int)patchtext::maxDocumentBytes - 32) / elementBytes));
    };
    list.push_back ({"all values at the bounds, a reference every other byte", Kind::accepted,
                     [=] { return valuesAtBounds ("x&lt;", patchtext::maxValueBytes / 2); }});
    list.push_back ({"all values at the bounds, every byte a reference", Kind::accepted,
                     [=] { return valuesAtBounds ("&quot;", patchtext::maxValueBytes); }});
    list.push_back ({"all values at the bounds, 4-byte characters", Kind::accepted,
                     [=] { return valuesAtBounds ("&#x10FFFF;", patchtext::maxValueBytes / 4); }});
    list.push_back ({"all text at the bound in references, in a value 8 levels down", Kind::accepted,
                     [] { return stateWithToneText (repeated ("&lt;", patchtext::maxTextBytes / 4), 3); }});
    list.push_back ({"all text at the bound in digits, in a value 8 levels down", Kind::accepted,
                     [] { return stateWithToneText (repeated ("1", patchtext::maxTextBytes), 3); }});
    list.push_back (
        {"24 values of 4,095 '<' as &#060;", Kind::accepted, [] { return manyValues ("&#060;", 4095, 24); }});
    list.push_back ({"1,000 values of 159 character references, filling the document", Kind::refused,
                     [] { return manyValues ("&#1;", 159, 1000); }});
    list.push_back ({"all references a document may hold, 1,000 short values of them", Kind::accepted,
                     [] { return manyValues ("&#1;", patchtext::maxReferences / 1000, 1000); }});
    list.push_back ({"1,024 attributes", Kind::accepted, [] {
                         return "<vornelPatch" + repeated (" version=\"1.0\"", patchtext::maxAttributes) +
                                "/>";
                     }});
    list.push_back ({"1,024 elements", Kind::accepted, [] {
                         return "<vornelPatch>" + repeated ("<Value/>", patchtext::maxElementStarts - 1) +
                                "</vornelPatch>";
                     }});
    list.push_back ({"1,024 empty CDATA sections between the characters of a value", Kind::accepted, [] {
                         return presetWithToneText (repeated ("1<![CDATA[]]>", patchtext::maxTextNodes), 0);
                     }});
    // A stream of documents, each with names the framework's pool has not held yet; timed is the
    // last, read after the others in the same process.
    list.push_back ({"the 1,000th document of 2,040 fresh 32-byte names in a row", Kind::refused,
                     []
                     {
                         std::mt19937 random (1000);
                         return freshNames (1020, random);
                     },
                     999});
    return list;
}

const char* const roads[] = {"host state", "preset file", "settings file", "editor opening"};
constexpr int numDocumentRoads = 3;

const char* const ordinarySettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornelPluginProperty>\r\n"
    "  <PresetProperties v100Copied=\"true\"/>\r\n</vornelPluginProperty>\r\n";

juce::MemoryBlock hostBlock (const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int)text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return block;
}

double threadCpuMicros()
{
    timespec now{};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec * 1.0e6 + (double)now.tv_nsec / 1.0e3;
}

//==============================================================================
// One read in this process; prints the processor time the reading thread spent on it (its own
// work and the kernel's, page faults included) and the time that passed, in microseconds.
int runChild (int documentIndex, int road)
{
    const auto scratch = makeScratchHome ("TarquelDocumentReadBenchmark");
    if (scratch == juce::File())
        return 1;

    double micros = 0.0;
    double cpuMicros = 0.0;
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const auto list = documents();
        const auto text =
            documentIndex < 0 ? juce::String (ordinarySettings) : list[(size_t)documentIndex].make();
        const auto readBefore = documentIndex < 0 ? 0 : list[(size_t)documentIndex].readBefore;
        Processor processor;
        processor.prepareToPlay (44100.0, 512);

        const auto presets = PluginFolders::userPresetFolder();
        const auto settings = PluginFolders::settingsFile();
        presets.createDirectory();
        settings.getParentDirectory().createDirectory();
        const auto file = road == 1 ? presets.getChildFile ("Document.tvrp") : settings;
        if (road > 0)
            file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
        const auto block = hostBlock (text);
        VornelPresetMenu menu ("presetMenu");
        menu.setRootFolder (presets.getFullPathName());

        const auto read = [&] (const juce::String& document)
        {
            if (road == 1 || road == 2)
                file.replaceWithData (document.toRawUTF8(), document.getNumBytesAsUTF8());
            if (road == 0)
            {
                const auto before = hostBlock (document);
                processor.setStateInformation (before.getData(), (int)before.getSize());
            }
            else if (road == 1)
            {
                menu.loadPreset (&processor, "Document.tvrp");
            }
            else if (road == 2)
            {
                FactoryPresets::readCopyRecord (settings);
            }
        };
        std::mt19937 random (5812);
        for (int i = 0; i < readBefore; ++i)
            read (freshNames (1020, random));
        if (readBefore > 0 && road > 0)
            file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());

        const auto cpuStart = threadCpuMicros();
        const auto start = std::chrono::steady_clock::now();
        if (road == 0)
        {
            processor.setStateInformation (block.getData(), (int)block.getSize());
        }
        else if (road == 1)
        {
            menu.loadPreset (&processor, "Document.tvrp");
        }
        else if (road == 2)
        {
            FactoryPresets::readCopyRecord (settings);
        }
        else
        {
            auto* editor = processor.createEditorIfNeeded();
            micros =
                std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
            cpuMicros = threadCpuMicros() - cpuStart;
            processor.editorBeingDeleted (editor);
            delete editor;
        }
        if (road != 3)
        {
            micros =
                std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
            cpuMicros = threadCpuMicros() - cpuStart;
        }
    }

    scratch.deleteRecursively();
    std::printf ("%.0f %.0f\n", cpuMicros, micros);
    return 0;
}

//==============================================================================
struct Cost
{
    double cpu = -1.0; // milliseconds; negative when a run failed or passed the time limit
    double wall = -1.0;
};

// One read in a fresh process.
Cost runOnce (const char* self, int documentIndex, int road, int limitSeconds)
{
    {
        int out[2];
        if (::pipe (out) != 0)
            return {};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addclose (&actions, out[0]);
        const auto documentArgument = std::to_string (documentIndex);
        const auto roadArgument = std::to_string (road);
        char* const argv[] = {const_cast<char*> (self), const_cast<char*> ("--child"),
                              const_cast<char*> (documentArgument.c_str()),
                              const_cast<char*> (roadArgument.c_str()), nullptr};
        pid_t pid = 0;
        const auto spawned = posix_spawn (&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (out[1]);
        if (spawned != 0)
        {
            ::close (out[0]);
            return {};
        }

        // Read the child's answer, ending it when it runs past the limit.
        std::string answer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (limitSeconds);
        bool timedOut = false;
        for (;;)
        {
            fd_set readable;
            FD_ZERO (&readable);
            FD_SET (out[0], &readable);
            timeval wait{0, 100000};
            if (::select (out[0] + 1, &readable, nullptr, nullptr, &wait) > 0)
            {
                char buffer[64];
                const auto n = ::read (out[0], buffer, sizeof (buffer));
                if (n <= 0)
                    break;
                answer.append (buffer, (size_t)n);
            }
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill (pid, SIGKILL);
                timedOut = true;
                break;
            }
        }
        ::close (out[0]);
        int status = 0;
        ::waitpid (pid, &status, 0);
        double cpuMicros = 0.0, wallMicros = 0.0;
        if (timedOut || !WIFEXITED (status) || WEXITSTATUS (status) != 0 ||
            std::sscanf (answer.c_str(), "%lf %lf", &cpuMicros, &wallMicros) != 2)
            return {};
        return {cpuMicros / 1000.0, wallMicros / 1000.0};
    }
}

// The fastest of the runs of each read, each run in a fresh process, the reads taking turns so
// that other work on the machine falls on all of them alike (it only ever adds to a read's time).
std::vector<Cost> timeReads (const char* self, const std::vector<int>& documents, int road, int limitSeconds)
{
    std::vector<Cost> fastest (documents.size());
    std::vector<bool> failed (documents.size(), false);
    for (int run = 0; run < runsPerRead; ++run)
    {
        for (size_t i = 0; i < documents.size(); ++i)
        {
            if (failed[i])
                continue;
            const auto cost = runOnce (self, documents[i], road, limitSeconds);
            if (cost.cpu < 0.0)
            {
                failed[i] = true;
                fastest[i] = {};
                continue;
            }
            auto& best = fastest[i];
            best.cpu = best.cpu < 0.0 ? cost.cpu : std::min (best.cpu, cost.cpu);
            best.wall = best.wall < 0.0 ? cost.wall : std::min (best.wall, cost.wall);
        }
    }
    return fastest;
}

std::string formatTime (double ms, int limitSeconds)
{
    char text[32];
    if (ms < 0.0)
        std::snprintf (text, sizeof (text), "> %d s", limitSeconds);
    else
        std::snprintf (text, sizeof (text), "%.1f", ms);
    return text;
}

} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && std::string (argv[1]) == "--child")
        return runChild (std::atoi (argv[2]), std::atoi (argv[3]));

    bool editor = false;
    int limitSeconds = 120;
    std::string only;
    int part = 1, parts = 1; // --part k/n: every n-th document from the k-th, to share the work
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--editor")
            editor = true;
        else if (argument == "--limit" && i + 1 < argc)
            limitSeconds = std::atoi (argv[++i]);
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--part" && i + 1 < argc)
            std::sscanf (argv[++i], "%d/%d", &part, &parts);
        else
        {
            std::fprintf (stderr, "usage: %s [--editor] [--limit seconds] [--only text] [--part k/n]\n",
                          argv[0]);
            return 2;
        }
    }

    if (editor && std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "--editor needs a display (run it under xvfb-run)\n");
        return 2;
    }

    ::setenv ("GLIBC_TUNABLES", mmapTunable, 1);
    char self[4096];
    const auto length = ::readlink ("/proc/self/exe", self, sizeof (self) - 1);
    if (length <= 0)
        return 1;
    self[length] = 0;

    const auto list = documents();
    std::printf ("Each read in a fresh process with GLIBC_TUNABLES=%s; the fastest of %d.\n", mmapTunable,
                 runsPerRead);
    if (editor)
        std::printf (
            "Milliseconds from the editor's construction to its return with the document as the settings "
            "file, and with an ordinary one timed beside it: the message thread's processor time, and the "
            "time that passed.\n\n%-72s %9s %9s %9s %9s\n",
            "settings file", "cpu", "ordinary", "wall", "ordinary");
    else
        std::printf (
            "Milliseconds of the reading thread's processor time: the document, and our largest state timed "
            "beside it.\n\n%-72s %9s %15s %15s %15s\n",
            "document", "bytes", roads[0], roads[1], roads[2]);

    // The most any document costs beyond what it is compared with, timed beside it: our largest
    // state for a document not ours (as a share of that state's cost), an ordinary settings file
    // for an editor's opening (in milliseconds). A failed read counts as the most of all.
    double worst = 0.0;
    Cost latest{0.0, 0.0};
    std::string worstWhat;

    for (size_t d = 0; d < list.size(); ++d)
    {
        const auto& document = list[d];
        if ((!only.empty() && document.what.find (only) == std::string::npos) ||
            (int)d % std::max (parts, 1) != part - 1)
            continue;

        const char* mark = document.kind == Kind::ours      ? "[ours]     "
                           : document.kind == Kind::refused ? "[refused]  "
                                                            : "[accepted] ";
        std::printf ("%s%-61.61s", mark, document.what.c_str());
        if (!editor)
            std::printf (" %9d", (int)document.make().getNumBytesAsUTF8());

        for (int road = editor ? 3 : 0; road < (editor ? 4 : numDocumentRoads); ++road)
        {
            const auto costs = timeReads (self, {editor ? -1 : 0, (int)d}, road, limitSeconds);
            const auto& beside = costs[0];
            const auto& cost = costs[1];
            const auto failed = cost.cpu < 0.0 || beside.cpu < 0.0;
            if (editor)
            {
                std::printf (" %9s %9s %9s %9s", formatTime (cost.cpu, limitSeconds).c_str(),
                             formatTime (beside.cpu, limitSeconds).c_str(),
                             formatTime (cost.wall, limitSeconds).c_str(),
                             formatTime (beside.wall, limitSeconds).c_str());
                const Cost later{failed ? 1.0e9 : cost.cpu - beside.cpu,
                                 failed ? 1.0e9 : cost.wall - beside.wall};
                if (later.cpu > latest.cpu || later.wall > latest.wall)
                {
                    latest = {std::max (latest.cpu, later.cpu), std::max (latest.wall, later.wall)};
                    worstWhat = document.what;
                }
            }
            else
            {
                std::printf (" %15s", (formatTime (cost.cpu, limitSeconds) + " / " +
                                       formatTime (beside.cpu, limitSeconds))
                                          .c_str());
                const auto share = failed ? 1.0e9 : cost.cpu / std::max (beside.cpu, 0.001);
                if (document.kind != Kind::ours && share > worst)
                {
                    worst = share;
                    worstWhat = document.what + " as " + roads[road];
                }
            }
            std::fflush (stdout);
        }
        std::printf ("\n");
    }

    std::printf ("\n");
    bool ok = true;
    if (editor)
    {
        ok = latest.cpu <= 1000.0 && latest.wall <= 1000.0;
        std::printf (
            "editor opening: at most %.1f ms of processor time and %.1f ms later than an ordinary opening "
            "(%s): %s\n",
            latest.cpu, latest.wall, worstWhat.c_str(),
            ok ? "within a second of an ordinary opening" : "MORE than a second later");
    }
    else
    {
        ok = worst <= 1.0 + noise;
        std::printf (
            "costliest document not ours, against our largest state read beside it: %.2f times its cost "
            "(%s): %s\n",
            worst, worstWhat.c_str(),
            ok ? "no more than our largest state, within 10 %" : "MORE than our largest state");
    }
    return ok ? 0 : 1;
}
