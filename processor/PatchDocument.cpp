// The "vornelPatch" documents of TarquelVR5812AudioProcessor: host state, current-program
// state and preset files.

#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include <cmath>
#include <optional>

// A program as a document describes it. Documents are read completely into these
// before any program record changes, so a load never leaves a program half-written;
// only what the document names is written back.
struct TarquelVR5812AudioProcessor::PatchProgram
{
    std::optional<int> activeChannel;
    std::array<std::optional<juce::String>, ProgramRecord::numChannels> presetPath;
    std::array<std::array<std::optional<float>, ProgramRecord::numValues>, ProgramRecord::numChannels> values;
};

namespace
{
bool isPatchRoot (const juce::XmlElement* document)
{
    return document != nullptr && document->getTagName().equalsIgnoreCase ("vornelPatch");
}

bool isProperties (const juce::XmlElement& element)
{
    return !element.isTextElement() && element.getTagName().equalsIgnoreCase ("Properties");
}

// Calls f for every child that is an element (text nodes are not counted).
template <typename Function>
void forEachChildElement (const juce::XmlElement& parent, Function&& f)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (!child->isTextElement())
            f (*child);
}

int clampChannel (int channel) noexcept
{
    return juce::jlimit (0, ProgramRecord::numChannels - 1, channel);
}

std::unique_ptr<juce::XmlElement> createPatchRoot()
{
    auto root = std::make_unique<juce::XmlElement> ("vornelPatch");
    root->setAttribute ("version", "1.0");
    root->createNewChildElement ("DeviceName")->addTextElement ("Tarquel VR5812");
    return root;
}

std::unique_ptr<juce::XmlElement> createProperties()
{
    auto properties = std::make_unique<juce::XmlElement> ("Properties");
    properties->setAttribute ("deviceProductID", TARQUEL_PRODUCT_ID);
    properties->setAttribute ("deviceVersion", "1.1.0");
    properties->setAttribute ("presetVersion", "1.0");
    return properties;
}
} // namespace

//==============================================================================
std::unique_ptr<juce::XmlElement> TarquelVR5812AudioProcessor::createPatch (bool isPresetFile) const
{
    auto root = createPatchRoot();
    auto properties = createProperties();
    const auto current = currentProgram_.load (std::memory_order_relaxed);

    if (isPresetFile)
    {
        writeChannelValues (*properties, current, programs_[(size_t)current].getActiveChannel());
    }
    else
    {
        properties->setAttribute ("activePreset", current);

        for (int i = 0; i < numPrograms; ++i)
        {
            auto preset = std::make_unique<juce::XmlElement> ("Preset");
            preset->setAttribute ("preset", i);
            preset->setAttribute ("activeChannel", programs_[(size_t)i].getActiveChannel());

            for (int j = 0; j < ProgramRecord::numChannels; ++j)
                writeChannel (*preset, i, j);

            properties->addChildElement (preset.release());
        }
    }

    root->addChildElement (properties.release());
    return root;
}

std::unique_ptr<juce::XmlElement> TarquelVR5812AudioProcessor::createCurrentProgramPatch() const
{
    auto root = createPatchRoot();
    auto properties = createProperties();
    const auto current = currentProgram_.load (std::memory_order_relaxed);

    properties->setAttribute ("activeChannel", programs_[(size_t)current].getActiveChannel());
    for (int j = 0; j < ProgramRecord::numChannels; ++j)
        writeChannel (*properties, current, j);

    root->addChildElement (properties.release());
    return root;
}

void TarquelVR5812AudioProcessor::writeChannel (juce::XmlElement& parent, int program, int channel) const
{
    auto* element = parent.createNewChildElement ("Channel");
    element->setAttribute ("channel", channel);
    element->setAttribute ("presetPath", programs_[(size_t)program].getPresetPath (channel));
    writeChannelValues (*element, program, channel);
}

void TarquelVR5812AudioProcessor::writeChannelValues (juce::XmlElement& parent, int program,
                                                      int channel) const
{
    for (const auto& info : parameterInfos_)
        writeValueElement (parent, program, channel, info.index, info.numSteps, info.isDiscrete);
}

