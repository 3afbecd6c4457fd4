#include "../dsp/AllocationCounter.h"

#include "processor/TarquelVR5812AudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// What the message thread's timer tick does for each model: it grants the reload of a
// deferred oversampling switch once the model is silent.
void tickModelTimers (TarquelVR5812AudioProcessor& processor)
{
    for (int m = 0; m < TarquelVR5812AudioProcessor::numModels; ++m)
        if (auto* timer = dynamic_cast<juce::Timer*> (processor.getModel (m)))
            timer->timerCallback();
}

void fillSine (juce::AudioBuffer<float>& buffer, int numSamples, double& phase)
{
    for (int i = 0; i < numSamples; ++i, phase += 0.03)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.5f * (float) std::sin (phase + c));
}
} // namespace

// The audio thread never allocates while playing, including what a VST3 host does on that
// thread before a block: automation of every parameter, type and oversampling switches, on/off
// and program changes. Only a block longer than any prepared one may grow the buffers.
TEST (ProcessorRealtime, PlayingAndAutomationOnTheAudioThreadAllocateNothing)
{
    struct Layout
    {
        int ins, outs;
    };

    for (const auto layout : { Layout { 2, 2 }, Layout { 1, 2 }, Layout { 1, 1 } })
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

            if (b % 8 == 0)
                tickModelTimers (processor);
        }
        EXPECT_EQ (allocations, 0);

        // A longer block than prepared may grow the buffers once; after that it is steady again.
        // (Through VST3 a host never sends one: the wrapper's buffers hold only the prepared size.)
        juce::AudioBuffer<float> longBlock (buffer.getNumChannels(), 2048);
        fillSine (longBlock, 2048, phase);
        processor.processBlock (longBlock, midi);
        EXPECT_GT (longBlock.getMagnitude (0, 1024, 1024), 0.0f);
        for (int c = 0; c < longBlock.getNumChannels(); ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_TRUE (std::isfinite (longBlock.getSample (c, i)));

        const AllocationCounter counter;
        for (int b = 0; b < 20; ++b)
        {
            fillSine (longBlock, 2048, phase);
            processor.processBlock (longBlock, midi);
        }
        EXPECT_EQ (counter.count(), 0);
    }
}
