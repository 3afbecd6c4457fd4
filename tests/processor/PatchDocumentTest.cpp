#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"
#include "tests/FileSnapshot.h"
#include "tests/HostileDocuments.h"
#include "tests/TimeLimit.h"
#include "tests/editor/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Processor = TarquelVR5812AudioProcessor;

const juce::String productId{TARQUEL_PRODUCT_ID};

juce::File fixture (const char* name)
{
    return juce::File (TARQUEL_FIXTURE_DIR).getChildFile (name);
}

// Everything a document can change: the program table and the current program.
struct Snapshot
{
    int currentProgram = 0;
    std::vector<int> activeChannels;
    std::vector<juce::String> paths;
    std::vector<float> values;

    bool operator== (const Snapshot& other) const
    {
        return currentProgram == other.currentProgram && activeChannels == other.activeChannels &&
               paths == other.paths &&
               std::memcmp (values.data(), other.values.data(), values.size() * sizeof (float)) == 0;
    }
};

Snapshot snapshot (Processor& processor)
{
    Snapshot s;
    s.currentProgram = processor.getCurrentProgram();
    for (int i = 0; i < Processor::numPrograms; ++i)
    {
        const auto& program = processor.getProgram (i);
        s.activeChannels.push_back (program.getActiveChannel());
        for (int j = 0; j < ProgramRecord::numChannels; ++j)
        {
            s.paths.push_back (program.getPresetPath (j));
            for (int k = 0; k < ProgramRecord::numValues; ++k)
                s.values.push_back (program.getValue (j, k));
        }
    }
    return s;
}

// Program 3, channel B active, with values that exercise every value-text rule.
void setKnownProgram (Processor& processor)
{
    auto& program = processor.getProgram (3);
    const float b[] = {0.0f, 0.25f, 4.0f / 4.000001f, 0.7f, 0.000005f, 0.123456f, 1.0f, 2.0f / 3.000001f};
    for (int k = 0; k < 8; ++k)
        program.setValue (1, k, b[k]);
    program.setPresetPath (
        1, juce::String (juce::CharPointer_UTF8 ("Clean & \"Warm\"/<Lead> ^`\xc3\xa9\t.tvrp")));
    program.setActiveChannel (1);
    processor.setCurrentProgram (3);
}

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    return patchtext::parseDocument (text);
}

// The element tree as the framework's parser makes it, past the guard (which lets through only the
// names we write): for the readers' rules on trees whatever their names.
std::unique_ptr<juce::XmlElement> tree (const juce::String& text)
{
    return juce::parseXML (text);
}

// A preset file with the given "Properties" attributes and "Value" elements.
juce::String presetText (const juce::String& propertiesAttributes, const juce::String& values,
                         const juce::String& root = "vornelPatch",
                         const juce::String& properties = "Properties")
{
    return "<" + root + " version=\"1.0\"><DeviceName>Tarquel VR5812</DeviceName><" + properties + " " +
           propertiesAttributes + ">" + values + "</" + properties + "></" + root + ">";
}

juce::String productAttributes (const juce::String& presetVersion = "presetVersion=\"1.0\"")
{
    return "deviceProductID=\"" + productId + "\" deviceVersion=\"1.1.0\" " + presetVersion;
}

juce::String value (const juce::String& name, const juce::String& text,
                    const juce::String& attribute = "property")
{
    return "<Value " + attribute + "=\"" + name + "\" type=\"number\">" + text + "</Value>";
}

float stored (Processor& processor, int index)
{
    auto& program = processor.getCurrentProgramRecord();
    return program.getValue (program.getActiveChannel(), index);
}

juce::MemoryBlock hostBlock (const juce::String& text)
{
    juce::MemoryBlock block;
    block.append ("\x56\x43\x32\x21", 4);
    const auto length = (juce::uint32)text.getNumBytesAsUTF8(); // the terminating zero is not counted
    const char lengthBytes[] = {(char)(length & 0xff), (char)((length >> 8) & 0xff),
                                (char)((length >> 16) & 0xff), (char)(length >> 24)};
    block.append (lengthBytes, 4);
    block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    block.append ("", 1);
    return block;
}

// Pieces of the names users give presets and folders: runs of '=' (shared packs separate words
// with them), every character the writer escapes or leaves raw, markup look-alikes, and letters
// of two, three and four bytes in UTF-8.
const char* const namePieces[] = {"Lead ",
                                  "Crunch",
                                  "================",
                                  "=",
                                  "'",
                                  "\"",
                                  "<",
                                  ">",
                                  "&",
                                  "='",
                                  "= '",
                                  "='='='",
                                  "\t",
                                  " ",
                                  "&amp;",
                                  "&#9;",
                                  "<!--",
                                  "-->",
                                  "<?",
                                  "?>",
                                  "]]>",
                                  "\xc3\xa9",
                                  "\xc3\x9f",
                                  "\xe2\x82\xac",
                                  "\xe6\x97\xa5\xe6\x9c\xac",
                                  "\xf0\x9d\x84\x9e",
                                  "\xf0\x9f\x98\x80"};

// A name of exactly numBytes bytes made of those pieces, never cut inside a character.
std::string generatedName (std::mt19937& random, size_t numBytes)
{
    std::string name;
    while (name.size() < numBytes)
    {
        const std::string piece = namePieces[random() % std::size (namePieces)];
        if (name.size() + piece.size() <= numBytes)
            name += piece;
        else
            name += "='\" <&"[random() % 6];
    }
    return name;
}

// A preset path below the preset folder: up to 16 folders and a preset name, names of up to 255
// bytes (mostly the longest), cut down to fit in maxBytes.
juce::String generatedPath (std::mt19937& random, size_t maxBytes)
{
    const auto numNames = 1 + random() % 17;
    std::vector<size_t> lengths;
    size_t total = numNames - 1;
    for (size_t i = 0; i < numNames; ++i)
        total += lengths.emplace_back (random() % 4 == 0 ? 6 + random() % 250 : 255);

    for (auto& length : lengths)
    {
        const auto cut = std::min (total - std::min (total, maxBytes), length - 6);
        length -= cut;
        total -= cut;
    }

    std::string path;
    for (size_t i = 0; i < numNames; ++i)
    {
        const auto isPreset = i + 1 == numNames;
        path += (i > 0 ? "/" : "") + generatedName (random, lengths[i] - (isPreset ? 5 : 0));
        if (isPreset)
            path += ".tvrp";
    }
    return juce::String::fromUTF8 (path.data(), (int)path.size());
}

// 16 names of 255 bytes, each the piece repeated (and cut to fit, never inside a character, the
// rest '"'): 4,095 bytes, the longest path.
juce::String longestPath (const std::string& piece)
{
    std::string name;
    while (name.size() < 255)
        name += piece;
    name.resize (255);
    while (!juce::CharPointer_UTF8::isValidString (name.data(), (int)name.size()))
        name.pop_back();
    name.resize (255, '"');

    std::string path = name;
    for (int i = 1; i < 16; ++i)
        path += "/" + name;
    return juce::String::fromUTF8 (path.data(), (int)path.size());
}

// A value of the parameter that its "Value" text holds exactly.
float exactValue (const ParameterInfo& info, std::mt19937& random)
{
    if (info.numSteps == 0)
        return (float)(random() % 2);
    if (info.isDiscrete)
        return info.normalise ((float)(random() % (unsigned)(info.numSteps + 1)));
    return (float)((double)(random() % 100001) / 100000.0);
}

// Every channel of every program gets its path (24 of them, program by program) and values.
void fillPrograms (Processor& processor, const std::vector<juce::String>& paths, std::mt19937& random)
{
    for (int i = 0; i < Processor::numPrograms; ++i)
    {
        auto& program = processor.getProgram (i);
        program.setActiveChannel ((int)(random() % 2));
        for (int j = 0; j < ProgramRecord::numChannels; ++j)
        {
            program.setPresetPath (j, paths[(size_t)(i * ProgramRecord::numChannels + j)]);
            for (int k = 0; k < ProgramRecord::numValues; ++k)
                program.setValue (j, k, exactValue (*processor.getParameterInfo (k), random));
        }
    }
}
} // namespace

//==============================================================================
TEST (PatchDocument, DefaultFullStateHoldsTwelveProgramsOfTwoChannels)
{
    Processor processor;
    const auto patch = processor.createPatch (false);

    EXPECT_EQ (patch->getTagName(), "vornelPatch");
    EXPECT_EQ (patch->getAttributeValue (0), "1.0");
    ASSERT_EQ (patch->getNumChildElements(), 2);
    EXPECT_EQ (patch->getChildElement (0)->getTagName(), "DeviceName");
    EXPECT_EQ (patch->getChildElement (0)->getAllSubText(), "Tarquel VR5812");

    const auto* properties = patch->getChildElement (1);
    ASSERT_EQ (properties->getNumAttributes(), 4);
    const char* names[] = {"deviceProductID", "deviceVersion", "presetVersion", "activePreset"};
    const juce::String values[] = {productId, "1.1.0", "1.0", "0"};
    for (int a = 0; a < 4; ++a)
    {
        EXPECT_EQ (properties->getAttributeName (a), names[a]);
        EXPECT_EQ (properties->getAttributeValue (a), values[a]);
    }

    const char* texts[] = {"true", "0.50000", "0", "0.50000", "0.50000", "0.50000", "1.00000", "0"};
    ASSERT_EQ (properties->getNumChildElements(), 12);
    for (int i = 0; i < 12; ++i)
    {
        const auto* preset = properties->getChildElement (i);
        EXPECT_EQ (preset->getTagName(), "Preset");
        EXPECT_EQ (preset->getAttributeName (1), "activeChannel");
        EXPECT_EQ (preset->getAttributeValue (0), juce::String (i));
        EXPECT_EQ (preset->getAttributeValue (1), "0");
        ASSERT_EQ (preset->getNumChildElements(), 2);

        for (int j = 0; j < 2; ++j)
        {
            const auto* channel = preset->getChildElement (j);
            EXPECT_EQ (channel->getAttributeName (0), "channel");
            EXPECT_EQ (channel->getAttributeValue (0), juce::String (j));
            EXPECT_EQ (channel->getAttributeName (1), "presetPath");
            EXPECT_EQ (channel->getAttributeValue (1), "Init.tvrp");
            ASSERT_EQ (channel->getNumChildElements(), 8);

            for (int k = 0; k < 8; ++k)
            {
                const auto* v = channel->getChildElement (k);
                EXPECT_EQ (v->getAttributeValue (0), processor.getParameterInfoName (k));
                EXPECT_EQ (v->getAttributeValue (1), k == 0 ? "boolean" : "number");
                EXPECT_EQ (v->getAllSubText(), texts[k]);
            }
        }
    }
}