void TarquelVR5812AudioProcessor::writeValueElement (juce::XmlElement& parent, int program, int channel,
                                                     int index, int numSteps, bool isDiscrete) const
{
    auto* element = parent.createNewChildElement ("Value");
    element->setAttribute ("property", getParameterInfoName (index));
    element->setAttribute ("type", numSteps == 0 ? "boolean" : "number");

    const auto value = programs_[(size_t)program].getValue (channel, index);
    element->addTextElement (patchtext::formatValue (value, numSteps, isDiscrete));
}

//==============================================================================
// A "Value" names its parameter by the value of its first attribute, whatever that
// attribute is called; tags and the "type" attribute are not examined.
void TarquelVR5812AudioProcessor::readChannelValues (const juce::XmlElement* first, PatchProgram& program,
                                                     int channel) const
{
    for (auto* element = first; element != nullptr; element = element->getNextElement())
    {
        const auto name = element->getAttributeValue (0);
        for (const auto& info : parameterInfos_)
            if (name == info.name)
                program.values[(size_t)channel][(size_t)info.index] =
                    patchtext::denormaliseValue (element->getAllSubText(), info);
    }
}

void TarquelVR5812AudioProcessor::applyValuesToParameters (const juce::XmlElement* first, HostNotice& notice)
{
    PatchProgram staged;
    readChannelValues (first, staged, 0);

    for (const auto& info : parameterInfos_)
        if (const auto& value = staged.values[0][(size_t)info.index])
            writeParameterForHost (notice, info.index, *value);
}

bool TarquelVR5812AudioProcessor::lookUpValueElement (const juce::XmlElement& element, int& numSteps,
                                                      float& value) const
{
    const auto name = element.getAttributeValue (0);
    const auto& program = programs_[(size_t)currentProgram_.load (std::memory_order_relaxed)];

    for (const auto& info : parameterInfos_)
    {
        if (name == info.name)
        {
            numSteps = info.numSteps;
            value = program.getValue (program.getActiveChannel(), info.index);
            return true;
        }
    }

    return false;
}

void TarquelVR5812AudioProcessor::commitPatchProgram (int index, const PatchProgram& staged)
{
    auto& program = programs_[(size_t)index];

    if (staged.activeChannel)
        program.setActiveChannel (*staged.activeChannel);

    for (int j = 0; j < ProgramRecord::numChannels; ++j)
    {
        if (const auto& path = staged.presetPath[(size_t)j])
            program.setPresetPath (j, *path);

        for (int k = 0; k < ProgramRecord::numValues; ++k)
            if (const auto& value = staged.values[(size_t)j][(size_t)k])
                program.setValue (j, k, *value);
    }
}

//==============================================================================
PatchLoadResult TarquelVR5812AudioProcessor::loadPatch (const juce::XmlElement* document, bool isPresetFile)
{
    if (document == nullptr)
        return patchNotRecognised;

    if (!isPatchRoot (document))
        return isPresetFile ? patchNotRecognised : stateRestored;

    return isPresetFile ? loadPresetPatch (*document) : restoreFullState (*document);
}

PatchLoadResult TarquelVR5812AudioProcessor::loadPresetPatch (const juce::XmlElement& document)
{
    const juce::XmlElement* properties = nullptr;
    forEachChildElement (document,
                         [&] (const juce::XmlElement& child)
                         {
                             if (properties == nullptr && isProperties (child))
                                 properties = &child;
                         });

    if (properties == nullptr)
        return patchNotRecognised;

    if (properties->getAttributeValue (0) != TARQUEL_PRODUCT_ID)
        return patchWrongDevice;

    auto notice = beginHostNotice();
    suspendProcessing (true);
    setModelsInSync (false);
    applyValuesToParameters (properties->getFirstChildElement(), notice);
    if (isPrepared())
        resyncModels (false);
    suspendProcessing (false);
    finishHostNotice (notice);

    return properties->getAttributeValue (2).getDoubleValue() > 1.0 ? patchFromNewerVersion : patchLoaded;
}

