/*
 * Exercises the plug-in processor through a fixture that prepares it at a chosen rate and block
 * size, feeds it constant stereo blocks and sets parameters the way a host does. The tests check
 * the eight parameter records, the twelve Init programs and their two channels, and the ramp
 * length chosen from the sample rate. They also cover the on/off gain ramp, the distortion-type
 * crossfade, program and A/B changes, non-finite values, mono routing, oversized blocks and state
 * round trips. Order matters throughout: values set before prepare are stored and take effect at
 * once, while values set after prepare ramp over the following samples.
 */
#include "processor/TarquelVR5812AudioProcessor.h"

#include "dsp/framework/DspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Holds one processor per test; nothing prepares it automatically, so a test that never calls
// prepare runs the unprepared path.
struct ProcessorFixture : public ::testing::Test
{
    // Both the rate details and prepareToPlay get the same numbers; the 44100 Hz default gives the
    // 2048-sample ramp most tests count against.
    void prepare (double rate = 44100.0, int block = 512)
    {
        processor.setRateAndBufferSizeDetails (rate, block);
        processor.prepareToPlay (rate, block);
    }

    // Runs n samples of a steady stereo signal through the processor.
    juce::AudioBuffer<float> process (int n, float leftValue = 0.25f, float rightValue = -0.5f)
    {
        // Every sample of channel 0 holds leftValue and every sample of channel 1 holds
        // rightValue, so any difference in the output comes from the processor.
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, leftValue);
            buffer.setSample (1, i, rightValue);
        }
        // processBlock takes a MIDI buffer by reference; an empty one is passed because the tests
        // send no events.
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        return buffer;
    }

    void setParameter (int index, float normalised)
    {
        // Goes through setValueNotifyingHost, the call a host's automation uses, so the tests see
        // values reach the program and models as a host change would.
        processor.getParameterObject (index)->setValueNotifyingHost (normalised);
    }

    void setType (int type)
    {
        // Maps a choice 0..4 to type/4, e.g. type 3 gives 0.75 and type 4 gives 1.0.
        setParameter (TarquelVR5812AudioProcessor::distortionTypeIndex, (float)type / 4.0f);
    }

    TarquelVR5812AudioProcessor processor;
};
} // namespace

TEST_F (ProcessorFixture, ExposesTheEightParametersWithTheirIdsRangesAndDefaults)
{
    struct Expected
    {
        const char* id;
        const char* name;
        float defaultValue;
        int numSteps;
        bool discrete;
    };
    // numSteps 0 marks the on/off switch, 1 a continuous control, and larger counts the discrete
    // choices: five types (0..4) and four oversampling settings (0..3).
    const Expected expected[] = {
        {"Tvr5_000000", "onBypass", 1.0f, 0, false},      {"Tvr5_000010", "inputVol", 0.5f, 1, false},
        {"Tvr5_000020", "distortionType", 0.0f, 4, true}, {"Tvr5_000100", "distortion", 0.5f, 1, false},
        {"Tvr5_000200", "tone", 0.5f, 1, false},          {"Tvr5_000300", "level", 0.5f, 1, false},
        {"Tvr5_000400", "dryWet", 1.0f, 1, false},        {"Tvr5_000410", "oversampling", 0.0f, 3, true}};

    ASSERT_EQ (processor.getParameters().size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        auto* parameter = processor.getParameterObject (i);
        EXPECT_EQ (parameter->getParameterIndex(), i);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->getDefaultValue(), expected[i].defaultValue);
        EXPECT_EQ (parameter->getLabel(), "");

        const auto* info = processor.getParameterInfo (i);
        EXPECT_EQ (info->name, expected[i].name);
        EXPECT_EQ (info->numSteps, expected[i].numSteps);
        EXPECT_EQ (info->isDiscrete, expected[i].discrete);
    }

    // Indices past either end give an empty name instead of failing.
    EXPECT_EQ (processor.getParameterInfoName (8), "");
    EXPECT_EQ (processor.getParameterInfoName (-1), "");
    // Normalised 1.0 on the type choice is its last choice, and one third on oversampling is step
    // 1 of 3.
    EXPECT_EQ (processor.getParameterObject (2)->getText (1.0f, 100), "Pro");
    EXPECT_EQ (processor.getParameterObject (7)->getText (1.0f / 3.0f, 100), "2 x");
    // The distortion control snaps to steps of 0.00001, which is why its read-back value is later
    // compared with a tolerance.
    EXPECT_EQ (processor.getParameterObject (3)->getNormalisableRange().interval, 0.00001f);
}

