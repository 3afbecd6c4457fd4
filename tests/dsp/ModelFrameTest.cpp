/*
 * Drives RatDistortion2 through the ModelFrame behaviour it shares: parameter mapping, on/off and
 * silence fades, the clip indicator and input meter, dry/wet bypass, splitting of long blocks, and
 * the deferred oversampling switch. Each test prepares the model with the same call order, feeds
 * it steady sines, and reads the fade state, gains and active indices back through getters. An
 * oversampling request is recorded by updateParameter. It takes effect on the audio side only
 * after a fade to silence and a hold of silence, then fades back in.
 */
#include "dsp/rat/RatDistortion2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Rate and block size come first, then reset and applyAllParameters, so parameters set before this
// call take effect.
void prepare (ModelFrame& model, float sampleRate = 44100.0f, int blockSize = 512)
{
    model.setSampleRate (sampleRate);
    model.setBlockSize (blockSize, true);
    model.reset();
    model.applyAllParameters();
}

std::vector<float> sine (int n, float amplitude = 0.5f, float phase = 0.0f)
{
    std::vector<float> v ((size_t)n);
    for (int i = 0; i < n; ++i)
        v[(size_t)i] = amplitude * std::sin (0.0313f * (float)i + phase);
    return v;
}

// Runs blocks of a steady sine through the model and returns the largest output magnitude.
float runBlocks (ModelFrame& model, int blocks, int blockSize = 512)
{
    // The peak is taken over both channels of every block.
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        auto left = sine (blockSize);
        auto right = sine (blockSize, 0.5f, 1.0f);
        model.processStereo (left.data(), right.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
            peak = std::max ({peak, std::abs (left[(size_t)i]), std::abs (right[(size_t)i])});
    }
    return peak;
}
} // namespace

TEST (ModelFrame, StartsWithTheDefaultParametersAndNamesThem)
{
    RatDistortion2 model;
    const float expected[] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (model.getParameter (i), expected[i]) << i;

    EXPECT_EQ (model.getName(), "RatDistortion2");
    EXPECT_EQ (model.getParameterName (6), "Oversampling");
    EXPECT_EQ (model.getParameterName (7), "");
    EXPECT_EQ (model.getDefaultValue (7), 0.0f);
    EXPECT_TRUE (model.isOn());
}

TEST (ModelFrame, MapsOnStateAndOversamplingValues)
{
    RatDistortion2 model;
    model.setParameter (0, 0.5f);
    EXPECT_FALSE (model.isOn()); // strictly greater than one half
    model.setParameter (0, 0.5000001f);
    EXPECT_TRUE (model.isOn());

    const struct
    {
        float value;
        int index;
    } cases[] = {{1.0f / 3.0f, 1}, {2.0f / 3.0f, 2}, {1.0f, 3}, {0.5f, 2}, {0.8333333f, 2}, {0.0f, 0}};
    for (const auto& c : cases)
    {
        model.setParameter (6, c.value);
        EXPECT_EQ (model.getOversamplingFactorIndex(), c.index) << c.value;
    }

    // Nothing changes outside the seven parameters.
    model.setParameter (7, 1.0f);
    model.updateParameter (7);
    EXPECT_EQ (model.getParameter (7), 0.0f);
}

TEST (ModelFrame, FadeLengthsFollowTheRate)
{
    // 198 and 215 samples are both about 4.5 ms. 11025 is a quarter second at 44.1 kHz.
    EXPECT_EQ (ModelFrame::onOffFadeLength (44100.0f), 198);
    EXPECT_EQ (ModelFrame::onOffFadeLength (48000.0f), 215);
    EXPECT_EQ (ModelFrame::silenceFadeLength (44100.0f), 11025);

    RatDistortion2 model;
    prepare (model, 48000.0f);
    model.setParameter (0, 0.0f);
    model.updateParameter (0);
    // An empty block lets the model take up the new on state without audio, so the fade can be
    // read back.
    model.processStereo (nullptr, nullptr, 0);
    EXPECT_EQ (model.getFadeLength(), 215);
    EXPECT_EQ (model.getFadeState(), ModelFrame::FadingOut);
}