TEST (PatchDocument, ValueTextsFollowTheParameterKind)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {Processor::onBypassIndex, 1.0f, "true"},
        {Processor::onBypassIndex, 0.0f, "false"},
        {Processor::inputVolIndex, 0.5f, "0.50000"},
        {Processor::dryWetIndex, 1.0f, "1.00000"},
        {Processor::distortionTypeIndex, 4.0f / 4.000001f, "4"},
        {Processor::distortionTypeIndex, 0.7499998f, "3"},
        {Processor::oversamplingIndex, 3.0f / 3.000001f, "3"},
        {Processor::oversamplingIndex, 0.5f, "2"}, // 1.5 rounds to the even neighbour
        {Processor::toneIndex, 2.5f, "2.50000"},
        {Processor::toneIndex, 0.000005f, "0.00000"}, // the float lies just below the half
        {Processor::levelIndex, 0.7f, "0.70000"},
    };

    Processor processor;
    for (const auto& c : cases)
    {
        processor.getProgram (0).setValue (0, c.index, c.value);
        const auto patch = processor.createPatch (true);
        EXPECT_EQ (patch->getChildElement (1)->getChildElement (c.index)->getAllSubText(), c.text)
            << "parameter " << c.index << " value " << c.value;
    }

    // Written the same under a host locale with a decimal comma.
    const auto* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale (LC_NUMERIC, "de_DE.UTF-8") != nullptr)
    {
        EXPECT_EQ (patchtext::formatValue (0.5f, 1, false), "0.50000");
        std::setlocale (LC_NUMERIC, saved.c_str());
    }
}

TEST (PatchDocument, GoldenPresetFileIsReproducedByteForByte)
{
    if (productId != "com.vornel.TarquelVR5812")
        GTEST_SKIP() << "golden files hold the default product identifier";

    Processor processor;
    setKnownProgram (processor);
    const auto text = processor.createPatch (true)->toString();

    if (juce::SystemStats::getEnvironmentVariable ("TARQUEL_REGENERATE_GOLDEN", {}).isNotEmpty())
        fixture ("PresetFile.tvrp").replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());

    juce::MemoryBlock golden;
    ASSERT_TRUE (fixture ("PresetFile.tvrp").loadFileAsData (golden));
    EXPECT_EQ (text.toStdString(), golden.toString().toStdString());

    // Loading the golden file into a fresh processor gives the same channel back.
    Processor other;
    EXPECT_EQ (other.loadPatch (patchtext::parseDocumentFile (fixture ("PresetFile.tvrp")).get(), true),
               patchLoaded);
    EXPECT_EQ (other.createPatch (true)->toString(), text);
    EXPECT_FALSE (other.differsFromPatch (processor.createPatch (true).get()));
}

TEST (PatchDocument, GoldenHostBlockIsReproducedByteForByte)
{
    if (productId != "com.vornel.TarquelVR5812")
        GTEST_SKIP() << "golden files hold the default product identifier";

    Processor processor;
    setKnownProgram (processor);
    juce::MemoryBlock block;
    processor.getCurrentProgramStateInformation (block);

    const auto golden = fixture ("CurrentProgramState.xml").loadFileAsString();
    ASSERT_TRUE (golden.isNotEmpty());
    const auto expected = hostBlock (golden);
    ASSERT_EQ (block.getSize(), expected.getSize());
    EXPECT_EQ (std::memcmp (block.getData(), expected.getData(), block.getSize()), 0)
        << std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

TEST (PatchDocument, HostStateRoundTripsBetweenInstances)
{
    Processor source;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < 12; ++i)
    {
        auto& program = source.getProgram (i);
        program.setActiveChannel (i % 2);
        for (int j = 0; j < 2; ++j)
        {
            program.setPresetPath (j, "Folder/P" + juce::String (i * 2 + j) + ".tvrp");
            program.setValue (j, 0, (i + j) % 2 == 0 ? 1.0f : 0.0f);
            program.setValue (j, 2, (float)((i + j) % 5) / 4.000001f);
            program.setValue (j, 7, (float)((i + j) % 4) / 3.000001f);
            for (int k : {1, 3, 4, 5, 6})
                program.setValue (j, k, std::round (unit (random) * 100000.0f) / 100000.0f);
        }
    }
    source.setCurrentProgram (7);

    juce::MemoryBlock full, current;
    source.getStateInformation (full);
    source.getCurrentProgramStateInformation (current);

    Processor fullCopy;
    fullCopy.setStateInformation (full.getData(), (int)full.getSize());
    EXPECT_EQ (fullCopy.getCurrentProgram(), 7);
    EXPECT_EQ (fullCopy.createPatch (false)->toString(), source.createPatch (false)->toString());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (fullCopy.getParameters()[k]->getValue(), source.getParameters()[k]->getValue()) << k;

    Processor programCopy;
    programCopy.setStateInformation (full.getData(), (int)full.getSize()); // same current program
    programCopy.getProgram (7).setActiveChannel (0);
    programCopy.getProgram (7).setValue (1, 4, 0.0f);
    programCopy.setCurrentProgramStateInformation (current.getData(), (int)current.getSize());
    EXPECT_EQ (programCopy.createCurrentProgramPatch()->toString(),
               source.createCurrentProgramPatch()->toString());
    EXPECT_TRUE (snapshot (programCopy) == snapshot (fullCopy));
}

// Preset paths are the user's names: whatever a file or folder may be called, in every channel of
// every program, comes back exactly, with every value, from host state into a new instance, from
// each program's state, and from each channel saved as a preset file under its path.
TEST (PatchDocument, EveryPresetPathAndValueRoundTrips)
{
    const auto folder = createTemporaryFolder ("PatchDocumentTest");
    ASSERT_TRUE (folder.isDirectory());
    const auto root = folder.getChildFile ("Presets");
    // As long as a path below root can be, leaving room for the temporary file a save writes
    // beside the preset.
    const auto maxBytes = (size_t)(4095 - root.getFullPathName().getNumBytesAsUTF8() - 1 - 32);

    std::mt19937 random (5812);
    std::vector<std::vector<juce::String>> banks;
    for (int b = 0; b < 6; ++b)
    {
        auto& paths = banks.emplace_back();
        for (int c = 0; c < Processor::numPrograms * ProgramRecord::numChannels; ++c)
            paths.push_back (generatedPath (random, maxBytes));
    }

    // The longest paths in every channel: nothing but "='" pairs, markup in a value quoted either
    // way; nothing but '"' or DEL, the characters whose references are
    // longest (a reference for every byte, six times as long); nothing but U+10FFFF, the highest
    // character (a reference for every four bytes, ten bytes long).
    for (const auto* piece : {"='", "\"", "\x7f", "\xf4\x8f\xbf\xbf"})
        banks.emplace_back ((size_t)(Processor::numPrograms * ProgramRecord::numChannels),
                            longestPath (piece));

    for (size_t b = 0; b < banks.size(); ++b)
    {
        SCOPED_TRACE ("bank " + std::to_string (b));
        Processor source;
        fillPrograms (source, banks[b], random);
        source.setCurrentProgram ((int)(random() % Processor::numPrograms));
        const auto expected = snapshot (source);

        juce::MemoryBlock state;
        source.getStateInformation (state);
        Processor restored;
        restored.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_TRUE (snapshot (restored) == expected);

        Processor programs;
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            juce::MemoryBlock program;
            source.setCurrentProgram (i);
            source.getCurrentProgramStateInformation (program);
            programs.setCurrentProgram (i);
            programs.setCurrentProgramStateInformation (program.getData(), (int)program.getSize());
        }
        source.setCurrentProgram (expected.currentProgram);
        programs.setCurrentProgram (expected.currentProgram);
        EXPECT_TRUE (snapshot (programs) == expected);

        // A preset file holds one channel's values; its path is where it lies. Two banks of
        // them are enough (each save waits for the disk), and the longest paths do not fit
        // below a folder.
        if (b >= 2)
            continue;

        Processor presets;
        for (int i = 0; i < Processor::numPrograms; ++i)
        {
            source.setCurrentProgram (i);
            presets.setCurrentProgram (i);
            for (int j = 0; j < ProgramRecord::numChannels; ++j)
            {
                const auto path = source.getProgram (i).getPresetPath (j);
                const auto file = root.getChildFile (path);
                source.getProgram (i).setActiveChannel (j);
                ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk()) << path;
                ASSERT_TRUE (patchtext::writePresetFile (*source.createPatch (true), file,
                                                         safefile::Existing::replace));

                presets.getProgram (i).setActiveChannel (j);
                EXPECT_EQ (presets.loadPatch (patchtext::parseDocumentFile (file).get(), true), patchLoaded);
                presets.setCurrentPresetName (file.getRelativePathFrom (root));
            }
            source.getProgram (i).setActiveChannel (expected.activeChannels[(size_t)i]);
            presets.getProgram (i).setActiveChannel (expected.activeChannels[(size_t)i]);
        }
        source.setCurrentProgram (expected.currentProgram);
        presets.setCurrentProgram (expected.currentProgram);
        EXPECT_TRUE (snapshot (presets) == expected);
        EXPECT_TRUE (snapshot (source) == expected);
        ASSERT_TRUE (root.deleteRecursively());
    }

    folder.deleteRecursively (false);
}