TEST_F (ProcessorFixture, NormalisingRuleDividesDiscreteValuesByStepsPlusAMillionth)
{
    // Discrete values divide by numSteps plus 0.000001, so the top step 4 normalises to
    // 4/4.000001, just under 1, rather than exactly 1.
    const ParameterInfo choice{2, "distortionType", 4, true, 0.0f};
    EXPECT_EQ (choice.normalise (4.0f), 4.0f / (4.0f + 0.000001f));
    EXPECT_EQ (choice.normalise (2.0f), 2.0f / 4.000001f);

    // With one step the value passes through unchanged, e.g. 0.75 stays 0.75.
    const ParameterInfo level{5, "level", 1, false, 0.5f};
    EXPECT_EQ (level.normalise (0.75f), 0.75f);

    // Zero steps, the on/off switch, also passes the value through.
    const ParameterInfo onOff{0, "onBypass", 0, false, 1.0f};
    EXPECT_EQ (onOff.normalise (1.0f), 1.0f);

    // A negative step count gives 0 whatever the input.
    const ParameterInfo broken{0, "x", -1, false, 1.0f};
    EXPECT_EQ (broken.normalise (1.0f), 0.0f);
}

TEST_F (ProcessorFixture, StartsWithTwelveInitProgramsOnChannelA)
{
    // Defaults in parameter order: on/off, input, type, distortion, tone, level, dry/wet,
    // oversampling.
    const float defaults[] = {1.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f};

    EXPECT_EQ (processor.getNumPrograms(), 12);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (int p = 0; p < 12; ++p)
    {
        const auto& program = processor.getProgram (p);
        EXPECT_EQ (processor.getProgramName (p), "Init");
        EXPECT_EQ (program.getActiveChannel(), 0);
        // Both channels of every program hold the same Init path and the same defaults.
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (program.getPresetPath (channel), "Init.tvrp");
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ (program.getValue (channel, i), defaults[i]) << p << "/" << channel << "/" << i;
        }
    }

    // Program names outside 0..11 are empty.
    EXPECT_EQ (processor.getProgramName (12), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getName(), "Tarquel VR5812");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
}

TEST_F (ProcessorFixture, ProgramNameIsTheActivePresetFileWithoutExtension)
{
    auto& program = processor.getProgram (3);
    // Either separator is accepted: the name drops the folder before a backslash or a slash and
    // removes only the last extension, so Big.Room keeps its inner dot.
    program.setPresetPath (1, "Clean\\Glassy.tvrp");
    program.setPresetPath (0, "Crunch/Big.Room.tvrp");
    EXPECT_EQ (processor.getProgramName (3), "Big.Room");
    // The name follows the active channel, here switched from A to B.
    program.setActiveChannel (1);
    EXPECT_EQ (processor.getProgramName (3), "Glassy");
}

TEST_F (ProcessorFixture, RampLengthFollowsTheSampleRateThresholds)
{
    // The thresholds are 34050, 68000 and 136000 Hz, each starting the longer ramp, e.g. 34049.99
    // gives 1024 and 34050 gives 2048; 8192 still holds at 384 kHz.
    const std::pair<double, int> cases[] = {
        {22050.0, 1024}, {34049.99, 1024}, {34050.0, 2048},   {44100.0, 2048},  {67999.99, 2048},
        {68000.0, 4096}, {96000.0, 4096},  {135999.99, 4096}, {136000.0, 8192}, {384000.0, 8192}};
    for (const auto& [rate, length] : cases)
    {
        EXPECT_EQ (TarquelVR5812AudioProcessor::rampLengthForSampleRate (rate), length) << rate;
        // Preparing at each rate must leave the processor with the same length as the static rule.
        prepare (rate);
        EXPECT_EQ (processor.getRampLength(), length) << rate;
    }
}