TEST (ModelFrame, FadingOutEndsOnTheInputAndBypassesBitIdentically)
{
    RatDistortion2 model;
    prepare (model);
    runBlocks (model, 4);

    model.setParameter (0, 0.0f);
    model.updateParameter (0);
    auto left = sine (512);
    auto right = sine (512, 0.5f, 1.0f);
    const auto inLeft = left;
    const auto inRight = right;
    // The 198-sample fade at 44.1 kHz ends inside this block. Sample 10 is still mixed, and from
    // sample 200 on the output is the input exactly.
    model.processStereo (left.data(), right.data(), 512);

    EXPECT_EQ (model.getFadeState(), ModelFrame::Bypassed);
    EXPECT_NE (left[10], inLeft[10]);
    for (size_t i = 200; i < 512; ++i)
        ASSERT_EQ (left[i], inLeft[i]) << i;

    // Bypassed: untouched, meter frozen.
    const float level = model.getInputLevel();
    auto l2 = sine (512, 0.9f);
    auto r2 = sine (512, 0.9f, 2.0f);
    const auto in2 = l2;
    model.processStereo (l2.data(), r2.data(), 512);
    EXPECT_EQ (l2, in2);
    // The meter keeps the level it had when the bypass began.
    EXPECT_EQ (model.getInputLevel(), level);

    // Mono processing while bypassed also leaves the buffer as it was.
    model.processMono (l2.data(), 512);
    EXPECT_EQ (l2, in2);
}

TEST (ModelFrame, ClipIndicatorHoldsForFiveSecondsOfBlocks)
{
    RatDistortion2 model;
    prepare (model);

    std::vector<float> left (512, 0.0f), right (512, 0.0f);
    left[100] = 1.0f; // InputVolume 0.5 is unity gain
    model.processStereo (left.data(), right.data(), 512);

    // The lit count includes the block that holds the peak.
    int litBlocks = model.getClipIndicator() == 1.0f ? 1 : 0;
    for (int b = 0; b < 500; ++b)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        model.processStereo (left.data(), right.data(), 512);
        if (model.getClipIndicator() == 1.0f)
            ++litBlocks;
        else
            break;
    }
    // 431 blocks of 512 are 220672 samples. Five seconds at 44.1 kHz, 220500 samples, falls inside
    // block 431, so the next block finds the indicator dark.
    EXPECT_EQ (litBlocks, 431);
}

TEST (ModelFrame, InputLevelStaysWithinOneAndDecaysToExactZero)
{
    RatDistortion2 model;
    prepare (model);
    model.setParameter (1, 1.0f); // gain 2: the loud input would read 6 unbounded
    model.applyAllParameters();

    std::vector<float> block (512, 3.0f);
    model.processMono (block.data(), 512);
    // Clamped at 1; a sample that only equals the level lets it decay one step.
    EXPECT_LE (model.getInputLevel(), 1.0f);
    EXPECT_GT (model.getInputLevel(), 0.9998f);

    float previous = model.getInputLevel();
    bool reachedZero = false;
    for (int b = 0; b < 400 && !reachedZero; ++b)
    {
        std::fill (block.begin(), block.end(), 0.0f);
        model.processMono (block.data(), 512);
        const float level = model.getInputLevel();
        ASSERT_LE (level, previous);
        reachedZero = level == 0.0f;
        if (!reachedZero)
        {
            // Until it reaches exactly zero, the level never drops below 2e-8, so it ends with a
            // jump to zero rather than tailing off through ever smaller values.
            ASSERT_GE (level, 2e-8f);
        }
        previous = level;
    }
    EXPECT_TRUE (reachedZero);
}