// A project saved with presets named as shared packs name them ("Lead ====") reopens as it was
// saved: the host hands the saved block to a new instance.
TEST (PatchDocument, ProjectWithSeparatorsInPresetNamesReopens)
{
    std::mt19937 random (40);
    juce::MemoryBlock saved;
    Snapshot expected;
    {
        std::vector<juce::String> paths;
        for (int c = 0; c < Processor::numPrograms * ProgramRecord::numChannels; ++c)
            paths.push_back (juce::String (juce::CharPointer_UTF8 ("Pack \"Gr\xc3\xbc\xc3\x9f"
                                                                   "e\" <Amp> & ")) +
                             juce::String::repeatedString ("=", 40) +
                             juce::String (juce::CharPointer_UTF8 (" \xe6\x97\xa5\xe6\x9c\xac/Lead ")) +
                             juce::String (c) + ".tvrp");

        Processor session;
        fillPrograms (session, paths, random);
        session.setCurrentProgram (9);
        session.getStateInformation (saved);
        expected = snapshot (session);
    }

    Processor reopened;
    reopened.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_TRUE (snapshot (reopened) == expected);
}

// Host blocks keep the framework's framing: ours is the framework's block with every "'" written
// as a reference, a block the framework wrote loads here, and the framework's reader reads ours.
TEST (PatchDocument, HostBlocksKeepTheFrameworksFraming)
{
    Processor processor;
    setKnownProgram (processor);
    processor.getProgram (5).setPresetPath (0, "Rock 'n' Roll ='= '/'Lead'.tvrp");
    const auto document = processor.createPatch (false);

    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (*document, framework);
    const auto frameworkText = juce::String::fromUTF8 (static_cast<const char*> (framework.getData()) + 8,
                                                       (int)framework.getSize() - 9);
    ASSERT_TRUE (frameworkText.contains ("'"));

    juce::MemoryBlock ours ("a longer block the host passes in again", 40);
    ours.append (framework.getData(), framework.getSize());
    processor.getStateInformation (ours);
    EXPECT_TRUE (ours == hostBlock (frameworkText.replace ("'", "&apos;")));

    Processor fromFramework, fromOurs;
    fromFramework.setStateInformation (framework.getData(), (int)framework.getSize());
    fromOurs.setStateInformation (ours.getData(), (int)ours.getSize());
    EXPECT_EQ (fromFramework.getProgram (5).getPresetPath (0), processor.getProgram (5).getPresetPath (0));
    EXPECT_TRUE (snapshot (fromFramework) == snapshot (fromOurs));

    const auto readByFramework = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int)ours.getSize());
    ASSERT_NE (readByFramework, nullptr);
    EXPECT_TRUE (readByFramework->isEquivalentTo (document.get(), false));
}

//==============================================================================
TEST (PatchDocument, PresetLoadResults)
{
    struct Case
    {
        const char* what;
        juce::String text;
        PatchLoadResult result;
        bool changes;
    };
    const auto tone = value ("tone", "0.25");
    const Case cases[] = {
        {"current version", presetText (productAttributes(), tone), patchLoaded, true},
        {"newer version", presetText (productAttributes ("presetVersion=\"1.1\""), tone),
         patchFromNewerVersion, true},
        {"no version", presetText ("deviceProductID=\"" + productId + "\" deviceVersion=\"1.1.0\"", tone),
         patchLoaded, true},
        {"version under another name", presetText (productAttributes ("x=\"2\""), tone),
         patchFromNewerVersion, true},
        {"letter case of tags", presetText (productAttributes(), tone, "VORNELpatch", "properties"),
         patchLoaded, true},
        {"other product", presetText ("deviceProductID=\"com.other.Thing\"", tone), patchWrongDevice, false},
        {"product in a later attribute",
         presetText ("deviceVersion=\"1.1.0\" deviceProductID=\"" + productId + "\"", tone), patchWrongDevice,
         false},
        {"product id in other case", presetText ("deviceProductID=\"" + productId.toUpperCase() + "\"", tone),
         patchWrongDevice, false},
        {"foreign root", presetText (productAttributes(), tone, "otherPatch"), patchNotRecognised, false},
        {"type before property",
         presetText (productAttributes(), "<Value type=\"number\" property=\"tone\">0.25</Value>"),
         patchLoaded, true},
        {"a Value without type", presetText (productAttributes(), "<Value property=\"tone\">0.25</Value>"),
         patchNotRecognised, false},
        {"a Value without property",
         presetText (productAttributes(), tone + "<Value type=\"number\">0.25</Value>"), patchNotRecognised,
         false},
        {"no Properties", "<vornelPatch><DeviceName>Tarquel VR5812</DeviceName></vornelPatch>",
         patchNotRecognised, false},
    };

    for (const auto& c : cases)
    {
        Processor processor;
        processor.prepareToPlay (44100.0, 64);
        const auto document = tree (c.text);
        ASSERT_NE (document, nullptr) << c.what;
        EXPECT_EQ (processor.loadPatch (document.get(), true), c.result) << c.what;
        EXPECT_EQ (stored (processor, Processor::toneIndex), c.changes ? 0.25f : 0.5f) << c.what;
        EXPECT_FLOAT_EQ (processor.getParameters()[Processor::toneIndex]->getValue(),
                         c.changes ? 0.25f : 0.5f);
    }

    Processor processor;
    EXPECT_EQ (processor.loadPatch (nullptr, true), patchNotRecognised);
    EXPECT_EQ (processor.loadPatch (nullptr, false), patchNotRecognised);
}

// A "Value" names its parameter in "property", wherever that stands; one without "property" or
// "type" is no value of ours, and the preset holding it is refused whole.
TEST (PatchDocument, ValueElementsMatchByTheirPropertyExactly)
{
    struct Case
    {
        juce::String element;
        int index;
        float expected;
        bool loads;
    };
    const Case cases[] = {
        {value ("tone", "0.25"), Processor::toneIndex, 0.25f, true},
        {value ("Tone", "0.25"), Processor::toneIndex, 0.5f, true},
        {"<Value type=\"number\" property=\"tone\">0.25</Value>", Processor::toneIndex, 0.25f, true},
        {"<Value x=\"onBypass\" type=\"boolean\" property=\"tone\">0.25</Value>", Processor::toneIndex, 0.25f,
         true},
        {"<Other property=\"tone\" type=\"number\">0.25</Other>", Processor::toneIndex, 0.25f,
         true}, // tag not examined
        {value ("tone", "0.25", "name"), Processor::toneIndex, 0.5f, false},
        {"<Value property=\"tone\">0.25</Value>", Processor::toneIndex, 0.5f, false},
        {"<Value>0.25</Value>", Processor::toneIndex, 0.5f, false},
        {value ("tone", "0.<b/>25"), Processor::toneIndex, 0.25f, true}, // all text inside the element
        {value ("tone", "abc"), Processor::toneIndex, 0.0f, true},
        {value ("tone", " 2.5"), Processor::toneIndex, 2.5f, true},
        {value ("onBypass", " \t true \r\n"), Processor::onBypassIndex, 1.0f, true},
        {value ("onBypass", "True"), Processor::onBypassIndex, 0.0f, true},
        {value ("distortionType", "3"), Processor::distortionTypeIndex, 3.0f / 4.000001f, true},
        {value ("oversampling", "3"), Processor::oversamplingIndex, 3.0f / 3.000001f, true},
    };

    for (const auto& c : cases)
    {
        Processor processor;
        processor.getProgram (0).setValue (0, Processor::onBypassIndex, 0.5f); // neither on nor off text
        const auto document = tree (presetText (productAttributes(), c.element));
        ASSERT_NE (document, nullptr) << c.element;
        EXPECT_EQ (processor.loadPatch (document.get(), true), c.loads ? patchLoaded : patchNotRecognised)
            << c.element;
        EXPECT_EQ (stored (processor, c.index), c.expected) << c.element;
    }

    // The same in the host's state: a channel holding an element that is no value of ours is
    // refused with the whole state, in both slots.
    Processor processor;
    const auto before = snapshot (processor);
    const auto channel = [] (const juce::String& values)
    { return "<Channel channel=\"0\" presetPath=\"A.tvrp\">" + values + "</Channel>"; };
    const auto bad = value ("level", "0.1") + "<Value property=\"tone\">0.2</Value>";
    processor.loadPatch (tree ("<vornelPatch><Properties " + productAttributes() +
                               " activePreset=\"0\"><Preset preset=\"0\" activeChannel=\"0\">" +
                               channel (bad) + "</Preset></Properties></vornelPatch>")
                             .get(),
                         false);
    EXPECT_TRUE (snapshot (processor) == before);
    EXPECT_FALSE (processor.loadCurrentProgramPatch (tree ("<vornelPatch><Properties " + productAttributes() +
                                                           " activeChannel=\"0\">" + channel (bad) +
                                                           "</Properties></vornelPatch>")
                                                         .get()));
    EXPECT_TRUE (snapshot (processor) == before);

    // Type before property in the host's state reads as written.
    processor.loadPatch (tree ("<vornelPatch><Properties " + productAttributes() +
                               " activePreset=\"0\"><Preset preset=\"0\" activeChannel=\"0\">" +
                               channel ("<Value type=\"number\" property=\"level\">0.1</Value>") +
                               "</Preset></Properties></vornelPatch>")
                             .get(),
                         false);
    EXPECT_EQ (processor.getProgram (0).getValue (0, Processor::levelIndex), 0.1f);
}

