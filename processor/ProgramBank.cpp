/*
 * Looks up parameter records by index, resets every program and channel to "Init.tvrp" with
 * initial values, and derives host-facing names from the stored preset paths; the current program
 * index picks which record the name accessors read and write.
 */
#include "processor/ProgramBank.h"

const ParameterInfo* ProgramBank::getParameterInfo (int index) const
{
    // An out-of-range index gives nullptr instead of reading past the vector; getParameterInfoName
    // turns that into an empty name.
    return juce::isPositiveAndBelow (index, (int)parameterInfos_.size()) ? &parameterInfos_[(size_t)index]
                                                                         : nullptr;
}

juce::String ProgramBank::getParameterInfoName (int index) const
{
    const auto* info = getParameterInfo (index);
    return info != nullptr ? info->name : juce::String();
}

void ProgramBank::initialise()
{
    currentProgram_.store (0, std::memory_order_relaxed);

    for (auto& program : programs_)
    {
        program.setActiveChannel (0);

        for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
        {
            program.setPresetPath (channel, "Init.tvrp");

            for (const auto& info : parameterInfos_)
                program.setValue (channel, info.index, info.normalise (info.initialValue));
        }
    }
}

juce::String ProgramBank::getProgramName (int index) const
{
    if (!juce::isPositiveAndBelow (index, numPrograms))
        return {};

    const auto& program = programs_[(size_t)index];
    const auto path = program.getPresetPath (program.getActiveChannel());
    // Both separators are cut so either platform's paths work: "C:\Presets/Bass.tvrp" gives
    // "Bass.tvrp".
    const auto fileName =
        path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    // Only the last extension goes ("a.b.tvrp" gives "a.b"); a name without a dot stays whole.
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

juce::String ProgramBank::getCurrentPresetName() const
{
    const auto& program = getCurrentProgramRecord();
    return program.getPresetPath (program.getActiveChannel());
}

juce::String ProgramBank::getChannelPresetName (int channel) const
{
    if (!juce::isPositiveAndBelow (channel, ProgramRecord::numChannels))
        return {};

    return getCurrentProgramRecord().getPresetPath (channel);
}

void ProgramBank::setCurrentPresetName (const juce::String& name)
{
    auto& program = getCurrentProgramRecord();
    // Only the current program's active channel is renamed.
    program.setPresetPath (program.getActiveChannel(), name);
}