TEST_F (ProcessorFixture, UnpreparedProcessorPassesAudioAndSuspendedProcessorIsSilent)
{
    // Before prepare, the block comes back unchanged.
    auto out = process (64);
    EXPECT_EQ (out.getSample (0, 10), 0.25f);
    EXPECT_EQ (out.getSample (1, 10), -0.5f);

    // Fully dry at 1x the models hand the input back unchanged.
    setParameter (TarquelVR5812AudioProcessor::dryWetIndex, 0.0f);
    // Because fully dry was set before preparing, it is already in effect for the first prepared
    // block.
    prepare();
    // While suspended the output is silence; after resuming, the last sample is the input again.
    processor.suspendProcessing (true);
    out = process (64);
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);
    processor.suspendProcessing (false);
    out = process (64);
    EXPECT_EQ (out.getSample (1, 63), -0.5f);
}

TEST_F (ProcessorFixture, OnOffRampMovesByOneRampStepPerSample)
{
    // A 4096-sample block at 44.1 kHz still uses the 2048-sample ramp, so the gain moves 1/2048
    // per sample.
    prepare (44100.0, 4096);
    process (16);
    EXPECT_EQ (processor.getBypassGain(), 1.0f);

    // Turning off starts a ramp from 1 toward 0; 1024 samples take it halfway.
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 0.0f);
    process (1024);

    // The running single-precision sum of -1/2048, as the audio path accumulates it.
    float expected = 1.0f;
    for (int i = 0; i < 1024; ++i)
        expected += -1.0f / 2048.0f;
    // Exact equality holds only if the processor adds the same float step on every sample; the
    // near check confirms the midpoint of 0.5.
    EXPECT_EQ (processor.getBypassGain(), expected);
    EXPECT_NEAR (processor.getBypassGain(), 0.5f, 1e-6f);

    // The next 1024 samples complete the 2048-sample ramp, and the gain reaches exactly 0.
    process (1024);
    EXPECT_EQ (processor.getBypassGain(), 0.0f);

    // Fully dry: the block is the input, untouched.
    auto out = process (32, 0.3f, -0.7f);
    EXPECT_EQ (out.getSample (0, 31), 0.3f);
    EXPECT_EQ (out.getSample (1, 31), -0.7f);

    // Turning back on ramps up over another 2048 samples to exactly 1.
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 1.0f);
    process (2048);
    EXPECT_EQ (processor.getBypassGain(), 1.0f);
}

TEST_F (ProcessorFixture, ReachingFullyDryClearsTheActiveModel)
{
    prepare (44100.0, 512);
    // Selecting type 4 and running 4096 samples lets its 2048-sample crossfade finish before the
    // sine starts.
    setType (4);
    process (4096);

    int sampleIndex = 0;
    // sampleIndex carries across calls, so the sine stays continuous from block to block; both
    // channels get the same signal.
    const auto playSine = [&] (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            for (int i = 0; i < 512; ++i, ++sampleIndex)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * std::sin ((float)sampleIndex * 0.07f));
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }
    };

    // The model's filters hold the sine's tail when the ramp reaches dry after 2048 samples.
    playSine (8);
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 0.0f);
    // Four 512-sample blocks cover the 2048-sample ramp, so the gain reaches 0 inside this call.
    playSine (4);
    ASSERT_EQ (processor.getBypassGain(), 0.0f);

    // A cleared model answers silence with (near) silence; with the tail it would ring on.
    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    // The model is driven directly, outside processBlock, with silent buffers, and only the left
    // output is checked.
    processor.getModel (4)->processStereo (left.data(), right.data(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_LT (std::abs (left[(size_t)i]), 1e-6f) << i;
}

TEST_F (ProcessorFixture, OnOffRampReversedMidwayStartsAFullRampFromTheCurrentGain)
{
    prepare (44100.0, 512);
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 0.0f);
    // 512 of the 2048 ramp samples take the gain from 1 down to 0.75.
    process (512);
    const auto midway = processor.getBypassGain();
    EXPECT_NEAR (midway, 0.75f, 1e-6f);

    // Reversed at 0.75, the ramp runs a full 2048 samples from the current gain (a step of
    // 0.25/2048), so after 2047 samples it is still below 1 and after 2048 it reaches 1.
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 1.0f);
    process (2047);
    EXPECT_LT (processor.getBypassGain(), 1.0f);
    process (1);
    EXPECT_NEAR (processor.getBypassGain(), 1.0f, 1e-6f);
}

