// The "vornelPatch" documents of the program bank: host state, current-program state and
// preset files.

#include "processor/PatchText.h"
#include "processor/ProgramBank.h"

#include <cmath>

// A program as a document describes it. Documents are read completely into these
// before any program record changes, so a load never leaves a program half-written;
// only what the document names is written back.
struct ProgramBank::PatchProgram
{
    std::optional<int> activeChannel;
    std::array<std::optional<juce::String>, ProgramRecord::numChannels> presetPath;
    std::array<std::array<std::optional<float>, ProgramRecord::numValues>, ProgramRecord::numChannels> values;
};

namespace
{
// A "Value" is read by the names of its attributes, wherever they stand; the other elements'
// attributes are read by position, whatever the attribute at that position is called. These are
// the positions at which they are written.
namespace attributeAt
{
constexpr int deviceProductId = 0;     // "Properties"
constexpr int presetVersion = 2;       // "Properties"
// Position 3 serves both kinds of document because createProperties always writes three attributes
// first: createPatch then adds activePreset, and createCurrentProgramPatch adds activeChannel.
constexpr int activePreset = 3;        // "Properties" of the full state
constexpr int activeChannel = 3;       // "Properties" of the current program
constexpr int presetActiveChannel = 1; // "Preset"
constexpr int channelPresetPath = 1;   // "Channel"
} // namespace attributeAt

// A "Value" names its parameter and the kind of its text; an element without both is no value of
// ours, and a document holding one is refused rather than read in part.
bool isValueElement (const juce::XmlElement& element)
{
    return element.hasAttribute ("property") && element.hasAttribute ("type");
}

bool isProperties (const juce::XmlElement& element)
{
    // The tag is compared without letter case, so "properties" is found as well; a text node has
    // no tag and is excluded first.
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
    // A channel number from a document is pulled to the nearest channel rather than refused, e.g.
    // -3 becomes 0 and 7 becomes numChannels - 1.
    return juce::jlimit (0, ProgramRecord::numChannels - 1, channel);
}

std::unique_ptr<juce::XmlElement> createPatchRoot()
{
    auto root = std::make_unique<juce::XmlElement> ("vornelPatch");
    root->setAttribute ("version", "1.0");
    // The readers skip this child because they look only for Properties children of the root.
    root->createNewChildElement ("DeviceName")->addTextElement ("Tarquel VR5812");
    return root;
}

std::unique_ptr<juce::XmlElement> createProperties()
{
    auto properties = std::make_unique<juce::XmlElement> ("Properties");
    // Written first so that it stands at position 0, where readPresetPatch compares it with
    // TARQUEL_PRODUCT_ID; the order of these three calls fixes the positions listed in
    // attributeAt.
    properties->setAttribute ("deviceProductID", TARQUEL_PRODUCT_ID);
    properties->setAttribute ("deviceVersion", "1.1.0");
    properties->setAttribute ("presetVersion", "1.0");
    return properties;
}
} // namespace