TEST (PatchDocument, DiscreteValueReadBackComparesEqual)
{
    Processor processor;
    const auto three = parse (presetText (productAttributes(), value ("distortionType", "3")));
    ASSERT_EQ (processor.loadPatch (three.get(), true), patchLoaded);

    EXPECT_EQ (stored (processor, Processor::distortionTypeIndex), 0.7499998f);
    EXPECT_EQ (processor.createPatch (true)->getChildElement (1)->getChildElement (2)->getAllSubText(), "3");
    EXPECT_FALSE (processor.differsFromPatch (three.get()));
    EXPECT_FALSE (processor.differsFromPatch (processor.createPatch (true).get()));
}

TEST (PatchDocument, PresetComparison)
{
    Processor processor; // tone 0.5, onBypass on
    struct Case
    {
        juce::String values;
        bool differs;
    };
    const Case cases[] = {
        {value ("tone", "0.50000"), false},
        {value ("tone", "0.50001"), true},
        {value ("tone", "0.500009"), false},
        {value ("Tone", "0.9"), false},
        {value ("onBypass", " true "), false},
        {value ("onBypass", "True"), true},
        {value ("distortionType", "1"), true},
        {value ("tone", "nan"), true}, // would load as 0
        {value ("level", "0.5") + value ("dryWet", "0.2"), true},
        {"", false},
    };
    for (const auto& c : cases)
    {
        const auto document = tree (presetText (productAttributes(), c.values));
        EXPECT_EQ (processor.differsFromPatch (document.get()), c.differs) << c.values;
    }

    EXPECT_FALSE (processor.differsFromPatch (nullptr));
    EXPECT_FALSE (processor.differsFromPatch (
        tree (presetText (productAttributes(), value ("tone", "0.9"), "x")).get()));
    // Any product: the comparison makes no product check.
    EXPECT_TRUE (processor.differsFromPatch (tree (presetText ("a=\"b\"", value ("tone", "0.9"))).get()));
}

TEST (PatchDocument, NonFiniteValueTextsStoreZero)
{
    for (const auto* text : {"nan", "-NaN", "inf", "-inf", "Infinity", "1e39", "1e400", "-3.5e38"})
    {
        Processor processor;
        const auto preset =
            tree (presetText (productAttributes(), value ("tone", text) + value ("distortionType", text)));
        processor.loadPatch (preset.get(), true);
        EXPECT_EQ (stored (processor, Processor::toneIndex), 0.0f) << text;
        EXPECT_EQ (stored (processor, Processor::distortionTypeIndex), 0.0f) << text;

        const auto state = tree ("<vornelPatch><Properties a=\"\" b=\"\" c=\"\" d=\"0\"><Preset><Channel>" +
                                 value ("level", text) + "</Channel></Preset></Properties></vornelPatch>");
        processor.loadPatch (state.get(), false);
        EXPECT_EQ (processor.getProgram (0).getValue (0, Processor::levelIndex), 0.0f) << text;
        EXPECT_TRUE (std::isfinite (processor.getParameters()[Processor::levelIndex]->getValue()));
    }
}

//==============================================================================
TEST (PatchDocument, FullStateRestoreEdgeCases)
{
    // Five programs, program 2 channel B chosen, out-of-range activeChannel values clamped,
    // tone 2.5 kept unclamped, a path with a Windows separator kept as written.
    juce::String presets;
    for (int i = 0; i < 5; ++i)
    {
        const juce::String activeChannel = i == 2 ? "1" : i == 3 ? "7" : i == 4 ? " -3" : "0";
        presets << "<Preset preset=\"" << i << "\" activeChannel=\"" << activeChannel << "\">"
                << "<Channel channel=\"0\" presetPath=\"A" << i << ".tvrp\">" << value ("level", "0.1")
                << "</Channel><Channel channel=\"1\" presetPath=\"Clean\\B" << i << ".tvrp\">"
                << value ("tone", "2.5") << value ("onBypass", "false") << "</Channel>"
                << "<Channel channel=\"2\" presetPath=\"C.tvrp\">" << value ("level", "0.9")
                << "</Channel></Preset>";
    }
    // Through the guard: the root and "Properties" tags are read whatever their letter case.
    const auto document = parse ("<vornelpatch><PROPERTIES deviceProductID=\"x\" deviceVersion=\"1.1.0\" "
                                 "presetVersion=\"1.0\" activePreset=\"2\">" +
                                 presets + "</PROPERTIES></vornelpatch>");

    Processor processor;
    processor.prepareToPlay (48000.0, 128);
    processor.getProgram (9).setPresetPath (0, "Kept.tvrp");
    processor.getProgram (9).setValue (0, 4, 0.125f);
    processor.programChanged_ = false;

    ASSERT_EQ (processor.loadPatch (document.get(), false), stateRestored);

    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_EQ (processor.getProgram (2).getActiveChannel(), 1);
    EXPECT_EQ (processor.getProgram (3).getActiveChannel(), 1);
    EXPECT_EQ (processor.getProgram (4).getActiveChannel(), 0);
    EXPECT_EQ (processor.getProgram (1).getPresetPath (1), "Clean\\B1.tvrp");
    EXPECT_EQ (processor.getProgram (1).getValue (0, Processor::levelIndex), 0.1f);
    EXPECT_EQ (processor.getProgram (1).getValue (1, Processor::toneIndex), 2.5f);
    EXPECT_EQ (processor.getProgram (1).getValue (0, Processor::toneIndex), 0.5f); // not named: kept
    EXPECT_EQ (processor.getProgram (9).getPresetPath (0), "Kept.tvrp");
    EXPECT_EQ (processor.getProgram (9).getValue (0, 4), 0.125f);
    EXPECT_TRUE (processor.programChanged_);

    // The chosen channel reaches the parameters: tone clamps there, the program keeps 2.5.
    EXPECT_EQ (processor.getParameters()[Processor::toneIndex]->getValue(), 1.0f);
    EXPECT_EQ (processor.getParameters()[Processor::onBypassIndex]->getValue(), 0.0f);
    EXPECT_EQ (stored (processor, Processor::toneIndex), 2.5f);
    const auto written = processor.createPatch (false);
    EXPECT_EQ (written->getChildElement (1)
                   ->getChildElement (2)
                   ->getChildElement (1)
                   ->getChildElement (4)
                   ->getAllSubText(),
               "2.50000");
    EXPECT_TRUE (processor.areModelsInSync());
    EXPECT_FALSE (processor.isSuspended());

    // An activePreset that names no program makes program 0 current with channel A.
    processor.getProgram (0).setActiveChannel (1);
    const auto unknown =
        tree ("<vornelPatch><Properties a=\"\" b=\"\" c=\"\" d=\"11\"><Preset x=\"0\" y=\"1\"><Channel/>"
              "<Channel/></Preset></Properties></vornelPatch>");
    processor.loadPatch (unknown.get(), false);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgram (0).getActiveChannel(), 0);
    EXPECT_EQ (processor.getProgram (0).getPresetPath (1), ""); // a missing attribute reads as empty

    // A foreign root restores nothing but still answers 5.
    const auto before = snapshot (processor);
    EXPECT_EQ (processor.loadPatch (tree ("<otherPatch><Properties/></otherPatch>").get(), false),
               stateRestored);
    EXPECT_TRUE (snapshot (processor) == before);
}

TEST (PatchDocument, FullStateIgnoresProgramsAndChannelsBeyondTheTable)
{
    juce::String presets;
    for (int i = 0; i < 14; ++i)
        presets << "<Preset preset=\"" << i << "\" activeChannel=\"0\"><Channel channel=\"0\" presetPath=\"P"
                << i << "\">" << value ("level", "0.25") << "</Channel></Preset>";

    Processor processor;
    processor.loadPatch (tree ("<vornelPatch><Properties a=\"\" b=\"\" c=\"\" d=\"13\">" + presets +
                               "</Properties></vornelPatch>")
                             .get(),
                         false);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgram (11).getPresetPath (0), "P11");
}