TEST (ModelFrame, DryWetZeroGivesTheInputBitIdenticalAtFactorOne)
{
    for (float inputVolume : {0.0f, 0.5f, 1.0f})
    {
        RatDistortion2 model;
        // These are set before prepare, whose applyAllParameters applies them. Oversampling stays
        // at its default of 0.
        model.setParameter (1, inputVolume);
        model.setParameter (5, 0.0f);
        prepare (model);

        auto left = sine (512, 0.8f);
        auto right = sine (512, 0.8f, 1.0f);
        const auto inLeft = left;
        const auto inRight = right;
        model.processStereo (left.data(), right.data(), 512);
        EXPECT_EQ (left, inLeft) << inputVolume;
        EXPECT_EQ (right, inRight) << inputVolume;
    }
}

// A block longer than the prepared size runs as blocks of that size: the same output as the
// host's own split, and nothing grows. A long block that starts silent is zeroed whole.
TEST (ModelFrame, ProcessesLongBlocksInChunksOfThePreparedSize)
{
    RatDistortion2 whole, split;
    prepare (whole, 44100.0f, 256);
    prepare (split, 44100.0f, 256);
    for (auto* model : {&whole, &split})
    {
        model->setParameter (3, 0.3f);
        model->updateParameter (3);
    }

    for (int b = 0; b < 4; ++b)
    {
        auto left = sine (1000, 0.5f, (float)b);
        auto right = sine (1000, 0.5f, 1.0f + (float)b);
        auto splitLeft = left, splitRight = right;
        whole.processStereo (left.data(), right.data(), 1000);
        // The 1000 samples are split by hand into 256, 256, 256 and 232, the chunks the whole
        // block must match.
        for (int offset = 0; offset < 1000; offset += 256)
            split.processStereo (splitLeft.data() + offset, splitRight.data() + offset,
                                 std::min (256, 1000 - offset));
        ASSERT_EQ (left, splitLeft) << b;
        ASSERT_EQ (right, splitRight) << b;
    }
    // A long block does not grow the prepared block size.
    EXPECT_EQ (whole.getBlockSize(), 256);

    // Fade to silence without a message loop: the switch waits in silence.
    whole.setParameter (6, 1.0f / 3.0f);
    whole.updateParameter (6);
    // 44 blocks of 256 are 11264 samples, past the 11025-sample fade to silence.
    runBlocks (whole, 44, 256);
    ASSERT_EQ (whole.getFadeState(), ModelFrame::Silent);

    std::vector<float> longLeft (1024, 0.5f), longRight (1024, -0.5f);
    // 1024 silent samples stay short of the 4410-sample hold at 44.1 kHz. The switch therefore
    // keeps waiting, and the whole block, not only its first chunk, comes out zero.
    whole.processStereo (longLeft.data(), longRight.data(), 1024);
    EXPECT_EQ (whole.getBlockSize(), 256);
    EXPECT_TRUE (whole.isSilenced());
    for (size_t i = 0; i < 1024; ++i)
        ASSERT_TRUE (longLeft[i] == 0.0f && longRight[i] == 0.0f) << i;
}

//==============================================================================
// The deferred oversampling switch runs on the audio side alone: no message loop anywhere here.
class OversamplingSwitch : public ::testing::Test
{
protected:
    RatDistortion2 model;

    void SetUp() override { prepare (model); }

    // Processes blocks until the model reaches the state, returning the largest step between
    // consecutive output samples of the left channel.
    float processUntil (int state, int maxBlocks = 200)
    {
        float largestStep = 0.0f;
        // -1 matches no state, so processUntil (-1, n) simply runs n blocks.
        for (int b = 0; b < maxBlocks && model.getFadeState() != state; ++b)
        {
            auto left = sine (512);
            auto right = sine (512, 0.5f, 1.0f);
            model.processStereo (left.data(), right.data(), 512);
            for (size_t i = 0; i < 512; ++i)
            {
                // lastLeft_ carries across blocks and calls, so steps at block edges count too.
                largestStep = std::max (largestStep, std::abs (left[i] - lastLeft_));
                lastLeft_ = left[i];
            }
        }
        return largestStep;
    }

    float lastLeft_ = 0.0f;
};

