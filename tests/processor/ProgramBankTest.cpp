/*
 * Tests the program bank on its own: twelve programs, each with two channels of eight values, a
 * preset path per channel and an active channel. Parameter records are added through
 * addParameterInfo before initialise, in the plug-in's own order. The tests round-trip the full
 * state and a single current program through XML documents, read preset documents and compare them
 * with the current channel, and follow preset names through programs and channels.
 */
#include "processor/ProgramBank.h"

#include <gtest/gtest.h>

namespace
{
// The eight parameter records as the plug-in declares them.
void addPluginParameters (ProgramBank& bank)
{
    struct Record
    {
        const char* name;
        int numSteps;
        bool discrete;
        float initial;
    };
    const Record records[] = {{"onBypass", 0, false, 1.0f},      {"inputVol", 1, false, 0.5f},
                              {"distortionType", 4, true, 0.0f}, {"distortion", 1, false, 0.5f},
                              {"tone", 1, false, 0.5f},          {"level", 1, false, 0.5f},
                              {"dryWet", 1, false, 1.0f},        {"oversampling", 3, true, 0.0f}};

    // Each record's index equals its position, so bank parameter i is the i-th row above.
    for (int i = 0; i < 8; ++i)
    {
        ParameterInfo info;
        info.index = i;
        info.name = records[i].name;
        info.numSteps = records[i].numSteps;
        info.isDiscrete = records[i].discrete;
        info.initialValue = records[i].initial;
        bank.addParameterInfo (info);
    }
}

struct BankFixture : public ::testing::Test
{
    BankFixture()
    {
        addPluginParameters (bank);
        // initialise runs after the records are added; the last test shows it brings every program
        // back to the Init values.
        bank.initialise();
    }

    // Every program and channel distinct: values, paths and active channels.
    void fillDistinctly()
    {
        for (int p = 0; p < ProgramBank::numPrograms; ++p)
        {
            auto& program = bank.getProgram (p);
            // Programs alternate between starting on channel A and channel B.
            program.setActiveChannel (p % 2);
            for (int c = 0; c < 2; ++c)
            {
                program.setPresetPath (c, "Folder/Program " + juce::String (p) + (c == 0 ? " A" : " B") +
                                              ".tvrp");
                // Value 0 is on/off and takes only 1 or 0.
                program.setValue (c, 0, (p + c) % 2 == 0 ? 1.0f : 0.0f);
                for (int i = 1; i < 8; ++i)
                    program.setValue (c, i, (float)((p * 7 + c * 3 + i) % 10) / 10.0f);
                // Stepped values 2 and 7 are rewritten in the normalising rule's form, step over
                // steps plus a millionth.
                program.setValue (c, 2, (float)((p + c) % 5) / (4.0f + 0.000001f));
                program.setValue (c, 7, (float)((p + c) % 4) / (3.0f + 0.000001f));
            }
        }
    }

    ProgramBank bank;
};

// Compares the active channel, both paths and all eight values of every program, with a tolerance
// of 1e-6.
void expectSamePrograms (const ProgramBank& a, const ProgramBank& b)
{
    for (int p = 0; p < ProgramBank::numPrograms; ++p)
    {
        EXPECT_EQ (a.getProgram (p).getActiveChannel(), b.getProgram (p).getActiveChannel()) << p;
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (a.getProgram (p).getPresetPath (c), b.getProgram (p).getPresetPath (c))
                << p << "/" << c;
            for (int i = 0; i < 8; ++i)
                EXPECT_NEAR (a.getProgram (p).getValue (c, i), b.getProgram (p).getValue (c, i), 1e-6f)
                    << p << "/" << c << "/" << i;
        }
    }
}
} // namespace

TEST_F (BankFixture, FullStateAndCurrentProgramDocumentsRoundTripBetweenBanks)
{
    fillDistinctly();
    bank.setCurrentProgram (7);

    // createPatch(false) writes the whole bank; restoring it into a fresh bank returns the current
    // program number, 7.
    const auto state = bank.createPatch (false);
    ProgramBank restored;
    addPluginParameters (restored);
    restored.initialise();
    EXPECT_EQ (restored.restoreFullState (*state), 7);
    expectSamePrograms (bank, restored);

    // Written again, the restored bank gives the same document text.
    restored.setCurrentProgram (7);
    // Writing the restored bank again gives identical text.
    EXPECT_EQ (restored.createPatch (false)->toString(), state->toString());

    // The current-program document carries program 7 alone, into whichever program is current.
    bank.getProgram (7).setActiveChannel (0);
    // Only program 7 is written, after its active channel is set to A.
    const auto current = bank.createCurrentProgramPatch();
    ProgramBank other;
    addPluginParameters (other);
    other.initialise();
    other.setCurrentProgram (2);
    // It lands in program 2, the current program of the other bank, while that bank's program 7
    // stays Init; a null document returns false.
    EXPECT_TRUE (other.restoreCurrentProgram (current.get()));
    EXPECT_EQ (other.getProgram (2).getActiveChannel(), 0);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (other.getProgram (2).getPresetPath (c), bank.getProgram (7).getPresetPath (c));
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR (other.getProgram (2).getValue (c, i), bank.getProgram (7).getValue (c, i), 1e-6f);
    }
    EXPECT_EQ (other.getProgram (7).getPresetPath (0), "Init.tvrp");
    EXPECT_FALSE (other.restoreCurrentProgram (nullptr));
}

