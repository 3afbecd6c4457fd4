#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// JUCE's hosting needs its message manager; one for the whole run.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

juce::AudioBuffer<float> sine (int channels, int n, float frequency = 220.0f, double rate = 44100.0)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float) i / (float) rate + (float) c));
    return buffer;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}

TEST (HostedPlugin, ShowsTheEightParametersAndTwelvePrograms)
{
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Tarquel VR5812");

    struct Expected
    {
        const char* name;
        float defaultValue;
    };
    const Expected expected[] = { { "onBypass", 1.0f }, { "inputVol", 0.5f }, { "distortionType", 0.0f },
                                  { "distortion", 0.5f }, { "tone", 0.5f }, { "level", 0.5f },
                                  { "dryWet", 1.0f }, { "oversampling", 0.0f } };

    for (const auto& e : expected)
    {
        const auto index = VST3TestHost::parameterIndex (*plugin, e.name);
        ASSERT_GE (index, 0) << e.name;
        auto* parameter = plugin->getParameters()[index];
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), e.defaultValue) << e.name;
        EXPECT_FLOAT_EQ (parameter->getValue(), e.defaultValue) << e.name;
    }

    EXPECT_EQ (plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "distortionType")]->getNumSteps(), 5);

    ASSERT_EQ (plugin->getNumPrograms(), 12);
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (plugin->getProgramName (p), "Init") << p;
}

TEST (HostedPlugin, DryPathIsBitIdenticalInStereoAndMonoToStereo)
{
    // With the mix fully dry at 1x the output is the input, sample for sample.
    for (const auto& input : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (input.getDescription());
        auto plugin = VST3TestHost::load (44100.0, 512, input, juce::AudioChannelSet::stereo());
        ASSERT_NE (plugin, nullptr);
        plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "dryWet")]->setValueNotifyingHost (0.0f);

        for (int block = 0; block < 8; ++block)
        {
            auto buffer = sine (2, 512);
            const auto in = buffer;
            VST3TestHost::process (*plugin, buffer);
            if (block < 4)
                continue; // let parameter changes settle
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), in.getSample (0, i)) << i;
                const auto expectedRight = input.size() == 1 ? in.getSample (0, i) : in.getSample (1, i);
                ASSERT_EQ (buffer.getSample (1, i), expectedRight) << i;
            }
        }
    }
}

TEST (HostedPlugin, ProcessesEveryTypeWithFiniteOutput)
{
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);
    auto* type = plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "distortionType")];

    for (int t = 0; t < 5; ++t)
    {
        type->setValueNotifyingHost ((float) t / 4.0f);
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = sine (2, 512);
            VST3TestHost::process (*plugin, buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "type " << t;
        }
    }
}

TEST (HostedPlugin, StateRoundTripsBetweenInstances)
{
    auto first = VST3TestHost::load();
    ASSERT_NE (first, nullptr);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = VST3TestHost::load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_EQ (first->getParameters()[i]->getValue(), second->getParameters()[i]->getValue()) << i;
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (first->getProgramName (p), second->getProgramName (p));
}