TEST (PatchDocument, CurrentProgramRestore)
{
    Processor processor;
    processor.setCurrentProgram (5);
    const auto before = snapshot (processor);
    EXPECT_FALSE (processor.loadCurrentProgramPatch (nullptr));
    EXPECT_FALSE (processor.loadCurrentProgramPatch (tree ("<otherPatch/>").get()));
    EXPECT_TRUE (snapshot (processor) == before);

    // The channel counter runs across both "Properties"; a third channel is dropped;
    // no product check; an out-of-range activeChannel is clamped.
    const auto document =
        tree ("<vornelPatch><Properties a=\"other\" b=\"\" c=\"\" d=\"0\"><Channel c=\"0\" p=\"A.tvrp\">" +
              value ("tone", "0.1") +
              "</Channel></Properties><Properties a=\"\" b=\"\" c=\"\" d=\"+5\">"
              "<Channel c=\"1\" p=\"B.tvrp\">" +
              value ("tone", "0.2") + "</Channel><Channel c=\"2\" p=\"C.tvrp\">" + value ("tone", "0.3") +
              "</Channel></Properties></vornelPatch>");
    EXPECT_TRUE (processor.loadCurrentProgramPatch (document.get()));

    const auto& program = processor.getProgram (5);
    EXPECT_EQ (program.getActiveChannel(), 1);
    EXPECT_EQ (program.getPresetPath (0), "A.tvrp");
    EXPECT_EQ (program.getPresetPath (1), "B.tvrp");
    EXPECT_EQ (program.getValue (0, Processor::toneIndex), 0.1f);
    EXPECT_EQ (program.getValue (1, Processor::toneIndex), 0.2f);
    EXPECT_FLOAT_EQ (processor.getParameters()[Processor::toneIndex]->getValue(), 0.2f);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.getProgram (4).getPresetPath (0), "Init.tvrp");
}

TEST (PatchDocument, IntegerAttributes)
{
    struct Case
    {
        const char* text;
        int value;
    };
    const Case cases[] = {{"1", 1},
                          {"  +1x", 1},
                          {"-1", -1},
                          {"", 0},
                          {"x1", 0},
                          {"1.9", 1},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ (patchtext::readInteger (c.text), c.value) << c.text;
}

//==============================================================================
TEST (PatchDocument, LoadsRunSuspendedWithModelUpdatesHeldBack)
{
    // The parameter's other listeners hear of a load once it is done, outside its lock: by then
    // processing has resumed, the models are resynchronised and the parameter holds the value
    // heard. A listener never sees a load half applied.
    struct Probe : juce::AudioProcessorParameter::Listener
    {
        explicit Probe (Processor& p)
            : processor (p)
        {
        }
        void parameterValueChanged (int index, float value) override
        {
            ++changes;
            allAfterTheLoad = allAfterTheLoad && !processor.isSuspended() && processor.areModelsInSync() &&
                              processor.getParameterObject (index)->getValue() == value;
        }
        void parameterGestureChanged (int, bool) override {}
        Processor& processor;
        int changes = 0;
        bool allAfterTheLoad = true;
    };

    Processor processor;
    processor.prepareToPlay (44100.0, 64);
    Probe probe (processor);
    processor.getParameters()[Processor::toneIndex]->addListener (&probe);

    processor.loadPatch (parse (presetText (productAttributes(), value ("tone", "0.3"))).get(), true);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), (int)block.getSize());
    processor.getCurrentProgramStateInformation (block);
    processor.setCurrentProgramStateInformation (block.getData(), (int)block.getSize());

    EXPECT_EQ (probe.changes, 3);
    EXPECT_TRUE (probe.allAfterTheLoad);
    EXPECT_FALSE (processor.isSuspended());
    EXPECT_TRUE (processor.areModelsInSync());
    processor.getParameters()[Processor::toneIndex]->removeListener (&probe);
}

TEST (PatchDocument, UnusableHostBlocksChangeNothing)
{
    Processor reference;
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, (int)valid.getSize() - 9);

    juce::MemoryOutputStream deep;
    for (int i = 0; i < 200000; ++i)
        deep << "<a>";

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();
    blocks.emplace_back ("garbage that is no state", 24);
    blocks.emplace_back (valid.getData(), valid.getSize() / 2); // cut short: unmatched tags
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'x';
    blocks.push_back (wrongMagic);
    auto negativeLength = valid;
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0xff;
    blocks.push_back (negativeLength);
    blocks.push_back (hostBlock (deep.toString()));
    blocks.push_back (hostBlock ("<?xml version=\"1.0\"?> <vornelPatch>" + deep.toString()));
    auto cutSequence = hostBlock (text); // ends inside a UTF-8 sequence
    static_cast<unsigned char*> (cutSequence.getData())[cutSequence.getSize() - 2] = 0xc3;
    blocks.push_back (cutSequence);

    // Inputs that hang the framework's parser or make it read past the text.
    blocks.push_back (hostBlock ("<vornelPatch><Properties><?pi?>text</Properties></vornelPatch>"));
    blocks.push_back (hostBlock ("<vornelPatch><Properties a=\"&#x"));
    blocks.push_back (hostBlock ("<vornelPatch>&#X1f"));
    // Our own state, valid but for its size: refused before it is parsed.
    blocks.push_back (hostBlock (text.paddedRight (' ', (int)patchtext::maxDocumentBytes + 1)));

    Processor processor;
    processor.getProgram (4).setValue (1, 3, 0.75f);
    processor.setCurrentProgram (4);
    const auto before = snapshot (processor);

    for (const auto& block : blocks)
    {
        processor.setStateInformation (block.getData(), (int)block.getSize());
        processor.setCurrentProgramStateInformation (block.getData(), (int)block.getSize());
        EXPECT_TRUE (snapshot (processor) == before) << block.getSize();
    }
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (snapshot (processor) == before);
    EXPECT_EQ (patchtext::parseDocument (deep.toString()), nullptr);
    EXPECT_NE (patchtext::parseDocument (text), nullptr);
}