TEST_F (OversamplingSwitch, FadesOutStaysSilentFor100msOfSamplesReloadsAndFadesBackIn)
{
    // The largest step of the running sine sets the bar for the fade-in: no jump larger than 1.5
    // times it.
    const float normalStep = processUntil (-1, 20);

    model.setParameter (6, 1.0f);
    model.updateParameter (6);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 0); // recorded, not yet taken over

    processUntil (ModelFrame::Silent);
    ASSERT_EQ (model.getFadeState(), ModelFrame::Silent);
    // The fade to silence uses the silence length, 11025 samples at 44.1 kHz, not the 198-sample
    // on/off fade.
    EXPECT_EQ (model.getFadeLength(), 11025);

    // 4409 samples of silence keep it waiting; the 4410th (100 ms at 44.1 kHz) reloads, and the
    // same block goes on fading in.
    std::vector<float> left (4409, 0.5f), right (4409, 0.5f);
    model.processStereo (left.data(), right.data(), 4409);
    EXPECT_TRUE (model.isSilenced());
    EXPECT_EQ (model.getFadeState(), ModelFrame::Silent);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 0);

    auto in = sine (512), inRight = sine (512, 0.5f, 1.0f);
    model.processStereo (in.data(), inRight.data(), 512);
    // The first sample of this block is the 4410th of silence. The reload happens after it, and
    // the rest of the block already fades in.
    EXPECT_EQ (in[0], 0.0f);
    EXPECT_EQ (model.getFadeState(), ModelFrame::FadingInFromSilence);
    EXPECT_FALSE (model.isSilenced());
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 3);
    // The dry path, the diode stage and its reader all move to factor index 3 together.
    EXPECT_EQ (model.getDryFactorIndex(), 3);
    EXPECT_EQ (model.getDiodeStage().getReader().getFactorIndex(), 3);

    // This block ran outside processUntil, so its last sample seeds the step measure.
    lastLeft_ = in[511];
    const float stepIn = processUntil (ModelFrame::Active);
    EXPECT_EQ (model.getFadeState(), ModelFrame::Active);
    EXPECT_LE (stepIn, normalStep * 1.5f);
}

// The wait is counted at the current rate, whatever the block size.
TEST (OversamplingSwitchTiming, SilenceLastsTheHoldTimeAtEveryRateAndBlockSize)
{
    struct Case
    {
        float rate;
        int blockSize;
    };
    for (const auto c : {Case{44100.0f, 512}, Case{44100.0f, 37}, Case{96000.0f, 512}, Case{96000.0f, 4096}})
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, blocks of " + std::to_string (c.blockSize));
        RatDistortion2 model;
        prepare (model, c.rate, c.blockSize);
        // At least 20000 samples warm the model up before the request.
        runBlocks (model, 20000 / c.blockSize + 1, c.blockSize);

        model.setParameter (6, 2.0f / 3.0f);
        model.updateParameter (6);

        // Count the samples processed in the Silent state: exactly the hold time.
        int silent = 0;
        // Runs up to two seconds of samples, stopping after the first silent block that leaves the
        // Silent state.
        for (int total = 0; total < (int)c.rate * 2; total += c.blockSize)
        {
            const bool wasSilent = model.getFadeState() == ModelFrame::Silent;
            auto left = sine (c.blockSize), right = sine (c.blockSize);
            model.processStereo (left.data(), right.data(), c.blockSize);
            if (wasSilent)
            {
                int zeros = 0;
                // Only leading zeros count, so the silent run is measured up to where the fade-in
                // begins.
                while (zeros < c.blockSize && left[(size_t)zeros] == 0.0f && right[(size_t)zeros] == 0.0f)
                    ++zeros;
                silent += zeros;
                if (model.getFadeState() != ModelFrame::Silent)
                    break;
            }
        }
        // The fade-in starts from a wet gain of 0, so its first samples may be zero as well.
        EXPECT_GE (silent, ModelFrame::silenceHoldLength (c.rate));
        EXPECT_LE (silent, ModelFrame::silenceHoldLength (c.rate) + 4);
        // 2/3 maps to index 2.
        EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 2);
    }
}

