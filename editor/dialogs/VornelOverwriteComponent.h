#pragma once

#include "editor/dialogs/VornelAlertComponent.h"
#include "processor/SafeFileWriter.h"

class TarquelVR5812AudioProcessor;
class VornelPresetMenu;

// The question before an existing preset file is replaced: OK saves the current preset over
// presetFile_ and makes it the current preset, CANCEL leaves the file alone.
class VornelOverwriteComponent : public VornelAlertComponent
{
public:
    VornelOverwriteComponent (const juce::String& name, TarquelVR5812AudioProcessor* processor,
                              VornelPresetMenu* presetMenu);
    ~VornelOverwriteComponent() override;

    // The owner names the file before each show.
    void setPresetFile (const juce::File& file);
    // Names the file and asks whether to overwrite it, showing its path below the user preset
    // folder: the question of both the file menu and the save browser.
    void askToOverwrite (const juce::File& file);
    const juce::File& getPresetFile() const noexcept { return presetFile_; }

    void okPressed() override;
    void cancelPressed() override;

protected:
    // Writes the preset over presetFile_ and records it as the current preset. False when the
    // file could not be written: the error alert is then up over this panel, which stays open.
    // Without a processor or a preset menu there is nothing to save and the result is true.
    bool savePresetFile();

    juce::File presetFile_;
    TarquelVR5812AudioProcessor* processor_ = nullptr;
    VornelPresetMenu* presetMenu_ = nullptr;
    std::unique_ptr<VornelAlertComponent> saveErrorAlert_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelOverwriteComponent)
};

// The one way the editor saves a preset, after the overwrite question or from the save browser:
// writes the current program's preset to the file (only inside the user preset folder, never
// over a folder, never in part: VornelPresetMenu::savePreset), makes it the current preset and
// the program's preset name, and tells the host. Only a save the user confirmed as an overwrite
// passes Existing::replace; any other never replaces a file, even one saved under the name
// since the caller looked. False when nothing was written: every file, the shown name with its
// marker and the program's preset name are then as they were.
bool savePresetAsCurrent (TarquelVR5812AudioProcessor& processor, VornelPresetMenu& presetMenu,
                          const juce::File& file, safefile::Existing existing);

// The message of a preset file that could not be written, naming the file below the user
// preset folder (or in full when it lies elsewhere).
juce::String presetSaveErrorMessage (const juce::File& file);
