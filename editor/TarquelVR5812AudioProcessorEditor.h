#pragma once

#include "editor/dialogs/VornelAlertComponent.h"
#include "editor/dialogs/VornelOverwriteComponent.h"
#include "editor/dialogs/VornelPresetBrowser.h"
#include "editor/dialogs/VornelSplashScreen.h"
#include "editor/lookandfeel/LookAndFeel_VornelJ5.h"
#include "editor/presets/FactoryPresets.h"
#include "editor/presets/VornelPresetMenu.h"
#include "editor/widgets/Vornel2StateButton.h"
#include "editor/widgets/Vornel2StateKickButton.h"
#include "editor/widgets/Vornel4StateButton3PDT.h"
#include "editor/widgets/VornelImage.h"
#include "editor/widgets/VornelKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class TarquelVR5812AudioProcessor;

// The 325 x 500 front panel: film-strip controls bound to the processor's parameters, the input
// meter, the A/B channel controls, the preset selector and file menu, and the in-window panels.
// A 50 ms timer brings the controls in line with whatever the host or the audio thread changed.
class TarquelVR5812AudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit TarquelVR5812AudioProcessorEditor (TarquelVR5812AudioProcessor& processor);
    ~TarquelVR5812AudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    // Copies the factory presets into the user preset folder until a copy has copied any of
    // them, given what the settings file recorded; same-named user presets are replaced at most
    // once, and never after an unreadable record.
    void installDefaultPresets (FactoryPresets::CopyRecord record);

    // Makes the user preset folder, with any missing parents, before the save browser shows it
    // or the desktop opens it: a new user has none until then. True when it is a folder.
    bool createUserPresetFolder();

    // Control actions, each wired to its control.
    void showFileMenu();
    void handleFileMenu (int itemId);
    void loadPreviousPreset();
    void loadNextPreset();
    void loadChosenPreset();
    void switchAbChannel();
    void copyAbChannel();
    void bypassButtonClicked();
    void showAbout();

private:
    void createChildren();
    void loadAndReportPreset();
    void showOpenerError (const juce::String& what, const juce::String& where);
    void setCopyButtonArtwork (int channel);
    void setFloatParameter (int index, double knobValue);
    void setChoiceParameter (int index, int choice);
    juce::RangedAudioParameter& parameter (int index) const;
    int roundedChoice (int index) const;
    bool bypassIsOn() const;
    void refreshControls();

    LookAndFeel_VornelJ5 lookAndFeel_;
    TarquelVR5812AudioProcessor* processor_ = nullptr;
    bool presetsCopied_ = false;
    juce::Image backgroundImage_;
    bool presetRefreshPending_ = false;
    int presetRefreshCount_ = 0;
    // The preset name of the last folder scan, and whether the opening's scan is still the last.
    juce::String scannedPresetName_;
    bool openingScanFresh_ = false;

    std::unique_ptr<Vornel2StateKickButton> fileButton_;
    std::unique_ptr<Vornel2StateKickButton> presetDecButton_;
    std::unique_ptr<Vornel2StateKickButton> presetIncButton_;
    std::unique_ptr<VornelPresetMenu> presetMenu_;
    std::unique_ptr<VornelImage> inputMeter_;
    std::unique_ptr<VornelImage> inputPeak_;
    std::unique_ptr<Vornel2StateButton> abButton_;
    std::unique_ptr<Vornel2StateKickButton> abCopyButton_;
    std::unique_ptr<Vornel4StateButton3PDT> bypassButton_;
    std::unique_ptr<VornelKnob> inputVolKnob_;
    std::unique_ptr<VornelKnob> distortionKnob_;
    std::unique_ptr<VornelKnob> toneKnob_;
    std::unique_ptr<VornelKnob> levelKnob_;
    std::unique_ptr<VornelKnob> dryWetKnob_;
    std::unique_ptr<VornelKnob> distortionTypeKnob_;
    std::unique_ptr<Vornel2StateKickButton> type1ShortcutButton_;
    std::unique_ptr<Vornel2StateKickButton> type2ShortcutButton_;
    std::unique_ptr<Vornel2StateKickButton> type3ShortcutButton_;
    std::unique_ptr<Vornel2StateKickButton> type4ShortcutButton_;
    std::unique_ptr<Vornel2StateKickButton> type5ShortcutButton_;
    std::unique_ptr<Vornel2StateButton> oversampling1xButton_;
    std::unique_ptr<Vornel2StateButton> oversampling2xButton_;
    std::unique_ptr<Vornel2StateButton> oversampling4xButton_;
    std::unique_ptr<Vornel2StateButton> oversampling8xButton_;
    std::unique_ptr<VornelPresetBrowser> savePresetBrowser_;
    std::unique_ptr<VornelOverwriteComponent> overwritePresetComponent_;
    std::unique_ptr<VornelAlertComponent> alert_;
    std::unique_ptr<Vornel2StateKickButton> aboutShowButton_;
    std::unique_ptr<VornelSplashScreen> aboutContainer_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarquelVR5812AudioProcessorEditor)
};