TEST_F (OversamplingSwitch, ASecondRequestFadesOutFromWhereTheOutputStands)
{
    model.setParameter (6, 1.0f / 3.0f);
    model.updateParameter (6);
    processUntil (ModelFrame::FadingInFromSilence);
    processUntil (-1, 3); // fading back in, part way
    ASSERT_EQ (model.getFadeState(), ModelFrame::FadingInFromSilence);
    // The wet gain part way through the fade-in is where the next fade-out must begin.
    const float wet = model.getWetGain();
    ASSERT_GT (wet, 0.0f);
    ASSERT_LT (wet, 1.0f);

    model.setParameter (6, 2.0f / 3.0f);
    model.updateParameter (6);
    // An empty block takes up the request; the wet gain must not jump.
    model.processStereo (nullptr, nullptr, 0);
    EXPECT_EQ (model.getFadeState(), ModelFrame::FadingOutToSilence);
    EXPECT_EQ (model.getWetGain(), wet);

    // Silent again; a third request while silent counts its silence afresh, then reloads.
    processUntil (ModelFrame::Silent);
    processUntil (-1, 8); // 4096 samples: still short of the 4410 of the hold
    model.setParameter (6, 1.0f);
    model.updateParameter (6);
    // 4096 samples after the third request is again short of 4410, so it still waits. The active
    // index is still 1 from the first reload, because the second request never reloaded.
    processUntil (-1, 8);
    EXPECT_EQ (model.getFadeState(), ModelFrame::Silent);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 1);
    processUntil (ModelFrame::Active);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 3);
}

TEST_F (OversamplingSwitch, AModelThatIsOffReloadsAtItsNextBlockAndStaysBypassed)
{
    model.setParameter (0, 0.0f);
    model.applyAllParameters();
    model.setParameter (6, 2.0f / 3.0f);
    model.updateParameter (6);
    // A request to a model that is off silences it at once, and its next block reloads without any
    // fade.
    EXPECT_TRUE (model.isSilenced());

    auto left = sine (512), right = sine (512, 0.5f, 1.0f);
    const auto inLeft = left;
    model.processStereo (left.data(), right.data(), 512);
    EXPECT_EQ (left, inLeft);
    // The reload clears the silenced flag, while the off state keeps the output bypassed.
    EXPECT_FALSE (model.isSilenced());
    EXPECT_EQ (model.getFadeState(), ModelFrame::Bypassed);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 2);
}

TEST_F (OversamplingSwitch, ARequestFromAnotherThreadCompletesOnTheAudioSide)
{
    model.setParameter (6, 1.0f);
    // setParameter runs on this thread and updateParameter on another. The switch must still
    // complete through processStereo here.
    std::thread automation ([this] { model.updateParameter (6); });
    automation.join();

    processUntil (ModelFrame::Silent);
    processUntil (ModelFrame::Active);
    EXPECT_EQ (model.getFadeState(), ModelFrame::Active);
    EXPECT_EQ (model.getDiodeStage().getActiveIndex(), 3);
}

TEST_F (OversamplingSwitch, ParameterChangesFromAnotherThreadWhileAudioRuns)
{
    std::atomic<bool> running{true};
    std::thread automation (
        [&]
        {
            for (int i = 0; running.load(); ++i)
            {
                // Parameters 1 to 5 cycle through 0, 1/6, and so on up to 1. Every 50th pass moves
                // oversampling through 0, 1/3, 2/3 and 1.
                const float v = (float)(i % 7) / 6.0f;
                for (int index : {1, 2, 3, 4, 5})
                {
                    model.setParameter (index, v);
                    model.updateParameter (index);
                }
                if (i % 50 == 0)
                {
                    model.setParameter (6, (float)(i / 50 % 4) / 3.0f);
                    model.updateParameter (6);
                }
                std::this_thread::yield();
            }
        });

    // Audio runs here at the same time, and each left output sample must be finite.
    for (int b = 0; b < 200; ++b)
    {
        auto left = sine (256);
        auto right = sine (256, 0.5f, 1.0f);
        model.processStereo (left.data(), right.data(), 256);
        for (float v : left)
            ASSERT_TRUE (std::isfinite (v));
    }
    // Clearing running ends the automation loop so join can return.
    running = false;
    automation.join();
}
