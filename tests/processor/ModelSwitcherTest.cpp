/*
 * Tests the model switcher's audio-thread behaviour. A requested model crossfades in over a
 * 2048-sample ramp whatever the block size. Switching off ramps to the dry input and switching on
 * ramps back. One long block gives exactly the audio of the same samples in prepared-size blocks,
 * and processes without allocating. Each test starts from preparedSwitcher and feeds it
 * consecutive sineBlock buffers.
 */
#include "../dsp/AllocationCounter.h"

#include "processor/ModelSwitcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Every model value sits at mid-range, the mix is fully wet and oversampling is at its lowest
// setting, so the output differs from the dry input.
ModelSwitcher::Settings defaultSettings (int model = 0, bool on = true)
{
    ModelSwitcher::Settings settings;
    settings.on = on;
    settings.modelIndex = model;
    settings.values.fill (0.5f);
    settings.values[ModelParameter::DryWet] = 1.0f;
    settings.values[ModelParameter::Oversampling] = 0.0f;
    return settings;
}

// The switcher is prepared at 44.1 kHz before it is resynced; the resync sets the starting model
// and on state directly, as the off case below shows by starting dry with no ramp.
std::unique_ptr<ModelSwitcher> preparedSwitcher (int blockSize, int model = 0, bool on = true)
{
    auto switcher = std::make_unique<ModelSwitcher>();
    switcher->prepare (44100.0, blockSize);
    switcher->resync (defaultSettings (model, on), true);
    return switcher;
}

// A stereo sine that continues from block to block.
juce::AudioBuffer<float> sineBlock (int n, int& position)
{
    juce::AudioBuffer<float> buffer (2, n);
    // position is carried by reference and advances once per sample, so consecutive blocks join
    // without a jump; the right channel is the same sine shifted by one radian.
    for (int i = 0; i < n; ++i, ++position)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.4f * (float)std::sin (0.021 * position + c));
    return buffer;
}
} // namespace

TEST (ModelSwitcher, ARequestedModelCrossfadesOverTheRampLengthWhateverTheBlockSize)
{
    for (const auto blockSize : {1, 64, 512})
    {
        SCOPED_TRACE (blockSize);
        auto switcher = preparedSwitcher (blockSize);
        ASSERT_EQ (switcher->getRampLength(), 2048);

        int position = 0;
        auto block = sineBlock (blockSize, position);
        switcher->process (block, 2, 2, true);

        // A request for the model that already plays starts nothing.
        switcher->requestModel (0);
        block = sineBlock (blockSize, position);
        switcher->process (block, 2, 2, true);
        EXPECT_FALSE (switcher->isCrossfading());

        switcher->requestModel (3);
        // requestModel only records the request; the selection changes inside the next process
        // call.
        EXPECT_EQ (switcher->getSelectedModelIndex(), 0) << "the audio thread starts the switch";
        // done counts the samples processed since the request. With blocks of 512, the fourth
        // block reaches 2048: the gain is 1 - 2048/2048 = 0, the crossfade ends and model 3
        // becomes active.
        for (int done = blockSize; done <= 2048; done += blockSize)
        {
            block = sineBlock (blockSize, position);
            switcher->process (block, 2, 2, true);
            EXPECT_EQ (switcher->getSelectedModelIndex(), 3);
            EXPECT_EQ (switcher->getCrossfadeGain(), 1.0f - (float)done / 2048.0f) << done;
            EXPECT_EQ (switcher->isCrossfading(), done < 2048) << done;
            EXPECT_EQ (switcher->getActiveModelIndex(), done < 2048 ? 0 : 3) << done;
        }
    }
}

TEST (ModelSwitcher, SwitchingOffRampsToTheDryInputAndOnAgainRampsBack)
{
    auto switcher = preparedSwitcher (256);
    int position = 0;
    auto block = sineBlock (256, position);
    switcher->process (block, 2, 2, true);
    EXPECT_EQ (switcher->getBypassGain(), 1.0f);

    // Eight blocks of 256 cover the 2048-sample ramp; after the last one the gain is exactly zero.
    for (int done = 256; done <= 2048; done += 256)
    {
        block = sineBlock (256, position);
        switcher->process (block, 2, 2, false);
        EXPECT_NEAR (switcher->getBypassGain(), 1.0f - (float)done / 2048.0f, 1e-5f) << done;
    }
    EXPECT_EQ (switcher->getBypassGain(), 0.0f);

    // Fully off, the output is the input, bit for bit.
    auto dry = sineBlock (256, position);
    block = dry;
    switcher->process (block, 2, 2, false);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (block.getSample (c, i), dry.getSample (c, i)) << c << "/" << i;

    // One 256-sample block after switching on leaves the gain at 256/2048 = 0.125.
    block = sineBlock (256, position);
    switcher->process (block, 2, 2, true);
    EXPECT_NEAR (switcher->getBypassGain(), 256.0f / 2048.0f, 1e-5f);

    // A switcher resynced while off starts dry, without a ramp.
    auto off = preparedSwitcher (256, 2, false);
    EXPECT_EQ (off->getBypassGain(), 0.0f);
    EXPECT_EQ (off->getActiveModelIndex(), 2);
}

TEST (ModelSwitcher, ABlockLongerThanPreparedEqualsTheSameAudioInPreparedSizeBlocks)
{
    // Mono in to stereo out and stereo, through a crossfade and an off ramp.
    for (const auto numIns : {1, 2})
    {
        SCOPED_TRACE (numIns);
        auto whole = preparedSwitcher (256);
        auto split = preparedSwitcher (256);
        whole->requestModel (4);
        split->requestModel (4);

        int position = 0;
        const auto input = sineBlock (3000, position);

        auto wholeBuffer = input;
        {
            // The 3000-sample block is longer than the prepared 256, yet processing it must not
            // allocate.
            const AllocationCounter counter;
            whole->process (wholeBuffer, numIns, 2, true);
            whole->process (wholeBuffer, numIns, 2, false);
            EXPECT_EQ (counter.count(), 0);
        }

        auto splitBuffer = input;
        for (const auto on : {true, false})
        {
            // Twelve parts of 256 samples, the last one 3000 - 2816 = 184 samples long.
            for (int offset = 0; offset < 3000; offset += 256)
            {
                // The part points into splitBuffer's own channel memory, so each process call
                // writes its result in place.
                juce::AudioBuffer<float> part (splitBuffer.getArrayOfWritePointers(), 2, offset,
                                               juce::jmin (256, 3000 - offset));
                split->process (part, numIns, 2, on);
            }
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 3000; ++i)
                ASSERT_EQ (wholeBuffer.getSample (c, i), splitBuffer.getSample (c, i)) << c << "/" << i;
        EXPECT_EQ (whole->getActiveModelIndex(), 4);
        EXPECT_EQ (whole->getBypassGain(), split->getBypassGain());
    }

    ModelSwitcher switcher;
    // Indices below zero or past the last model (4, requested above) give null.
    EXPECT_EQ (switcher.getModel (-1), nullptr);
    EXPECT_EQ (switcher.getModel (5), nullptr);
}
