/*
 * Turns a confirmed overwrite into a save. askToOverwrite stores the file and shows the question,
 * and OK runs savePresetFile, which hands that file to savePresetAsCurrent with Existing::replace.
 * savePresetAsCurrent refuses a file outside the user preset folder before the preset menu writes
 * anything. The processor's preset name and the host display change only after a write succeeds. A
 * failed write keeps the question open under the child error alert, whose message names the file
 * through shownPresetPath.
 */
#include "editor/dialogs/VornelOverwriteComponent.h"

#include "editor/PluginFolders.h"
#include "editor/presets/VornelPresetMenu.h"
#include "processor/TarquelVR5812AudioProcessor.h"

namespace
{
// A preset's path as the panels show it: below the user preset folder, or in full elsewhere.
juce::String shownPresetPath (const juce::File& file)
{
    const auto folder = PluginFolders::userPresetFolder();
    // isAChildOf is true only for files strictly below the folder, so the folder itself or a file
    // elsewhere shows its full path.
    return file.isAChildOf (folder) ? file.getRelativePathFrom (folder) : file.getFullPathName();
}
} // namespace

juce::String presetSaveErrorMessage (const juce::File& file)
{
    return "Couldn't save the preset!\n\n\"" + shownPresetPath (file) + "\"";
}

bool savePresetAsCurrent (TarquelVR5812AudioProcessor& processor, VornelPresetMenu& presetMenu,
                          const juce::File& file, safefile::Existing existing)
{
    // The folder test runs first, so savePreset is never called for a file outside the user preset
    // folder, and nothing below runs after a failed write.
    if (!VornelOptionMenuTree::isInsideFolder (PluginFolders::userPresetFolder(), file) ||
        !presetMenu.savePreset (&processor, file.getFullPathName(), existing))
        return false;

    // The name is read from the menu after savePreset, so the processor takes whatever name the
    // menu now holds for the saved file.
    processor.setCurrentPresetName (presetMenu.getCurrentName());
    processor.updateHostDisplay();
    return true;
}

VornelOverwriteComponent::VornelOverwriteComponent (const juce::String& name,
                                                    TarquelVR5812AudioProcessor* processor,
                                                    VornelPresetMenu* presetMenu)
    : VornelAlertComponent (name)
    , processor_ (processor)
    , presetMenu_ (presetMenu)
{
    saveErrorAlert_ = std::make_unique<VornelAlertComponent> ("saveErrorAlert_");
    saveErrorAlert_->setBounds (0, 0, 325, 500);
    saveErrorAlert_->setOwnerIsModal (true);
    addChildComponent (*saveErrorAlert_);
}

VornelOverwriteComponent::~VornelOverwriteComponent() = default;

void VornelOverwriteComponent::setPresetFile (const juce::File& file)
{
    presetFile_ = file;
}

void VornelOverwriteComponent::askToOverwrite (const juce::File& file)
{
    setPresetFile (file);
    setMessage ("Are you sure you want to overwrite this preset?\n\n\"" + shownPresetPath (file) + "\"");
    show (2, 1);
}

bool VornelOverwriteComponent::savePresetFile()
{
    if (processor_ == nullptr || presetMenu_ == nullptr)
        return true;

    // The user has confirmed the overwrite.
    if (!savePresetAsCurrent (*processor_, *presetMenu_, presetFile_, safefile::Existing::replace))
    {
        saveErrorAlert_->setMessage (presetSaveErrorMessage (presetFile_));
        saveErrorAlert_->show (1, 4);
        return false;
    }

    return true;
}

void VornelOverwriteComponent::okPressed()
{
    // On a failed save this panel stays open beneath the error alert, so the user still sees which
    // overwrite failed.
    if (savePresetFile())
        hide();
}

void VornelOverwriteComponent::cancelPressed()
{
    hide();
}