PatchLoadResult TarquelVR5812AudioProcessor::restoreFullState (const juce::XmlElement& document)
{
    std::array<PatchProgram, numPrograms> staged;
    int chosenProgram = 0;
    int chosenChannel = 0;

    forEachChildElement (
        document,
        [&] (const juce::XmlElement& properties)
        {
            if (!isProperties (properties))
                return;

            const auto activePreset = patchtext::readInteger (properties.getAttributeValue (3));
            int i = 0;

            // Elements past the twelfth program and the second channel have nowhere to go.
            forEachChildElement (
                properties,
                [&] (const juce::XmlElement& preset)
                {
                    const auto program = i++;
                    if (program >= numPrograms)
                        return;

                    const auto activeChannel = patchtext::readInteger (preset.getAttributeValue (1));
                    staged[(size_t)program].activeChannel = clampChannel (activeChannel);
                    int j = 0;

                    forEachChildElement (preset,
                                         [&] (const juce::XmlElement& channelElement)
                                         {
                                             const auto channel = j++;
                                             if (channel >= ProgramRecord::numChannels)
                                                 return;

                                             staged[(size_t)program].presetPath[(size_t)channel] =
                                                 channelElement.getAttributeValue (1);
                                             if (activePreset == program && activeChannel == channel)
                                             {
                                                 chosenProgram = program;
                                                 chosenChannel = channel;
                                             }
                                             readChannelValues (channelElement.getFirstChildElement(),
                                                                staged[(size_t)program], channel);
                                         });
                });
        });

    for (int i = 0; i < numPrograms; ++i)
        commitPatchProgram (i, staged[(size_t)i]);

    programs_[(size_t)chosenProgram].setActiveChannel (chosenChannel);
    setCurrentProgram (chosenProgram);
    return stateRestored;
}

bool TarquelVR5812AudioProcessor::loadCurrentProgramPatch (const juce::XmlElement* document)
{
    if (!isPatchRoot (document))
        return false;

    const auto current = currentProgram_.load (std::memory_order_relaxed);
    PatchProgram staged;
    int j = 0; // counts channels across every "Properties"

    forEachChildElement (
        *document,
        [&] (const juce::XmlElement& properties)
        {
            if (!isProperties (properties))
                return;

            staged.activeChannel = clampChannel (patchtext::readInteger (properties.getAttributeValue (3)));

            forEachChildElement (
                properties,
                [&] (const juce::XmlElement& channelElement)
                {
                    const auto channel = j++;
                    if (channel >= ProgramRecord::numChannels)
                        return;

                    staged.presetPath[(size_t)channel] = channelElement.getAttributeValue (1);
                    readChannelValues (channelElement.getFirstChildElement(), staged, channel);
                });
        });

    commitPatchProgram (current, staged);
    setCurrentProgram (current);
    return true;
}

bool TarquelVR5812AudioProcessor::differsFromPatch (const juce::XmlElement* document) const
{
    if (!isPatchRoot (document))
        return false;

    bool differs = false;
    forEachChildElement (*document,
                         [&] (const juce::XmlElement& properties)
                         {
                             if (differs || !isProperties (properties))
                                 return;

                             for (auto* element = properties.getFirstChildElement();
                                  element != nullptr && !differs; element = element->getNextElement())
                             {
                                 int numSteps = 0;
                                 float stored = 0.0f;
                                 if (!lookUpValueElement (*element, numSteps, stored))
                                     continue;

                                 const auto text = element->getAllSubText();
                                 const auto documentValue = patchtext::comparisonValue (text, numSteps);
                                 const auto currentValue =
                                     numSteps == 0 ? (stored > 0.0f ? 1.0f : 0.0f) : stored;
                                 differs = std::abs (documentValue - currentValue) >= 1e-5f;
                             }
                         });

    return differs;
}

//==============================================================================
void TarquelVR5812AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createPatch (false), destData);
}

void TarquelVR5812AudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    copyXmlToBinary (*createCurrentProgramPatch(), destData);
}

void TarquelVR5812AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    lastStateXml_ = patchtext::parseHostBlock (data, sizeInBytes);
    const juce::ScopedValueSetter<int> restoring (stateRestoreDepth(), stateRestoreDepth() + 1);
    if (lastStateXml_ != nullptr)
        loadPatch (lastStateXml_.get(), false);
}

void TarquelVR5812AudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    lastStateXml_ = patchtext::parseHostBlock (data, sizeInBytes);
    const juce::ScopedValueSetter<int> restoring (stateRestoreDepth(), stateRestoreDepth() + 1);
    if (lastStateXml_ != nullptr)
        loadCurrentProgramPatch (lastStateXml_.get());
}
