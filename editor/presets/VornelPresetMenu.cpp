#include "editor/presets/VornelPresetMenu.h"

#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

VornelPresetMenu::VornelPresetMenu (const juce::String& name)
    : VornelOptionMenuTree (name)
{
}

VornelPresetMenu::~VornelPresetMenu() = default;

void VornelPresetMenu::mouseDown (const juce::MouseEvent&)
{
    rememberShownName();
    keepPreviousName_ = false;

    if (!chooseFromMenu())
        return;

    // A choice that did not load keeps showing what plays; the base shows the chosen name
    // only after its listeners have run.
    if (keepPreviousName_)
        keepPreviousName();
    else
        modified_ = false;
}

void VornelPresetMenu::rememberShownName()
{
    previousText_ = getText();
    previousModified_ = modified_;
}

void VornelPresetMenu::keepPreviousName()
{
    setText (previousText_, juce::dontSendNotification);
    modified_ = previousModified_;
    keepPreviousName_ = true;
}

void VornelPresetMenu::setCurrentName (const juce::String& relativePath)
{
    if (showCurrentName (relativePath))
    {
        modified_ = false;
        return;
    }

    setText (getText() + "*", juce::dontSendNotification);
    modified_ = true;
}

void VornelPresetMenu::selectItem (int itemId)
{
    if (itemId < 1 || itemId > getNextItemId() - 1 || getItemPath (0).isEmpty())
        return;

    rememberShownName();
    VornelOptionMenuTree::selectItem (itemId);
    modified_ = false;
}

void VornelPresetMenu::setModified (bool modified)
{
    modified_ = modified;
}

void VornelPresetMenu::markModified()
{
    if (modified_)
        return;

    setText (getText() + "*", juce::dontSendNotification);
    modified_ = true;
}

void VornelPresetMenu::checkModified (TarquelVR5812AudioProcessor* processor)
{
    if (processor == nullptr)
        return;

    const auto file = resolveInsideRoot (getCurrentName());

    if (file == juce::File() || !file.existsAsFile())
        return;

    loadedPresetXml_ = patchtext::parsePresetFile (file);

    if (loadedPresetXml_ != nullptr && processor->differsFromPatch (loadedPresetXml_.get()))
        markModified();
}

int VornelPresetMenu::loadPreset (TarquelVR5812AudioProcessor* processor, const juce::String& name)
{
    if (processor == nullptr)
        return 0;

    const auto file = resolveInsideRoot (name);

    if (file == juce::File() || !file.existsAsFile())
        return 0;

    loadedPresetXml_ = patchtext::parsePresetFile (file);

    if (loadedPresetXml_ == nullptr)
        return 0;

    return (int)processor->loadPatch (loadedPresetXml_.get(), true);
}

bool VornelPresetMenu::savePreset (TarquelVR5812AudioProcessor* processor, const juce::String& name)
{
    if (processor == nullptr)
        return false;

    const auto file = resolveInsideRoot (name);
    bool written = false;

    if (file != juce::File())
    {
        const auto document = processor->createPatch (true);

        // The writer creates the file itself, so a failed write leaves no empty preset.
        written = document != nullptr && file.getParentDirectory().createDirectory().wasOk() &&
                  patchtext::writePresetFile (*document, file);
    }

    // The name becomes current even when the write failed; it then shows as modified.
    setCurrentName (file != juce::File() ? file.getRelativePathFrom (juce::File (getRootFolder()))
                                         : relativeToRoot (name));
    return written;
}