TEST_F (ProcessorFixture, TypeChangeCrossfadesOverTheRampLength)
{
    prepare (44100.0, 512);
    EXPECT_EQ (processor.getActiveModelIndex(), 0);

    setType (4);
    // After one sample the crossfade gain is one 1/2048 step below 1; model 4 is only selected,
    // and model 0 stays active.
    process (1);
    EXPECT_TRUE (processor.isModelCrossfading());
    EXPECT_EQ (processor.getSelectedModelIndex(), 4);
    EXPECT_EQ (processor.getActiveModelIndex(), 0);
    EXPECT_EQ (processor.getCrossfadeGain(), 1.0f - 1.0f / 2048.0f);

    // 2046 more samples make 2047 in all; the 2048th ends the crossfade at gain 0 and makes model
    // 4 active.
    process (2046);
    EXPECT_TRUE (processor.isModelCrossfading());
    process (1);
    EXPECT_FALSE (processor.isModelCrossfading());
    EXPECT_EQ (processor.getCrossfadeGain(), 0.0f);
    EXPECT_EQ (processor.getActiveModelIndex(), 4);
}

TEST_F (ProcessorFixture, TypeChangeDuringACrossfadeRestartsFromTheActiveModel)
{
    prepare (44100.0, 512);
    setType (1);
    process (1000);
    // Model 1 never became active during its 1000-sample fade, so switching to type 2 restarts a
    // full fade from active model 0, again starting at 1 minus 1/2048.
    setType (2);
    process (1);
    EXPECT_EQ (processor.getActiveModelIndex(), 0);
    EXPECT_EQ (processor.getSelectedModelIndex(), 2);
    EXPECT_EQ (processor.getCrossfadeGain(), 1.0f - 1.0f / 2048.0f);

    // 2047 more samples complete 2048 and make model 2 active.
    process (2047);
    EXPECT_EQ (processor.getActiveModelIndex(), 2);
    EXPECT_FALSE (processor.isModelCrossfading());
}

TEST_F (ProcessorFixture, ChangesBeforePreparingAreStoredAndSelectTheModelWithoutCrossfade)
{
    // Unprepared, the change is stored in program 0, channel A, as 0.75.
    setType (3);
    EXPECT_EQ (processor.getProgram (0).getValue (0, 2), 0.75f);
    // Model 1 still holds the default distortion of 0.5 before the knob is moved.
    EXPECT_EQ (processor.getModel (1)->getParameter (ModelParameter::Distortion), 0.5f);

    setParameter (TarquelVR5812AudioProcessor::distortionIndex, 0.8f);
    const auto snapped =
        processor.getParameterObject (TarquelVR5812AudioProcessor::distortionIndex)->getValue();
    EXPECT_NEAR (snapped, 0.8f, 1e-6f);
    // Each of the five models gets the same snapped distortion value, not only the selected one.
    for (int m = 0; m < 5; ++m)
        EXPECT_EQ (processor.getModel (m)->getParameter (ModelParameter::Distortion), snapped);

    // After prepare, the stored type 3 is active from the first block, with no crossfade.
    prepare();
    process (8);
    EXPECT_EQ (processor.getActiveModelIndex(), 3);
    EXPECT_FALSE (processor.isModelCrossfading());
}

