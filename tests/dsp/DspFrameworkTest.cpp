/*
 * Checks the life-cycle and pass-through behaviour of the ModuleBase and ModuleModel bases, and
 * the parameter layout the five pedal models share. A recording block logs which hooks reset and
 * clear call. A model with only no-op parameter hooks shows that the inherited processing leaves
 * audio untouched. A typed suite runs the same seven-parameter checks over every model.
 */
#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records the life-cycle calls so the base class's composition can be checked.
struct RecordingBlock : public ModuleBase
{
    void clearState() override { calls.push_back ("clearState"); }
    void initialise() override { calls.push_back ("initialise"); }
    void processSampleStereo (double&, double&) override {}
    void processSampleMono (double&) override {}

    // Hook names in call order. The reset test compares the whole sequence.
    std::vector<std::string> calls;
};

struct ParameterOnlyModel : public ModuleModel
{
    // Only the pure hooks are overridden, each doing nothing, so processStereo and processMono
    // come from ModuleModel itself.
    void setParameter (int, float) override {}
    void updateParameter (int) override {}
    float getDefaultValue (int) const override { return 0.0f; }
    juce::String getParameterName (int) const override { return {}; }
    void setBlockSize (int, bool) override {}
    void allocateBuffers (int, bool) override {}
    void applyAllParameters() override {}
};
} // namespace

TEST (DspFramework, ResetIsClearStateThenInitialiseAndClearIsClearState)
{
    RecordingBlock block;
    EXPECT_EQ (block.getSampleRate(), 44100.0f);
    EXPECT_EQ (block.getName(), "ModuleBase");

    // reset is expected to run clearState then initialise, and clear only clearState, giving the
    // three-entry log.
    block.reset();
    block.clear();
    EXPECT_EQ (block.calls, (std::vector<std::string>{"clearState", "initialise", "clearState"}));

    block.setSampleRate (96000.0f);
    EXPECT_EQ (block.getSampleRate(), 96000.0f);
}

TEST (DspFramework, ModelWithoutProcessingPassesAudioUnchanged)
{
    ParameterOnlyModel model;
    EXPECT_EQ (model.getName(), "ModuleModel");

    std::vector<float> left{0.25f, -1.5f, 3.0f}, right{-0.125f, 2.0f, 0.0f};
    const auto l0 = left, r0 = right;
    // Stereo, then mono on the same left buffer; neither may change a sample.
    model.processStereo (left.data(), right.data(), 3);
    model.processMono (left.data(), 3);
    EXPECT_EQ (left, l0);
    EXPECT_EQ (right, r0);
}

template <typename Model>
class PedalModels : public ::testing::Test
{
};

using ModelTypes = ::testing::Types<Distortion3Distortion2, DS1Distortion2, SuperLeadDistortion2,
                                    CrunchBoxDistortion2, RatDistortion2>;
TYPED_TEST_SUITE (PedalModels, ModelTypes);

TYPED_TEST (PedalModels, OfferTheSevenModelParameters)
{
    TypeParam model;
    const char* names[] = {"OnBypass", "InputVolume", "Distortion",  "Tone",
                           "Level",    "DryWet",      "Oversampling"};
    const float defaults[] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f};

    // Indices 0 to 6 are the seven parameters, and getParameter must already hold each default
    // before any setParameter.
    EXPECT_EQ (model.getNumParameters(), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (model.getParameterName (i), names[i]);
        EXPECT_EQ (model.getDefaultValue (i), defaults[i]);
        EXPECT_EQ (model.getParameter (i), defaults[i]);
    }

    // Indices out of range on either side give an empty name, and index 7 gives a default of 0.
    EXPECT_EQ (model.getParameterName (7), "");
    EXPECT_EQ (model.getDefaultValue (7), 0.0f);
    EXPECT_EQ (model.getParameterName (-1), "");
}
