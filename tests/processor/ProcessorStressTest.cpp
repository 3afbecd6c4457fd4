#include "processor/TarquelVR5812AudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The editor's A/B switch: the other channel of the current program becomes active.
void switchChannel (TarquelVR5812AudioProcessor& processor)
{
    processor.switchActiveChannel (1 - processor.getCurrentProgramRecord().getActiveChannel());
}
} // namespace

// The audio thread processes while other threads do what hosts and the editor do: automate
// every parameter, switch types and oversampling, change programs, switch A/B channels, load
// and save presets and host state, while the message thread runs. Run under ThreadSanitizer it
// proves the hand-overs; in a plain build it checks the output stays finite.
TEST (ProcessorStress, ConcurrentParameterTypeAndProgramChangesWhileProcessing)
{
    // This thread is the message thread (below).
    const juce::ScopedJuceInitialiser_GUI messageThread;
    TarquelVR5812AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::atomic<int> writersDone{0};

    // Writers keep going until the audio thread has run enough blocks to overlap them.
    const auto writersGoOn = [&] (int step) { return step < 2000 || blocks.load() < 2000; };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            float phase = 0.0f;
            while (running.load())
            {
                for (int i = 0; i < 256; ++i, phase += 0.05f)
                {
                    buffer.setSample (0, i, 0.5f * std::sin (phase));
                    buffer.setSample (1, i, 0.5f * std::cos (phase));
                }

                // The host wrappers call processBlock inside the callback lock.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            finite = false;
                ++blocks;
            }
        });

    std::thread automation (
        [&]
        {
            juce::Random random (1);
            for (int step = 0; writersGoOn (step); ++step)
                processor.getParameterObject (random.nextInt (8))->setValueNotifyingHost (random.nextFloat());
            ++writersDone;
        });

    std::thread editor (
        [&]
        {
            juce::Random random (2);
            for (int step = 0; writersGoOn (step); ++step)
            {
                processor.getParameterObject (TarquelVR5812AudioProcessor::distortionTypeIndex)
                    ->setValueNotifyingHost ((float)random.nextInt (5) / 4.0f);
                processor.getParameterObject (TarquelVR5812AudioProcessor::oversamplingIndex)
                    ->setValueNotifyingHost ((float)random.nextInt (4) / 3.0f);
                if (step % 10 == 0)
                    processor.setCurrentProgram (random.nextInt (12));
                if (step % 10 == 5)
                    switchChannel (processor);
                if (step % 25 == 0)
                {
                    const auto preset = processor.createPatch (true);
                    processor.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)
                        ->setValueNotifyingHost (random.nextFloat());
                    juce::ignoreUnused (processor.differsFromPatch (preset.get()));
                    processor.loadPatch (preset.get(), true);
                }
                if (step % 50 == 0)
                {
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);
                    processor.setStateInformation (state.getData(), (int)state.getSize());
                    processor.getCurrentProgramStateInformation (state);
                    processor.setCurrentProgramStateInformation (state.getData(), (int)state.getSize());
                }
                processor.getCurrentPresetName();
                processor.programChanged_ = false;
                processor.valuesChanged_ = false;
                juce::ignoreUnused (processor.getActiveModelIndex());
            }
            ++writersDone;
        });

    // A message loop, as in a host; the loads above run on other threads.
    while (writersDone.load() < 2)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    automation.join();
    editor.join();
    running = false;
    audio.join();

    EXPECT_TRUE (finite.load());
}