TEST_F (ProcessorFixture, ProgramChangeAppliesStoredValuesAndSetsTheEditorFlags)
{
    prepare();
    auto& program = processor.getProgram (5);
    program.setActiveChannel (1);
    // Choice 2 is stored in the normalising rule's form, 2/4.000001, on channel B of program 5,
    // which is made active.
    program.setValue (1, TarquelVR5812AudioProcessor::distortionTypeIndex, 2.0f / 4.000001f);
    program.setValue (1, TarquelVR5812AudioProcessor::toneIndex, 0.125f);

    // Indices outside 0..11 are ignored: the current program stays 0 and no editor flag is raised.
    for (int bad : {12, -1, 1000})
    {
        processor.setCurrentProgram (bad);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_FALSE (processor.programChanged_.load());
        EXPECT_FALSE (processor.valuesChanged_.load());
    }

    // A valid change raises all three flags and pushes the stored channel's values into the
    // parameters and into every model, here model 4 as well as the selected model 2.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (processor.programChanged_.load());
    EXPECT_TRUE (processor.valuesChanged_.load());
    EXPECT_TRUE (processor.abChanged_.load());
    EXPECT_EQ (processor.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)->getValue(), 0.125f);
    EXPECT_EQ (processor.getModel (4)->getParameter (ModelParameter::Tone), 0.125f);

    // The load selects the model at once, without a crossfade.
    EXPECT_EQ (processor.getActiveModelIndex(), 2);
    EXPECT_FALSE (processor.isModelCrossfading());
    // Processing after the load still starts no crossfade, and the models report being in sync.
    process (4);
    EXPECT_FALSE (processor.isModelCrossfading());
    EXPECT_TRUE (processor.areModelsInSync());

    // A change on the current program's active channel is stored there.
    setParameter (TarquelVR5812AudioProcessor::levelIndex, 0.25f);
    EXPECT_EQ (program.getValue (1, TarquelVR5812AudioProcessor::levelIndex), 0.25f);
    EXPECT_EQ (program.getValue (0, TarquelVR5812AudioProcessor::levelIndex), 0.5f);
}

TEST_F (ProcessorFixture, NonFiniteParameterValuesNeverReachProgramsOrModels)
{
    prepare();
    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.25f);
    // NaN and both infinities are sent in turn after a finite 0.25; none replaces 0.25 in program
    // 0 or in any of the five models, and the parameter's own value stays finite.
    for (float bad : {std::nanf (""), INFINITY, -INFINITY})
    {
        setParameter (TarquelVR5812AudioProcessor::toneIndex, bad);
        EXPECT_EQ (processor.getProgram (0).getValue (0, TarquelVR5812AudioProcessor::toneIndex), 0.25f);
        EXPECT_TRUE (std::isfinite (
            processor.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)->getValue()));
        for (int m = 0; m < 5; ++m)
            EXPECT_EQ (processor.getModel (m)->getParameter (ModelParameter::Tone), 0.25f);
    }
}

TEST_F (ProcessorFixture, MonoInputIsProcessedInMonoAndCopiedToTheSecondOutput)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // A mono-in, stereo-out layout is accepted before preparing.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    prepare();

    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, std::sin ((float)i * 0.1f));
        // Channel 1 is filled with 99 so that a copy of channel 0 can be told apart from the
        // input.
        buffer.setSample (1, i, 99.0f);
    }
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i));

    // Fully dry, the same copy holds.
    setParameter (TarquelVR5812AudioProcessor::onBypassIndex, 0.0f);
    // Forty 64-sample blocks make 2560 samples, past the 2048-sample on/off ramp, so the processor
    // ends fully dry.
    for (int b = 0; b < 40; ++b)
        processor.processBlock (buffer, midi);
    // Channel 1 is set to 99 again before a dry block, to show the copy still happens when fully
    // dry.
    buffer.setSample (1, 5, 99.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (1, 5), buffer.getSample (0, 5));
}