TEST_F (BankFixture, PresetDocumentsReadAndCompareWithTheCurrentChannel)
{
    fillDistinctly();
    bank.setCurrentProgram (4);
    const auto& program = bank.getProgram (4);
    // createPatch(true) writes a preset, which the bank compares equal with straight away.
    const auto preset = bank.createPatch (true);
    EXPECT_FALSE (bank.differsFromPatch (preset.get()));

    const auto expectCurrentChannel = [&] (const ProgramBank::PresetValues& values)
    {
        for (int i = 0; i < 8; ++i)
        {
            ASSERT_TRUE (values[(size_t)i].has_value()) << i;
            EXPECT_NEAR (*values[(size_t)i], program.getValue (program.getActiveChannel(), i), 1e-6f) << i;
        }
    };

    ProgramBank::PresetValues values;
    // Reading fills one value per parameter from the current program's active channel.
    EXPECT_EQ (bank.readPresetPatch (*preset, values), patchLoaded);
    expectCurrentChannel (values);

    // The attributes of "Properties" are read by where they stand, whatever they are called; those
    // of a "Value" by their names, wherever they stand.
    juce::XmlElement renamed (*preset);
    auto* properties = renamed.getChildByName ("Properties");
    const auto productId = properties->getAttributeValue (0);
    properties->removeAllAttributes();
    properties->setAttribute ("a", productId);
    properties->setAttribute ("b", "1.1.0");
    properties->setAttribute ("c", "2.0");
    // Each Value's attributes are put back in a different order, with the name second.
    for (auto* value : properties->getChildWithTagNameIterator ("Value"))
    {
        const auto name = value->getStringAttribute ("property");
        const auto type = value->getStringAttribute ("type");
        value->removeAllAttributes();
        value->setAttribute ("type", type);
        value->setAttribute ("property", name);
    }
    values = {};
    EXPECT_EQ (bank.readPresetPatch (renamed, values), patchFromNewerVersion);
    expectCurrentChannel (values);

    // A "Value" without its name is refused with the whole preset.
    juce::XmlElement unnamed (renamed);
    // Without its property name the whole preset is refused, and no value is set.
    unnamed.getChildByName ("Properties")->getChildByName ("Value")->removeAttribute ("property");
    values = {};
    EXPECT_EQ (bank.readPresetPatch (unnamed, values), patchNotRecognised);
    EXPECT_FALSE (values[0].has_value());

    // Another device's preset, or no "Properties" at all, leaves the values alone.
    properties->setAttribute ("a", "another device");
    values = {};
    EXPECT_EQ (bank.readPresetPatch (renamed, values), patchWrongDevice);
    EXPECT_FALSE (values[0].has_value());
    properties->setTagName ("Settings");
    EXPECT_EQ (bank.readPresetPatch (renamed, values), patchNotRecognised);
    EXPECT_FALSE (values[0].has_value());

    // Only the current program's active channel is compared.
    bank.getProgram (4).setValue (1 - program.getActiveChannel(), 3, 0.99f);
    bank.getProgram (5).setValue (0, 3, 0.99f);
    EXPECT_FALSE (bank.differsFromPatch (preset.get()));
    bank.getProgram (4).setValue (program.getActiveChannel(), 3, 0.99f);
    EXPECT_TRUE (bank.differsFromPatch (preset.get()));
    // A null preset never counts as different.
    EXPECT_FALSE (bank.differsFromPatch (nullptr));
}

TEST_F (BankFixture, PresetNamesFollowTheCurrentProgramAndItsActiveChannel)
{
    bank.setCurrentProgram (3);
    // setCurrentPresetName writes to the current program's active channel: first A, then B after
    // the switch.
    bank.setCurrentPresetName ("Crunch/Big.Room.tvrp");
    bank.getProgram (3).setActiveChannel (1);
    bank.setCurrentPresetName ("Clean\\Glassy.tvrp");

    EXPECT_EQ (bank.getCurrentPresetName(), "Clean\\Glassy.tvrp");
    EXPECT_EQ (bank.getChannelPresetName (0), "Crunch/Big.Room.tvrp");
    EXPECT_EQ (bank.getChannelPresetName (1), "Clean\\Glassy.tvrp");
    // Channels outside 0 and 1 give an empty name.
    EXPECT_EQ (bank.getChannelPresetName (2), "");
    EXPECT_EQ (bank.getChannelPresetName (-1), "");
    EXPECT_EQ (bank.getProgramName (3), "Glassy");
    bank.getProgram (3).setActiveChannel (0);
    EXPECT_EQ (bank.getProgramName (3), "Big.Room");
    EXPECT_EQ (bank.getProgramName (0), "Init");
    EXPECT_EQ (bank.getProgramName (12), "");

    // Other programs keep their own names; initialising brings every program back.
    bank.setCurrentProgram (0);
    // Program 0 kept its Init path.
    EXPECT_EQ (bank.getCurrentPresetName(), "Init.tvrp");
    // initialise resets the current program to 0, every active channel to A, the paths to Init and
    // the values to the defaults, e.g. dry/wet 1.0 on channel B.
    bank.initialise();
    EXPECT_EQ (bank.getCurrentProgram(), 0);
    EXPECT_EQ (bank.getProgram (3).getActiveChannel(), 0);
    EXPECT_EQ (bank.getProgram (3).getPresetPath (0), "Init.tvrp");
    EXPECT_EQ (bank.getProgram (3).getValue (1, 6), 1.0f);
}
