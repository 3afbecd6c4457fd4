#pragma once

#include "processor/ParameterInfo.h"
#include "processor/PatchLoadResult.h"
#include "processor/ProgramRecord.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// The host's twelve programs, each with its A and B channels, the current program, the records
// of the parameters they store, and the "vornelPatch" documents that save and restore them.
// It knows nothing of the host or the audio: loading values into parameters and models is the
// caller's part, so a document is read here completely before anything is applied.
class ProgramBank
{
public:
    static constexpr int numPrograms = 12;
    static constexpr int numParameters = ProgramRecord::numValues;

    // The parameter records, one per parameter in index order, added once at start-up.
    void addParameterInfo (const ParameterInfo& info) { parameterInfos_.push_back (info); }
    const std::vector<ParameterInfo>& getParameterInfos() const noexcept { return parameterInfos_; }
    const ParameterInfo* getParameterInfo (int index) const;
    juce::String getParameterInfoName (int index) const;

    // Every program on channel A, both channels "Init.tvrp" with the parameters' initial values,
    // and program 0 current.
    void initialise();

    int getCurrentProgram() const noexcept { return currentProgram_.load (std::memory_order_relaxed); }
    // The index is not checked: callers pass 0 to 11.
    void setCurrentProgram (int index) noexcept { currentProgram_.store (index, std::memory_order_relaxed); }

    ProgramRecord& getProgram (int index) { return programs_[(size_t)index]; }
    const ProgramRecord& getProgram (int index) const { return programs_[(size_t)index]; }
    ProgramRecord& getCurrentProgramRecord() { return programs_[(size_t)getCurrentProgram()]; }
    const ProgramRecord& getCurrentProgramRecord() const { return programs_[(size_t)getCurrentProgram()]; }

    // A program's name for the host: its active channel's preset file name without folder and
    // extension; empty outside 0 to 11.
    juce::String getProgramName (int index) const;
    juce::String getCurrentPresetName() const;
    juce::String getChannelPresetName (int channel) const;
    void setCurrentPresetName (const juce::String& name);

    //==============================================================================
    // Whether an element is a "vornelPatch" document at all.
    static bool isPatchDocument (const juce::XmlElement* document);

    // The full state (all programs) or a preset file (the current channel's values).
    std::unique_ptr<juce::XmlElement> createPatch (bool isPresetFile) const;
    // The current program's two channels.
    std::unique_ptr<juce::XmlElement> createCurrentProgramPatch() const;

    // The values a preset file names, by parameter index; the rest stay as they are.
    using PresetValues = std::array<std::optional<float>, numParameters>;
    // Reads a preset document into values: patchLoaded or patchFromNewerVersion when it can be
    // applied, else patchNotRecognised (also when a "Value" lacks "property" or "type") or
    // patchWrongDevice and values untouched.
    PatchLoadResult readPresetPatch (const juce::XmlElement& document, PresetValues& values) const;

    // Writes what a full-state document names into the programs and makes the document's
    // active channel of its active program active; returns that program, for the caller to load.
    // A document with a "Value" that lacks "property" or "type" changes nothing and returns the
    // current program.
    int restoreFullState (const juce::XmlElement& document);
    // Writes what a current-program document names into the current program; false, with
    // nothing changed, when it is no "vornelPatch" document or a "Value" lacks "property" or "type".
    bool restoreCurrentProgram (const juce::XmlElement* document);

    // Whether a preset document's values differ from the current channel's.
    bool differsFromPatch (const juce::XmlElement* document) const;

private:
    struct PatchProgram;
    void writeChannel (juce::XmlElement& parent, int program, int channel) const;
    void writeChannelValues (juce::XmlElement& parent, int program, int channel) const;
    void writeValueElement (juce::XmlElement& parent, int program, int channel,
                            const ParameterInfo& info) const;
    // False when an element of the run is no "Value" of ours.
    bool readChannelValues (const juce::XmlElement* first, PatchProgram& program, int channel) const;
    bool lookUpValueElement (const juce::XmlElement& element, int& numSteps, float& value) const;
    void commitPatchProgram (int index, const PatchProgram& program);

    std::atomic<int> currentProgram_{0};
    std::array<ProgramRecord, numPrograms> programs_;
    std::vector<ParameterInfo> parameterInfos_;
};