bool ProgramBank::isPatchDocument (const juce::XmlElement* document)
{
    return document != nullptr && document->getTagName().equalsIgnoreCase ("vornelPatch");
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ProgramBank::createPatch (bool isPresetFile) const
{
    auto root = createPatchRoot();
    auto properties = createProperties();
    const auto current = getCurrentProgram();

    if (isPresetFile)
    {
        // A preset file holds only the current program's active channel, written as Value elements
        // directly under Properties with no Channel or Preset element, which is the layout
        // readPresetPatch and differsFromPatch read.
        writeChannelValues (*properties, current, programs_[(size_t)current].getActiveChannel());
    }
    else
    {
        properties->setAttribute ("activePreset", current);

        for (int i = 0; i < numPrograms; ++i)
        {
            auto preset = std::make_unique<juce::XmlElement> ("Preset");
            // Readers ignore this number and take programs in document order, so the i-th element
            // under Properties fills program i.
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

std::unique_ptr<juce::XmlElement> ProgramBank::createCurrentProgramPatch() const
{
    auto root = createPatchRoot();
    auto properties = createProperties();
    const auto current = getCurrentProgram();

    // Written after createProperties' three attributes so it sits at position 3; the Channel
    // elements go directly under Properties, with no Preset level.
    properties->setAttribute ("activeChannel", programs_[(size_t)current].getActiveChannel());
    for (int j = 0; j < ProgramRecord::numChannels; ++j)
        writeChannel (*properties, current, j);

    root->addChildElement (properties.release());
    return root;
}

void ProgramBank::writeChannel (juce::XmlElement& parent, int program, int channel) const
{
    auto* element = parent.createNewChildElement ("Channel");
    element->setAttribute ("channel", channel);
    // presetPath is the second attribute, position 1, where the restore functions read it; the
    // channel number at position 0 is not read back, because channels are matched by order.
    element->setAttribute ("presetPath", programs_[(size_t)program].getPresetPath (channel));
    writeChannelValues (*element, program, channel);
}

void ProgramBank::writeChannelValues (juce::XmlElement& parent, int program, int channel) const
{
    for (const auto& info : parameterInfos_)
        writeValueElement (parent, program, channel, info);
}

void ProgramBank::writeValueElement (juce::XmlElement& parent, int program, int channel,
                                     const ParameterInfo& info) const
{
    auto* element = parent.createNewChildElement ("Value");
    element->setAttribute ("property", info.name);
    // A parameter with no steps is written as "true" or "false" text; every other parameter is
    // written as a number.
    element->setAttribute ("type", info.numSteps == 0 ? "boolean" : "number");

    const auto value = programs_[(size_t)program].getValue (channel, info.index);
    // A discrete value is written as its step: numSteps times the value, rounded, so 0.5 with 4
    // steps gives "2", which denormaliseValue reads back as 2 / 4.000001. Any other value is
    // written with five decimals.
    element->addTextElement (patchtext::formatValue (value, info.numSteps, info.isDiscrete));
}

//==============================================================================
// Tags are not examined; text between the elements is skipped.
bool ProgramBank::readChannelValues (const juce::XmlElement* first, PatchProgram& program, int channel) const
{
    // With no first element (an empty Channel or Properties), nothing is staged and the result is
    // true.
    for (auto* element = first; element != nullptr; element = element->getNextElement())
    {
        if (element->isTextElement())
            continue;
        if (!isValueElement (*element))
            return false;

        // A Value whose property matches no parameter is skipped; when a name appears twice, the
        // later Value wins, because each match overwrites the staged slot.
        const auto& name = element->getStringAttribute ("property");
        for (const auto& info : parameterInfos_)
            if (name == info.name)
                program.values[(size_t)channel][(size_t)info.index] =
                    patchtext::denormaliseValue (element->getAllSubText(), info);
    }
    return true;
}

bool ProgramBank::lookUpValueElement (const juce::XmlElement& element, int& numSteps, float& value) const
{
    if (element.isTextElement() || !isValueElement (element))
        return false;

    const auto& name = element.getStringAttribute ("property");
    const auto& program = getCurrentProgramRecord();

    for (const auto& info : parameterInfos_)
    {
        if (name == info.name)
        {
            numSteps = info.numSteps;
            // The stored value is read from the current program's active channel, the channel a
            // preset file describes.
            value = program.getValue (program.getActiveChannel(), info.index);
            return true;
        }
    }

    return false;
}

void ProgramBank::commitPatchProgram (int index, const PatchProgram& staged)
{
    auto& program = programs_[(size_t)index];

    // Only engaged optionals are written, so a parameter or path that the document leaves out
    // keeps its present value.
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
PatchLoadResult ProgramBank::readPresetPatch (const juce::XmlElement& document, PresetValues& values) const
{
    const juce::XmlElement* properties = nullptr;
    forEachChildElement (document,
                         [&] (const juce::XmlElement& child)
                         {
                             // Only the first Properties child is read; any later one is ignored.
                             if (properties == nullptr && isProperties (child))
                                 properties = &child;
                         });

    if (properties == nullptr)
        return patchNotRecognised;

    // Compared as text at position 0, whatever that attribute is called.
    if (properties->getAttributeValue (attributeAt::deviceProductId) != TARQUEL_PRODUCT_ID)
        return patchWrongDevice;

    PatchProgram staged;
    if (!readChannelValues (properties->getFirstChildElement(), staged, 0))
        return patchNotRecognised;
    // The values are handed out before the version is checked, so a newer-version result still
    // comes with the values that could be read.
    values = staged.values[0];

    // "1.0" gives 1.0 and so patchLoaded; "1.1" gives patchFromNewerVersion.
    return properties->getAttributeValue (attributeAt::presetVersion).getDoubleValue() > 1.0
               ? patchFromNewerVersion
               : patchLoaded;
}

int ProgramBank::restoreFullState (const juce::XmlElement& document)
{
    std::array<PatchProgram, numPrograms> staged;
    // When no Channel matches activePreset and its activeChannel, program 0 with channel 0 is
    // chosen.
    int chosenProgram = 0;
    int chosenChannel = 0;
    bool readable = true;

    forEachChildElement (
        document,
        [&] (const juce::XmlElement& properties)
        {
            if (!isProperties (properties))
                return;

            // Each Properties element counts programs from 0 again, so a second one writes over
            // what the first staged for the same programs.
            const auto activePreset =
                patchtext::readInteger (properties.getAttributeValue (attributeAt::activePreset));
            int i = 0;

            // Elements past the twelfth program and the second channel have nowhere to go.
            forEachChildElement (
                properties,
                [&] (const juce::XmlElement& preset)
                {
                    // Every element child counts as a program, whatever its tag.
                    const auto program = i++;
                    if (program >= numPrograms)
                        return;

                    const auto activeChannel =
                        patchtext::readInteger (preset.getAttributeValue (attributeAt::presetActiveChannel));
                    // The clamped channel is staged, while the match below compares the number as
                    // read, so an out-of-range channel never becomes the chosen one.
                    staged[(size_t)program].activeChannel = clampChannel (activeChannel);
                    int j = 0;

                    forEachChildElement (
                        preset,
                        [&] (const juce::XmlElement& channelElement)
                        {
                            const auto channel = j++;
                            if (channel >= ProgramRecord::numChannels)
                                return;

                            staged[(size_t)program].presetPath[(size_t)channel] =
                                channelElement.getAttributeValue (attributeAt::channelPresetPath);
                            if (activePreset == program && activeChannel == channel)
                            {
                                chosenProgram = program;
                                chosenChannel = channel;
                            }
                            // The read stands before the &&, so every channel is still staged
                            // after a refusal; one refused channel makes the whole document
                            // refused below.
                            readable = readChannelValues (channelElement.getFirstChildElement(),
                                                          staged[(size_t)program], channel) &&
                                       readable;
                        });
                });
        });

    // A refused document changes no program, and the current program is returned as the choice.
    if (!readable)
        return getCurrentProgram();

    for (int i = 0; i < numPrograms; ++i)
        commitPatchProgram (i, staged[(size_t)i]);

    // Set after the commit, so it overrides the active channel staged for that program; e.g.
    // activePreset 2 with Preset 2's activeChannel 1 returns 2 with channel 1 active.
    programs_[(size_t)chosenProgram].setActiveChannel (chosenChannel);
    return chosenProgram;
}

bool ProgramBank::restoreCurrentProgram (const juce::XmlElement* document)
{
    if (!isPatchDocument (document))
        return false;

    const auto current = getCurrentProgram();
    PatchProgram staged;
    int j = 0; // counts channels across every "Properties"
    bool readable = true;

    forEachChildElement (
        *document,
        [&] (const juce::XmlElement& properties)
        {
            if (!isProperties (properties))
                return;

            // A later Properties element replaces this value, while its channels go on from where
            // the earlier one stopped.
            staged.activeChannel = clampChannel (
                patchtext::readInteger (properties.getAttributeValue (attributeAt::activeChannel)));

            forEachChildElement (properties,
                                 [&] (const juce::XmlElement& channelElement)
                                 {
                                     const auto channel = j++;
                                     if (channel >= ProgramRecord::numChannels)
                                         return;

                                     staged.presetPath[(size_t)channel] =
                                         channelElement.getAttributeValue (attributeAt::channelPresetPath);
                                     readable = readChannelValues (channelElement.getFirstChildElement(),
                                                                   staged, channel) &&
                                                readable;
                                 });
        });

    if (!readable)
        return false;

    // Only the current program is written; the others are left unchanged.
    commitPatchProgram (current, staged);
    return true;
}

bool ProgramBank::differsFromPatch (const juce::XmlElement* document) const
{
    if (!isPatchDocument (document))
        return false;

    bool differs = false;
    forEachChildElement (*document,
                         [&] (const juce::XmlElement& properties)
                         {
                             // Only Value elements directly under Properties are compared, which
                             // is the preset-file layout; Values nested in Channel elements fail
                             // lookUpValueElement and are skipped. The search stops at the first
                             // difference.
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
                                 // A boolean counts as on for any stored value above 0, matching
                                 // formatValue; e.g. a stored 0.7 equals the text "true".
                                 const auto currentValue =
                                     numSteps == 0 ? (stored > 0.0f ? 1.0f : 0.0f) : stored;
                                 // comparisonValue divides by numSteps alone, so for 4 steps the
                                 // text "2" gives 0.5, which equals a stored 0.5 within the 1e-5
                                 // tolerance.
                                 differs = std::abs (documentValue - currentValue) >= 1e-5f;
                             }
                         });

    return differs;
}