TEST_F (ProcessorFixture, BlockLongerThanPreparedIsProcessed)
{
    setParameter (TarquelVR5812AudioProcessor::dryWetIndex, 0.0f);
    // Prepared for 64-sample blocks, then given 4096 samples in one block; fully dry, both
    // channels come back unchanged at the last sample.
    prepare (48000.0, 64);
    auto out = process (4096, 0.1f, 0.2f);
    EXPECT_EQ (out.getSample (0, 4095), 0.1f);
    EXPECT_EQ (out.getSample (1, 4095), 0.2f);
}

TEST_F (ProcessorFixture, AaxPluginIdsFollowTheBusConfiguration)
{
    // Packs four characters into an int32, with the first character in the top byte.
    const auto code = [] (const char* c)
    {
        return (juce::int32) ((juce::uint32)c[0] << 24 | (juce::uint32)c[1] << 16 | (juce::uint32)c[2] << 8 |
                              (juce::uint32)c[3]);
    };
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    // Mono-to-mono gives the base id plus one; stereo, and mono in with stereo out, give the base
    // id itself; the boolean selects the other base code.
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (mono, mono, false), code ("jcaa") + 1);
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (stereo, stereo, false), code ("jcaa"));
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (mono, stereo, false), code ("jcaa"));
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (mono, mono, true), code ("jyaa") + 1);
    EXPECT_EQ (processor.getAAXPluginIDForMainBusConfig (stereo, stereo, true), code ("jyaa"));
}

TEST (ProcessorLifetime, ConstructedAndDestroyedWithoutPreparing)
{
    // Three processors are built and destroyed in turn without prepareToPlay, and each reports
    // itself unprepared.
    for (int i = 0; i < 3; ++i)
    {
        auto processor = std::make_unique<TarquelVR5812AudioProcessor>();
        EXPECT_FALSE (processor->isPrepared());
    }
}

TEST_F (ProcessorFixture, AbSwitchAppliesTheOtherChannelLikeAProgramChange)
{
    prepare();
    auto& program = processor.getCurrentProgramRecord();
    // Channel B of the current program gets type 3 (3/4.000001) and distortion 0.9, and the flags
    // are cleared so that only the switch's own effect shows.
    program.setValue (1, TarquelVR5812AudioProcessor::distortionTypeIndex, 3.0f / 4.000001f);
    program.setValue (1, TarquelVR5812AudioProcessor::distortionIndex, 0.9f);
    processor.programChanged_ = processor.valuesChanged_ = processor.abChanged_ = false;

    // Channel 2 does not exist; the call changes nothing and raises no flag.
    processor.switchActiveChannel (2);
    EXPECT_EQ (program.getActiveChannel(), 0);
    EXPECT_FALSE (processor.valuesChanged_.load());

    // Switching to B loads it like a program change: values applied, model 3 active at once with
    // no crossfade, and the models in sync.
    processor.switchActiveChannel (1);
    EXPECT_EQ (program.getActiveChannel(), 1);
    EXPECT_EQ (processor.getParameterObject (TarquelVR5812AudioProcessor::distortionIndex)->getValue(), 0.9f);
    EXPECT_EQ (processor.getActiveModelIndex(), 3);
    EXPECT_FALSE (processor.isModelCrossfading());
    EXPECT_TRUE (processor.areModelsInSync());
    EXPECT_TRUE (processor.valuesChanged_.load());
    EXPECT_TRUE (processor.programChanged_.load());
    EXPECT_FALSE (processor.abChanged_.load()); // the editor's switch already shows the channel

    // Channel A kept its own values.
    processor.switchActiveChannel (0);
    EXPECT_EQ (processor.getParameterObject (TarquelVR5812AudioProcessor::distortionIndex)->getValue(), 0.5f);
    EXPECT_EQ (processor.getActiveModelIndex(), 0);
}

