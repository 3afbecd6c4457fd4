#pragma once

#include "editor/dialogs/VornelFileBrowser.h"
#include "editor/dialogs/VornelOverwriteComponent2.h"

class TarquelVR5812AudioProcessor;
class VornelPresetMenu;

// The save-preset browser: saves the current preset under a name typed in a folder inside the
// user preset folder, asking first before an existing preset file is replaced.
class VornelPresetBrowser : public VornelFileBrowser
{
public:
    VornelPresetBrowser (const juce::String& name, const juce::String& buttonText,
                         const juce::File& rootFolder, const juce::String& wildcard,
                         TarquelVR5812AudioProcessor* processor, VornelPresetMenu* presetMenu);
    ~VornelPresetBrowser() override;

    // Opens in the user preset folder, created first when it is missing.
    void show() override;
    void okPressed() override;
    void cancelPressed() override;
    void timerCallback() override;

    void savePresetAs();

protected:
    // The chosen file's path when it is the user preset folder or lies below it, else an empty
    // string.
    juce::String pathInsidePresetFolder() const;

    VornelPresetMenu* presetMenu_ = nullptr;
    TarquelVR5812AudioProcessor* processor_ = nullptr;
    std::unique_ptr<VornelOverwriteComponent2> overwriteComponent_;
    std::unique_ptr<VornelAlertComponent> saveErrorAlert_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelPresetBrowser)
};
