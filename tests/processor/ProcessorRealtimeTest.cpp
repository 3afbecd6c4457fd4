#include "../dsp/AllocationCounter.h"

#include "processor/TarquelVR5812AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void fillSine (juce::AudioBuffer<float>& buffer, int numSamples, double& phase)
{
    for (int i = 0; i < numSamples; ++i, phase += 0.03)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.5f * (float)std::sin (phase + c));
}
} // namespace

// The audio thread never allocates while playing, including what a VST3 host does on that
// thread before a block: automation of every parameter, type and oversampling switches, on/off
// and program changes; nor for a block longer than prepared, which runs in prepared-size parts.
TEST (ProcessorRealtime, PlayingAndAutomationOnTheAudioThreadAllocateNothing)
{
    struct Layout
    {
        int ins, outs;
    };

    for (const auto layout : {Layout{2, 2}, Layout{1, 2}, Layout{1, 1}})
    {
        SCOPED_TRACE (std::to_string (layout.ins) + " -> " + std::to_string (layout.outs));
        TarquelVR5812AudioProcessor processor;
        processor.setPlayConfigDetails (layout.ins, layout.outs, 44100.0, 512);
        processor.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (juce::jmax (layout.ins, layout.outs), 2048);
        juce::MidiBuffer midi;
        juce::Random random (3);
        double phase = 0.0;

        // Every block a parameter moves, and now and then the type, the oversampling, the
        // on/off switch or the program; blocks of 1 to 512 samples.
        long allocations = 0;
        for (int b = 0; b < 3000; ++b)
        {
            const auto n = 1 + random.nextInt (512);
            fillSine (buffer, n, phase);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);

            const AllocationCounter counter;
            processor.getParameterObject (random.nextInt (TarquelVR5812AudioProcessor::numParameters))
                ->setValueNotifyingHost (random.nextFloat());
            if (b % 97 == 0)
                processor.setCurrentProgram (random.nextInt (TarquelVR5812AudioProcessor::numPrograms));
            processor.processBlock (block, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0);

        // Blocks four times longer than prepared allocate nothing either.
        juce::AudioBuffer<float> longBlock (buffer.getNumChannels(), 2048);
        const AllocationCounter counter;
        for (int b = 0; b < 20; ++b)
        {
            fillSine (longBlock, 2048, phase);
            processor.processBlock (longBlock, midi);
        }
        EXPECT_GT (longBlock.getMagnitude (0, 1024, 1024), 0.0f);
        for (int c = 0; c < longBlock.getNumChannels(); ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_TRUE (std::isfinite (longBlock.getSample (c, i)));
        EXPECT_EQ (counter.count(), 0);
    }
}

// A block longer than prepared sounds exactly as the same audio split by the host into blocks
// of the prepared size, through a type switch, an oversampling switch and an on/off ramp.
TEST (ProcessorRealtime, ALongBlockEqualsTheHostSplittingIt)
{
    TarquelVR5812AudioProcessor whole, split;
    for (auto* p : {&whole, &split})
    {
        p->setPlayConfigDetails (2, 2, 44100.0, 256);
        p->prepareToPlay (44100.0, 256);
    }

    juce::MidiBuffer midi;
    double phaseWhole = 0.0, phaseSplit = 0.0;
    for (int b = 0; b < 60; ++b)
    {
        const auto change = [b] (TarquelVR5812AudioProcessor& p)
        {
            if (b == 3)
                p.getParameterObject (TarquelVR5812AudioProcessor::distortionTypeIndex)
                    ->setValueNotifyingHost (1.0f);
            if (b == 10)
                p.getParameterObject (TarquelVR5812AudioProcessor::oversamplingIndex)
                    ->setValueNotifyingHost (1.0f);
            if (b == 40)
                p.getParameterObject (TarquelVR5812AudioProcessor::onBypassIndex)
                    ->setValueNotifyingHost (0.0f);
        };

        const int n = 1000 + 37 * (b % 5);
        juce::AudioBuffer<float> a (2, n), c (2, n);
        fillSine (a, n, phaseWhole);
        fillSine (c, n, phaseSplit);

        change (whole);
        whole.processBlock (a, midi);

        change (split);
        for (int offset = 0; offset < n; offset += 256)
        {
            juce::AudioBuffer<float> part (c.getArrayOfWritePointers(), 2, offset,
                                           juce::jmin (256, n - offset));
            split.processBlock (part, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (a.getSample (ch, i), c.getSample (ch, i))
                    << "block " << b << " channel " << ch << " sample " << i;
    }
}

// The counter the tests above rely on sees the C allocator as well as operator new. (The
// pointers are volatile so that no call can be optimised away.)
TEST (ProcessorRealtime, TheAllocationCounterSeesEveryAllocator)
{
    const auto counts = [] (auto&& allocate)
    {
        const AllocationCounter counter;
        allocate();
        return counter.count();
    };

    EXPECT_GE (counts (
                   []
                   {
                       int* volatile object = new int (1);
                       delete object;
                   }),
               1);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_GE (counts (
                   []
                   {
                       void* volatile p = std::malloc (16);
                       std::free (p);
                   }),
               1);
    EXPECT_GE (counts (
                   []
                   {
                       void* volatile p = std::calloc (8, 8);
                       std::free (p);
                   }),
               1);
    void* volatile grown = std::malloc (16);
    EXPECT_GE (counts ([&] { grown = std::realloc (grown, 4096); }), 1);
    std::free (grown);
#endif
}