//==============================================================================
namespace
{
long peakMemoryKiB()
{
    struct rusage usage;
    ::getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

// The attribute bound counts the attributes the parser takes, whatever stands before the value: a
// document at the bound parses with exactly that many attributes, and one more is refused. An '='
// that opens no value (in a value, in text, in a comment) counts for nothing, however many there are.
TEST (PatchDocument, AttributeBoundCountsWhatTheParserTakesAsAttributes)
{
    struct Form
    {
        const char* what;
        const char* beforeValue;
        char quote;
    };
    const Form forms[] = {
        {"nothing", "", '"'},
        {"nothing, single quotes", "", '\''},
        {"blanks", " \t\r\n ", '"'},
        {"a comment holding '='", "<!-- a = b -->", '\''},
        {"comments between blanks", "\n<!---->\t<!-- x -->  ", '"'},
    };
    // count attributes on the root and its child, the parser keeping every one of a repeated name.
    const auto attributes = [] (int count, const Form& form)
    {
        juce::String text = "<vornelPatch><Properties";
        for (int i = 0; i < count; ++i)
            text << (i == count / 2 ? "/><Preset" : "") << " type=" << form.beforeValue << form.quote << i
                 << form.quote;
        return text + "/></vornelPatch>";
    };
    for (const auto& form : forms)
    {
        SCOPED_TRACE (form.what);
        const auto atBound = parse (attributes (patchtext::maxAttributes, form));
        ASSERT_NE (atBound, nullptr);
        EXPECT_EQ (atBound->getChildElement (0)->getNumAttributes() +
                       atBound->getChildElement (1)->getNumAttributes(),
                   patchtext::maxAttributes);
        EXPECT_EQ (parse (attributes (patchtext::maxAttributes + 1, form)), nullptr);
    }

    const auto many = [] (const char* piece)
    { return juce::String::repeatedString (piece, 2 * patchtext::maxAttributes); };
    // Values of the piece (bytes long once read) as long as a value may be, enough of them to
    // hold the piece at least 2 * maxAttributes times.
    const auto values = [] (const char* piece, int bytes, char quote = '"')
    {
        const auto perValue = patchtext::maxValueBytes / bytes;
        juce::String text;
        for (int i = 0; i < (2 * patchtext::maxAttributes + perValue - 1) / perValue; ++i)
            text << " type=" << quote << juce::String::repeatedString (piece, perValue) << quote;
        return text;
    };
    const juce::String uncounted[] = {
        "<vornelPatch" + values ("=", 1) + "/>",
        "<vornelPatch" + values ("= x ", 4) + "><Value" + values ("=&apos;= &quot;=\t&lt;", 8) +
            "/></vornelPatch>",
        "<vornelPatch" + values ("= =&apos;", 4, '\'') + "/>",
        "<vornelPatch>" + many ("= ") + "<Value>" + many ("=>") + "</Value></vornelPatch>",
        "<vornelPatch><!-- " + many ("=") + " --></vornelPatch>",
    };
    for (const auto& text : uncounted)
        EXPECT_NE (parse (text), nullptr) << text.substring (0, 40);
}

// Character references count only when they name a Unicode scalar value other than 0: the parser
// puts any number it reads into the text as it is, where 0 ends the text early and the others are
// not UTF-8. The accepted ones read as their characters, in a value and in text.
TEST (PatchDocument, CharacterReferencesNameUnicodeScalarValuesOtherThanZero)
{
    std::vector<juce::String> refused = {
        "&#0;",
        "&#x0;",
        "&#00;",
        "&#x00000000;",
        "&#xD800;",
        "&#xdfff;",
        "&#55296;",
        "&#57343;",
        "&#x110000;",
        "&#1114112;",
        "&#4194304;",
        "&#xFFFFFFFF;",
        "&#4294967361;" /* 2^32 + 65, which a 32-bit character reads as 'A' */,
        "&#0000000000065;" /* 13 digits */,
        "&#x000000041;" /* 9 hexadecimal digits */,
        "&#;",
        "&#x;",
        "&#65",
        "&#x41",
        "&#6a;",
        "&#xG;",
        "&#-65;",
        "&nbsp;",
        "&amp",
    };
    refused.push_back ("&#" + juce::String::repeatedString ("1", 100000) + ";");
    refused.push_back ("&#x" + juce::String::repeatedString ("0", 100000) + "41;");

    struct Accepted
    {
        const char* reference;
        const char* utf8;
    };
    const Accepted accepted[] = {
        {"&#x10FFFF;", "\xf4\x8f\xbf\xbf"},
        {"&#1114111;", "\xf4\x8f\xbf\xbf"},
        {"&#xD7FF;", "\xed\x9f\xbf"},
        {"&#55295;", "\xed\x9f\xbf"},
        {"&#xE000;", "\xee\x80\x80"},
        {"&#57344;", "\xee\x80\x80"},
        {"&#xFFFF;", "\xef\xbf\xbf"},
        {"&#1;", "\x01"},
        {"&#127;", "\x7f"},
        {"&#x41;", "A"},
        {"&#X41;", "A"},
        {"&#000000000065;", "A"},
        {"&#x00000041;", "A"},
        {"&AMP;", "&"},
        {"&Lt;", "<"},
        {"&apos;", "'"},
        {"&quot;", "\""},
        {"&gt;", ">"},
    };

    for (const auto& reference : refused)
    {
        SCOPED_TRACE (reference.substring (0, 20));
        EXPECT_EQ (parse ("<vornelPatch version=\"x" + reference + "y\"/>"), nullptr);
        EXPECT_EQ (parse ("<vornelPatch>x" + reference + "y</vornelPatch>"), nullptr);
    }

    for (const auto& c : accepted)
    {
        SCOPED_TRACE (c.reference);
        const auto expected = "x" + juce::String::fromUTF8 (c.utf8) + "y";
        const auto inValue = parse ("<vornelPatch version=\"x" + juce::String (c.reference) + "y\"/>");
        ASSERT_NE (inValue, nullptr);
        EXPECT_EQ (inValue->getStringAttribute ("version"), expected);
        const auto inText = parse ("<vornelPatch>x" + juce::String (c.reference) + "y</vornelPatch>");
        ASSERT_NE (inText, nullptr);
        EXPECT_EQ (inText->getAllSubText(), expected);
    }
}

// The structure is taken as the parser walks it: at most maxDepth open elements (one closed by
// "/>" opens none), every comment, CDATA section, close tag and value closed, the white space
// between names in ASCII, only the names we write, values, all values, all text and its nodes
// within their bounds. What our documents hold, up to those bounds, parses; one step past them is
// refused. Inside comments and CDATA sections, and after the root, the parser reads nothing.
TEST (PatchDocument, StructureStaysWithinWhatOurDocumentsHold)
{
    const auto open = [] (int n) { return juce::String::repeatedString ("<Value>", n); };
    const auto close = [] (int n) { return juce::String::repeatedString ("</Value>", n); };
    const auto valueOf = [] (const char* piece, int n)
    { return "<vornelPatch version=\"" + juce::String::repeatedString (piece, n) + "\"/>"; };
    const auto depth = patchtext::maxDepth;
    const auto bytes = patchtext::maxValueBytes;
    // Values at the length bound on elements of their own, total bytes in all (the last shorter).
    const auto values = [] (int total)
    {
        juce::String text = "<Channel>";
        for (int i = 0; total > 0; ++i, total -= patchtext::maxValueBytes)
            text << "<Value type=\""
                 << juce::String::repeatedString ("x", juce::jmin (total, patchtext::maxValueBytes))
                 << "\"/>";
        return text + "</Channel>";
    };
    // Text of total bytes: half in one element, a quarter in a CDATA section after a comment, the
    // rest in another element.
    const auto text = [] (int total)
    {
        const auto half = total / 2, quarter = total / 4;
        return "<Channel><Value>" + juce::String::repeatedString ("x", half) + "<!-- c --><![CDATA[" +
               juce::String::repeatedString ("z", quarter) + "]]></Value><Preset>" +
               juce::String::repeatedString ("y", total - half - quarter) + "</Preset></Channel>";
    };
    // count text nodes in one value: CDATA sections, empty or not, and runs of text between elements.
    const auto cdataSections = [] (int count)
    { return "<Value>" + juce::String::repeatedString ("<![CDATA[]]>", count) + "</Value>"; };
    const auto textRuns = [] (int count)
    {
        juce::String runs = "<Channel>x";
        for (int i = 1; i < count; ++i)
            runs << (i % 2 == 1 ? "<Value> <!-- c -->x" : "</Value>x <!-- c --> ");
        return runs + (count % 2 == 0 ? "</Value>" : "") + "</Channel>";
    };
    // count references, in values of 1,024 and the rest in text.
    const auto references = [] (int count)
    {
        juce::String refs = "<Channel>";
        for (; count >= 1024; count -= 1024)
            refs << "<Value type=\"" << juce::String::repeatedString ("&#1;", 1024) << "\"/>";
        return refs + "<Value>" + juce::String::repeatedString ("&#1;", count) + "</Value></Channel>";
    };
    // count elements in all.
    const auto elements = [] (int count)
    { return "<Channel>" + juce::String::repeatedString ("<Value\r\n/>", count - 1) + "</Channel>"; };

    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    const Case cases[] = {
        {"the deepest nesting", open (depth) + close (depth), true},
        {"one level deeper", open (depth + 1) + close (depth + 1), false},
        {"an empty element at the deepest level",
         open (depth) + "<Value property=\"1\" type='2' />" + close (depth), true},
        {"close tags with blanks and other names", "<Channel><Value></Value ><Preset></x></Channel >", true},
        {"blanks, comments, CDATA and the declaration",
         "<?xml version=\"1.0\"?>\r\n<!-- c -->\n<Value type = \"1\"\t<!-- c -->property=<!-- c -->'2'>"
         "<![CDATA[<b>]]><!-- <b> --></Value>\n<!-- after -->",
         true},
        {"markup characters in values, text and comments",
         "<Value type=\"<c>\" property='\"'>x > y<!-- <d> --></Value>", true},
        {"UTF-8 in values, text and comments",
         utf8 ("<Value type=\"\xc3\xa9\">\xe3\x80\x80\xc3\xa9<!-- \xc3\xa9 --><![CDATA[\xc3\xa9]]></Value>"),
         true},
        {"what the parser does not read: comments, CDATA, after the root",
         "<!-- <!DOCTYPE x [<!ENTITY e \"&e;\">]> & <?x --><Value><!-- &nbsp; <?x?> <!ELEMENT --><![CDATA[& "
         "&e; "
         "<!DOCTYPE <?x?>]]></Value>\n<?x?><!DOCTYPE x><Note a=b>&e;<",
         true},
        {"text before the root", "x<Value/>", false},
        {"a document type before the root", "<!DOCTYPE Value><Value/>", false},
        {"a declaration inside the root", "<Value><!ELEMENT Value ANY></Value>", false},
        {"a reference not ours in text", "<Value>&nbsp;</Value>", false},
        {"a reference not ours in a value", "<Value type=\"&e;\"/>", false},
        {"a comment never closed", "<Value><!-- x</Value>", false},
        {"a comment never closed before the root", "<!-- <Value/>", false},
        {"a processing instruction never closed before the root", "<?x <Value/>", false},
        {"a CDATA section never closed", "<Value><![CDATA[x</Value>", false},
        {"a close tag never closed", "<Value></Value", false},
        {"a value never closed", "<Value type=\"x/>", false},
        {"the root never closed", "<Channel><Value/>", false},
        {"a value without quotes", "<Value type=c/>", false},
        {"an attribute without a value", "<Value type/>", false},
        {"a slash that closes nothing", "<Value / >", false},
        {"a blank before a tag name", "< Value/>", false},
        {"a processing instruction inside the root", "<Value><?x?></Value>", false},
        {"a processing instruction followed by text", "<Value><?x?>1</Value>", false},
        {"a processing instruction inside a tag", "<Value <?x?> type=\"1\"/>", false},
        {"a tag name going on outside ASCII", utf8 ("<Value\xc3\xa9 type=\"1\"/>"), false},
        {"an attribute name going on outside ASCII", utf8 ("<Value type\xc3\xa9=\"1\"/>"), false},
        {"an ideographic space before a value", utf8 ("<Value type=\xe3\x80\x80\"1\"/>"), false},
        {"a no-break space between attributes", utf8 ("<Value type=\"1\"\xc2\xa0 property=\"2\"/>"), false},
        {"a byte-order mark before the root", utf8 ("\xef\xbb\xbf<Value/>"), false},
        {"a tag name not ours", "<Note/>", false},
        {"an attribute name not ours", "<Value name=\"1\"/>", false},
        {"the tags read whatever their letter case, in other case",
         "<VORNELpatch><properties/><PRESETproperties/></vornelpatch>", true},
        {"another tag name of ours in other letter case", "<value/>", false},
        {"an attribute name of ours in other letter case", "<Value PROPERTY=\"1\"/>", false},
        {"a tag read whatever its case, as an attribute name in other case", "<Value PROPERTIES=\"1\"/>",
         false},
        {"the settings file's root in other letter case", "<VornelPluginProperty/>", false},
        {"a name of ours cut short", "<Valu/>", false},
        {"a name of ours and more", "<Value1/>", false},
        {"a value at the length bound", valueOf ("x", bytes), true},
        {"a value one byte longer", valueOf ("x", bytes + 1), false},
        {"a value of references at the length bound", valueOf ("&quot;", bytes), true},
        {"a value of one reference more", valueOf ("&quot;", bytes + 1), false},
        {"a value of 4-byte characters at the length bound", valueOf ("&#x10FFFF;", bytes / 4), true},
        {"a value of one 4-byte character more", valueOf ("&#x10FFFF;", bytes / 4 + 1), false},
        {"a value of raw 3-byte characters past the bound", valueOf ("\xe2\x82\xac", bytes / 3 + 1), false},
        {"24 values at the length bound, as in a full state", values (24 * bytes), true},
        {"one value of a byte more", values (24 * bytes + 1), false},
        {"text as much as all may hold, in two elements and CDATA", text (patchtext::maxTextBytes), true},
        {"one byte more of text", text (patchtext::maxTextBytes + 1), false},
        {"empty CDATA sections at the bound", cdataSections (patchtext::maxTextNodes), true},
        {"one empty CDATA section more", cdataSections (patchtext::maxTextNodes + 1), false},
        {"runs of text at the bound, comments inside them", textRuns (patchtext::maxTextNodes), true},
        {"one run of text more", textRuns (patchtext::maxTextNodes + 1), false},
        {"references at the bound", references (patchtext::maxReferences), true},
        {"one reference more, in text", references (patchtext::maxReferences + 1), false},
        {"elements at the bound", elements (patchtext::maxElementStarts), true},
        {"one element more", elements (patchtext::maxElementStarts + 1), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (patchtext::isWithinDocumentBounds (c.text), c.accepted);
        EXPECT_EQ (parse (c.text) != nullptr, c.accepted);
    }
}

// Whether a character outside ASCII is white space to the parser depends on the C library's
// locale, which a host thread may change between the scan and the parse (under a UTF-8 locale an
// ideographic space before a value is white space, under "C" it is not): the scan's answer does
// not depend on it.
TEST (PatchDocument, BoundsDoNotDependOnTheLocale)
{
    const auto* previous = std::setlocale (LC_CTYPE, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    const juce::String spaces[] = {utf8 ("\xe3\x80\x80"), utf8 ("\xc2\xa0"), utf8 ("\xe2\x80\x83")};
    const auto inText = [] (const juce::String& piece, int count)
    { return "<vornelPatch>" + juce::String::repeatedString (piece, count) + "</vornelPatch>"; };

    for (const auto* locale : {"C", "C.UTF-8"})
    {
        if (std::setlocale (LC_CTYPE, locale) == nullptr)
            continue;
        SCOPED_TRACE (locale);
        for (const auto& space : spaces)
        {
            EXPECT_FALSE (patchtext::isWithinDocumentBounds ("<vornelPatch version=" + space + "\"1\"/>"));
            EXPECT_FALSE (patchtext::isWithinDocumentBounds ("<vornelPatch" + space + "version=\"1\"/>"));
            // In text the parser takes no attribute.
            EXPECT_TRUE (patchtext::isWithinDocumentBounds (
                inText ("=" + space + "\"", patchtext::maxAttributes + 1)));
        }
    }

    // The gap is real: under a UTF-8 locale the framework's parser reads the attribute.
    if (std::setlocale (LC_CTYPE, "C.UTF-8") != nullptr)
    {
        const auto document = juce::parseXML (utf8 ("<a b=\xe3\x80\x80\"1\"/>"));
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getNumAttributes(), 1);
    }
    std::setlocale (LC_CTYPE, saved.c_str());
}

// Documents from strangers (a shared project, a shared preset pack) that the parser cannot take
// safely are refused by the scan that comes before it: nothing changes, in little memory, and no
// slower than an ordinary load of the largest document we accept, whatever the parser would have
// made of them (the 100,000 distinct attribute names alone keep it busy for seconds).
TEST (PatchDocument, HostileDocumentsAreRefusedAsHostStateAndAsPresetFiles)
{
    const auto folder = createTemporaryFolder ("PatchDocumentTest");
    ASSERT_TRUE (folder.isDirectory());

    Processor processor;
    processor.prepareToPlay (44100.0, 64);
    setKnownProgram (processor);

    // Host state in both slots, and the same text as a preset file.
    const auto file = folder.getChildFile ("Document.tvrp");
    // Returns how long it took; readsPreset says whether the file was read as a document.
    bool readsPreset = false;
    const auto loadEverywhere = [&] (const juce::String& text)
    {
        const auto block = hostBlock (text);
        const auto start = std::chrono::steady_clock::now();
        processor.setStateInformation (block.getData(), (int)block.getSize());
        processor.setCurrentProgramStateInformation (block.getData(), (int)block.getSize());
        readsPreset = patchtext::parseDocumentFile (file) != nullptr;
        return std::chrono::steady_clock::now() - start;
    };
    // The quickest of a few loads: other work on the machine only ever adds to a load's time.
    const auto quickestLoad = [&] (const juce::String& text)
    {
        auto quickest = std::chrono::steady_clock::duration::max();
        for (int i = 0; i < 3; ++i)
            quickest = std::min (quickest, loadEverywhere (text));
        return quickest;
    };

    // The yardstick: our own state, padded with blanks to the largest size accepted.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto largest =
        juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 8, (int)state.getSize() - 9)
            .paddedRight (' ', (int)patchtext::maxDocumentBytes);
    ASSERT_TRUE (file.replaceWithText (largest));
    const auto ordinary = quickestLoad (largest);
    EXPECT_TRUE (readsPreset);
    const auto before = snapshot (processor);

    auto documents = hostileDocuments();
    documents.push_back ({"1,000,000 distinct attribute names", distinctAttributes (1000000, 1000000)});
    const auto memoryBefore = peakMemoryKiB();

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.what);
        ASSERT_TRUE (file.replaceWithText (document.text));
        const auto filesBefore = snapshotFiles (folder);

        // parseDocument hands the parser only what the scan lets through.
        EXPECT_FALSE (patchtext::isWithinDocumentBounds (document.text));

        std::chrono::steady_clock::duration taken;
        {
            const TimeLimit limit (std::chrono::seconds (30), document.what);
            EXPECT_EQ (patchtext::parseDocument (document.text), nullptr);
            taken = quickestLoad (document.text);
        }
        EXPECT_FALSE (readsPreset);
        EXPECT_LT (taken, 4 * ordinary);
        EXPECT_TRUE (snapshot (processor) == before);
        EXPECT_TRUE (snapshotFiles (folder) == filesBefore);
    }

#if !defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer holds freed memory back in quarantine, so there the peak grows with all
    // the loads of the table; the other builds check the bound.
    EXPECT_LT (peakMemoryKiB() - memoryBefore, 64L * 1024);
#else
    juce::ignoreUnused (memoryBefore);
#endif