// A host's value between a stepped parameter's steps (automation, a generic control) plays the
// step it rounds to; the program stores that step, so the state saved afterwards reopens playing
// the same. A continuous parameter keeps the value as the host gave it.
TEST (ProcessorHostValues, AValueBetweenStepsIsStoredAsTheStepItPlays)
{
    using Processor = TarquelVR5812AudioProcessor;
    struct Case
    {
        int index;
        float hostValue;
        int step; // the step it plays: on/off 0 or 1, else the choice
    };
    // For on/off, 0.5 is the cut: 0.49 plays off and 0.5 plays on. The type value is multiplied by
    // 4 and rounded half-even, e.g. 0.625 gives 2.5, which rounds to 2, and 0.3 gives 1.2, which
    // rounds to 1. Oversampling is multiplied by 3, e.g. 0.5 gives 1.5, which rounds to 2.
    const Case cases[] = {
        {Processor::onBypassIndex, 0.3f, 0},       {Processor::onBypassIndex, 0.49f, 0},
        {Processor::onBypassIndex, 0.5f, 1},       {Processor::onBypassIndex, 0.7f, 1},
        {Processor::distortionTypeIndex, 0.3f, 1}, {Processor::distortionTypeIndex, 0.625f, 2},
        {Processor::distortionTypeIndex, 0.9f, 4}, {Processor::oversamplingIndex, 0.3f, 1},
        {Processor::oversamplingIndex, 0.5f, 2},   {Processor::oversamplingIndex, 0.99f, 3},
    };

    // The step a parameter plays, by the processor's own rules.
    const auto playedStep = [] (const Processor& p, int index)
    {
        const auto* parameter = p.getParameterObject (index);
        if (index == Processor::onBypassIndex)
            return static_cast<const juce::AudioProcessorParameter*> (parameter)->getValue() >= 0.5f ? 1 : 0;
        // Other stepped parameters map back to their plain range and round half-even.
        return dspmath::roundHalfEven ((double)parameter->convertFrom0to1 (parameter->getValue()));
    };
    const auto checkPlays = [&] (Processor& p, const Case& c)
    {
        EXPECT_EQ (playedStep (p, c.index), c.step);
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        // A silent 4096-sample block is long enough for a 2048-sample ramp at 44.1 kHz to finish,
        // so the bypass gain lands on 0 or 1 and the selected model shows.
        buffer.clear();
        p.processBlock (buffer, midi);
        if (c.index == Processor::onBypassIndex)
        {
            EXPECT_EQ (p.getBypassGain(), (float)c.step);
        }
        if (c.index == Processor::distortionTypeIndex)
        {
            EXPECT_EQ (p.getSelectedModelIndex(), c.step);
        }
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.index) + " at " + juce::String (c.hostValue));
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 4096);
        processor.prepareToPlay (44100.0, 4096);
        auto* parameter = processor.getParameterObject (c.index);
        parameter->setValueNotifyingHost (c.hostValue);
        checkPlays (processor, c);

        const auto& program = processor.getCurrentProgramRecord();
        // The program holds the step's normalised value, not the host's in-between value.
        EXPECT_EQ (program.getValue (program.getActiveChannel(), c.index),
                   parameter->convertTo0to1 ((float)c.step));

        juce::MemoryBlock state;
        // The saved state is loaded into a fresh, prepared processor, which must play the same
        // step.
        processor.getStateInformation (state);
        Processor reopened;
        reopened.setRateAndBufferSizeDetails (44100.0, 4096);
        reopened.prepareToPlay (44100.0, 4096);
        reopened.setStateInformation (state.getData(), (int)state.getSize());
        checkPlays (reopened, c);
    }

    Processor processor;
    // A continuous parameter, tone, on an unprepared processor is stored exactly as given.
    processor.getParameterObject (Processor::toneIndex)->setValueNotifyingHost (0.123456f);
    EXPECT_EQ (processor.getProgram (0).getValue (0, Processor::toneIndex), 0.123456f);
}