    // Comments and CDATA sections are not declarations: a preset holding them still loads.
    const auto withComment =
        "<?xml version=\"1.0\"?>\n<!-- shared pack -->\n" +
        presetText (productAttributes(), "<!-- a note -->" + value ("tone", "<![CDATA[0.25]]>"));
    EXPECT_EQ (processor.loadPatch (parse (withComment).get(), true), patchLoaded);
    EXPECT_NEAR (stored (processor, Processor::toneIndex), 0.25f, 1.0e-6f);

    folder.deleteRecursively (false);
}

// Presets edited in a text editor load with their values: the guard examines only what the parser
// reads, so comments, CDATA sections and what follows the root may hold anything.
TEST (PatchDocument, HandEditedPresetsLoad)
{
    const auto folder = createTemporaryFolder ("PatchDocumentTest");
    ASSERT_TRUE (folder.isDirectory());

    const juce::String ours = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<vornelPatch version=\"1.0\">\n"
                              "  <DeviceName>Tarquel VR5812</DeviceName>\n  <Properties deviceProductID=\"" +
                              productId +
                              "\" deviceVersion=\"1.1.0\"\n              presetVersion=\"1.0\">\n"
                              "    <Value property=\"tone\" type=\"number\">0.25000</Value>\n"
                              "    <Value property=\"level\" type=\"number\">0.75000</Value>\n"
                              "  </Properties>\n</vornelPatch>\n";
    const auto toneValue = "<Value property=\"tone\" type=\"number\">";
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        {"as we write it", ours},
        {"indentation with tabs and blank lines", ours.replace ("\n  ", "\n\t\n\t\t  ")},
        {"CRLF line ends", ours.replace ("\n", "\r\n")},
        {"a byte-order mark", juce::String::fromUTF8 ("\xef\xbb\xbf") + ours},
        {"the declaration in single quotes", ours.replace ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                                           "<?xml version='1.0' encoding='UTF-8'?>")},
        {"no declaration", ours.fromFirstOccurrenceOf ("?>", false, false)},
        {"a comment holding '&'",
         ours.replace (toneValue, "<!-- bass & treble -->\n    " + juce::String (toneValue))},
        {"'&' inside CDATA", ours.replace ("Tarquel VR5812<", "<![CDATA[Tarquel & VR5812 &nbsp;]]><")
                                 .replace ("0.25000", "<![CDATA[0.25]]>")},
        {"<!DOCTYPE in a comment",
         ours.replace ("<vornelPatch", "<!-- <!DOCTYPE vornelPatch> -->\n<vornelPatch")},
        {"a processing instruction after the root", ours + "<?x?>\n"},
        {"notes after the root", ours + "bass & treble <!DOCTYPE x> <?x"},
        {"single-quoted values", ours.replace ("\"", "'")},
        {"the root and Properties tags in other letter case",
         ours.replace ("<vornelPatch", "<VORNELPATCH").replace ("<Properties", "<properties")},
        {"type before property",
         ours.replace ("property=\"tone\" type=\"number\"", "type=\"number\" property=\"tone\"")},
    };

    const auto file = folder.getChildFile ("Edited.tvrp");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        Processor processor;
        EXPECT_EQ (processor.loadPatch (patchtext::parseDocumentFile (file).get(), true), patchLoaded);
        EXPECT_EQ (stored (processor, Processor::toneIndex), 0.25f);
        EXPECT_EQ (stored (processor, Processor::levelIndex), 0.75f);
    }

    folder.deleteRecursively (false);
}

// Only a regular file (after following links) of at most 640 KiB is read as a preset, and no more
// than that is read: a pipe would block, /dev/zero never ends, a huge file stalls the window.
TEST (PatchDocument, PresetFilesAreReadOnlyWhenRegularAndSmall)
{
    const auto folder = createTemporaryFolder ("PatchDocumentTest");
    ASSERT_TRUE (folder.isDirectory());

    Processor processor;
    processor.getParameterObject (Processor::toneIndex)->setValueNotifyingHost (0.25f);
    const auto valid = processor.createPatch (true)->toString();
    const auto padTo = [&valid] (size_t size)
    {
        // Blanks after the root element are allowed and change nothing.
        auto text = valid.toStdString();
        text.append (size - text.size(), ' ');
        return text;
    };

    const auto make = [&folder] (const char* name) { return folder.getChildFile (name); };
    ASSERT_EQ (::mkfifo (make ("Fifo.tvrp").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("/dev/zero", make ("Zero.tvrp").getFullPathName().toRawUTF8()), 0);
    {
        juce::FileOutputStream big (make ("Big.tvrp"));
        ASSERT_TRUE (big.openedOk());
        big << valid;
        ASSERT_TRUE (big.setPosition (50 * 1024 * 1024));
        big << " ";
    }
    ASSERT_TRUE (make ("Folder.tvrp").createDirectory().wasOk());
    const auto exact = padTo (patchtext::maxDocumentBytes);
    ASSERT_TRUE (make ("Exact.tvrp").replaceWithData (exact.data(), exact.size()));
    const auto over = padTo (patchtext::maxDocumentBytes + 1);
    ASSERT_TRUE (make ("Over.tvrp").replaceWithData (over.data(), over.size()));
    ASSERT_TRUE (make ("Real.tvrp").replaceWithText (valid));
    ASSERT_EQ (::symlink ("Real.tvrp", make ("Link.tvrp").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("Fifo.tvrp", make ("FifoLink.tvrp").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        bool reads;
    };
    const Case cases[] = {
        {"Fifo.tvrp", false},   {"FifoLink.tvrp", false}, {"Zero.tvrp", false},    {"Big.tvrp", false},
        {"Folder.tvrp", false}, {"Over.tvrp", false},     {"Missing.tvrp", false}, {"Exact.tvrp", true},
        {"Real.tvrp", true},    {"Link.tvrp", true},
    };

    // A read that blocks or never ends trips the time limit, a read of the big file the memory bound.
    const auto filesBefore = snapshotFiles (folder);
    const auto memoryBefore = peakMemoryKiB();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<juce::XmlElement> document;
        {
            const TimeLimit limit (std::chrono::seconds (10), c.name);
            document = patchtext::parseDocumentFile (make (c.name));
        }
        EXPECT_EQ (document != nullptr, c.reads);
    }

    EXPECT_LT (peakMemoryKiB() - memoryBefore, 32L * 1024);
    EXPECT_TRUE (snapshotFiles (folder) == filesBefore);
    folder.deleteRecursively (false);
}

//==============================================================================
// Seeded mutation fuzzing of the untrusted inputs: host blocks and preset documents.
// Every input must either load or change nothing, and no program or parameter may
// ever hold a non-finite value.
TEST (PatchDocumentFuzz, MutatedHostStateAndPresetsNeverCorruptTheProcessor)
{
    const auto seed =
        (unsigned)juce::SystemStats::getEnvironmentVariable ("TARQUEL_FUZZ_SEED", "5812").getIntValue();
    const auto seconds =
        juce::SystemStats::getEnvironmentVariable ("TARQUEL_FUZZ_SECONDS", "3").getDoubleValue();
    std::mt19937 random (seed);

    Processor processor;
    processor.prepareToPlay (44100.0, 32);
    setKnownProgram (processor);

    juce::MemoryBlock full, current;
    processor.getStateInformation (full);
    processor.getCurrentProgramStateInformation (current);
    const auto presetFile = processor.createPatch (true)->toString();

    // The same documents behind a document type whose entities the attributes and values use,
    // so that mutations also land inside a DTD.
    const juce::String dtd = "<!DOCTYPE vornelPatch [<!ENTITY e \"X&e;\"><!ENTITY a \"&amp;&amp;\">"
                             "<!ENTITY v \"<Value property=\\\"tone\\\">&#x31;</Value>\">]>";
    const auto withDtd = [&dtd] (juce::String text)
    {
        const auto prolog = text.indexOf ("?>") + 2;
        text = text.substring (0, prolog) + dtd + text.substring (prolog);
        return text.replace ("\"1.0\"", "\"&e;\"")
            .replace ("0.70000", "&a;")
            .replace ("</Properties>", "&v;</Properties>");
    };
    const auto hostText = [] (const juce::MemoryBlock& block) {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                       (int)block.getSize() - 9);
    };
    // Where the parser meets a document type: after the blanks, comments and processing
    // instructions that open the text.
    const auto opensWithDeclaration = [] (juce::String text)
    {
        for (;;)
        {
            text = text.trimStart();
            const auto* end = text.startsWith ("<!--") ? "-->" : text.startsWith ("<?") ? "?>" : nullptr;
            if (end == nullptr)
                return text.startsWith ("<!");
            const auto found = text.indexOf (2, end);
            if (found < 0)
                return false;
            text = text.substring (found + (int)std::strlen (end));
        }
    };
    const auto fullWithDtd = hostBlock (withDtd (hostText (full)));
    const auto currentWithDtd = hostBlock (withDtd (hostText (current)));

    const std::vector<std::string> seeds{
        std::string (static_cast<const char*> (full.getData()), full.getSize()),
        std::string (static_cast<const char*> (current.getData()), current.getSize()),
        presetFile.toStdString(),
        std::string (static_cast<const char*> (fullWithDtd.getData()), fullWithDtd.getSize()),
        std::string (static_cast<const char*> (currentWithDtd.getData()), currentWithDtd.getSize()),
        withDtd (presetFile).toStdString()};
    const char* tokens[] = {"<",
                            ">",
                            "</",
                            "/>",
                            "\"",
                            "&",
                            "&#0;",
                            "nan",
                            "inf",
                            "-1e39",
                            "2147483648",
                            "-2147483648",
                            "<Value property=\"tone\">",
                            "<Preset>",
                            "<Channel>",
                            "<Properties>",
                            "<!--",
                            "-->",
                            "<![CDATA[",
                            "]]>",
                            "<!DOCTYPE x [<!ENTITY e \"&e;\">]>",
                            "<!ENTITY f \"&e;&e;\">",
                            "<!ENTITY % p \"&#x25;p;\">",
                            "SYSTEM \"/dev/zero\"",
                            "&e;",
                            "&f;",
                            "%p;",
                            "&amp;",
                            "&#x",
                            "\xc3",
                            "\xff"};

    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    int iterations = 0;

    while (std::chrono::steady_clock::now() < deadline && iterations < 200000)
    {
        ++iterations;
        auto input = seeds[random() % seeds.size()];

        for (int m = 0, count = 1 + (int)(random() % 8); m < count && !input.empty(); ++m)
        {
            const auto at = random() % (input.size() + 1);
            switch (random() % 6)
            {
                case 0:
                    if (at < input.size())
                        input[at] = (char)(random() & 0xff);
                    break;
                case 1:
                    if (at < input.size())
                        input[at] = (char)(input[at] ^ (1 << (random() % 8)));
                    break;
                case 2:
                    input.erase (at, random() % 16);
                    break;
                case 3:
                    input.insert (at, tokens[random() % std::size (tokens)]);
                    break;
                case 4:
                {
                    const auto from = random() % input.size();
                    input.insert (at, input.substr (from, random() % 64));
                    break;
                }
                default:
                    input.resize (at);
                    break;
            }
        }

        const auto before = snapshot (processor);
        const auto kind = random() % 4;
        bool parsed = false;

        if (kind < 2)
        {
            parsed = patchtext::parseHostBlock (input.data(), (int)input.size()) != nullptr;
            if (kind == 0)
                processor.setStateInformation (input.data(), (int)input.size());
            else
                processor.setCurrentProgramStateInformation (input.data(), (int)input.size());
        }
        else
        {
            // Read as a preset file's text is read: UTF-8, else the Windows code page.
            const auto text = juce::String::createStringFromData (input.data(), (int)input.size());
            const auto document = patchtext::parseDocument (text);
            parsed = document != nullptr;
            if (opensWithDeclaration (text))
            {
                ASSERT_FALSE (parsed) << "iteration " << iterations;
            }
            processor.differsFromPatch (document.get());
            if (kind == 2)
                processor.loadPatch (document.get(), true);
            else
                processor.loadCurrentProgramPatch (document.get());
        }

        if (!parsed)
        {
            ASSERT_TRUE (snapshot (processor) == before) << "iteration " << iterations;
        }

        const auto after = snapshot (processor);
        for (auto v : after.values)
            ASSERT_TRUE (std::isfinite (v)) << "iteration " << iterations;
        for (auto channel : after.activeChannels)
            ASSERT_TRUE (channel == 0 || channel == 1) << "iteration " << iterations;
        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue())) << "iteration " << iterations;
        ASSERT_FALSE (processor.isSuspended());

        if (iterations % 64 == 0)
        {
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            processor.processBlock (buffer, midi);
            ASSERT_TRUE (std::isfinite (buffer.getMagnitude (0, 32)));
        }
    }

    RecordProperty ("iterations", iterations);
    EXPECT_GT (iterations, 100);
}
