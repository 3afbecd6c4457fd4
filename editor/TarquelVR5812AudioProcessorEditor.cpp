/*
 * Builds and drives the plug-in's front panel. The constructor makes this editor's look-and-feel
 * the desktop default, installs the factory presets according to the settings file's record,
 * creates the children and raises the processor's three change flags, so the first timer tick
 * refreshes everything from the parameters. Controls write parameters directly, while the timer
 * reads the meter and consumes the flags to refresh the knobs, the A/B lever and the preset
 * selector. File-menu actions and preset loads report failures through the shared alert panel. The
 * destructor writes the copy record back and passes the default look-and-feel to another open
 * editor.
 */
#include "editor/TarquelVR5812AudioProcessorEditor.h"

#include "dsp/framework/DspMath.h"
#include "dsp/model/ModelFrame.h"
#include "editor/DesktopOpener.h"
#include "editor/PluginFolders.h"
#include "editor/widgets/ArtworkImage.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include <TarquelArtwork.h>

namespace
{
using Processor = TarquelVR5812AudioProcessor;

// The timer period, giving twenty refreshes of the meter and controls a second.
constexpr int refreshIntervalMs = 50;
// Shared by the four oversampling buttons, so lighting one switches the other three off.
constexpr int oversamplingRadioGroup = 40;
constexpr int fileMenuItemHeight = 20;
// The number of timer ticks after a program change on which the preset name is read again; see the
// end of timerCallback.
constexpr int presetNameRefreshes = 3;

// Pastes the token into the generated artwork symbols, e.g. TARQUEL_ARTWORK (background) loads
// Artwork::background_png with its size Artwork::background_pngSize.
#define TARQUEL_ARTWORK(name) loadArtwork (Artwork::name##_png, Artwork::name##_pngSize)

// Every open editor of this plug-in in this process, oldest first. The desktop's default
// look-and-feel is the newest one's, so popups and framework windows always find a live one,
// however the host orders the closing of several editors.
juce::Array<TarquelVR5812AudioProcessorEditor*>& openEditors()
{
    // A function-local static, so every editor in the process shares one list.
    static juce::Array<TarquelVR5812AudioProcessorEditor*> editors;
    return editors;
}

// The preset file a program's preset name names, or no file when the name is empty or leads
// out of the preset folder: names come from host projects, and saving over one asks only
// "overwrite this preset?". Read as the preset selector reads it, so "Save Preset" writes the
// file the shown preset was loaded from.
juce::File presetFileFor (const juce::File& folder, const juce::String& name)
{
    return VornelOptionMenuTree::fileInsideFolder (folder, name);
}
} // namespace

//==============================================================================
TarquelVR5812AudioProcessorEditor::TarquelVR5812AudioProcessorEditor (TarquelVR5812AudioProcessor& owner)
    : AudioProcessorEditor (owner)
    , processor_ (&owner)
{
    // The editor's own components and menus keep this look-and-feel whatever another
    // instance's editor does to the desktop default.
    setLookAndFeel (&lookAndFeel_);
    // Registered before it becomes the default, so the destructor can find the newest editor still
    // open in this list.
    openEditors().add (this);
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel_);

    const auto settingsFile = PluginFolders::settingsFile();
    // A remembered copy counts as already copied, so the record in the settings file is read only
    // when no copy is remembered.
    installDefaultPresets (FactoryPresets::isCopyRemembered (settingsFile)
                               ? FactoryPresets::CopyRecord::copied
                               : FactoryPresets::readCopyRecord (settingsFile));

    // Loaded before the children and before setSize, which takes the window size from this image.
    backgroundImage_ = TARQUEL_ARTWORK (background);

    createChildren();

    // All three flags are raised so the first timer tick refreshes every control, the A/B lever
    // and the selector; a count of zero starts the name repeats.
    processor_->valuesChanged_.store (true, std::memory_order_relaxed);
    processor_->abChanged_.store (true, std::memory_order_relaxed);
    processor_->programChanged_.store (true, std::memory_order_relaxed);
    presetRefreshPending_ = true;
    presetRefreshCount_ = 0;

    // The background covers every pixel, so nothing behind the editor is painted with it.
    setOpaque (true);
    // The window is exactly the background image's size; the full-window panels in resized assume
    // 325 x 500.
    setSize (backgroundImage_.getWidth(), backgroundImage_.getHeight());
    startTimer (refreshIntervalMs);
}

void TarquelVR5812AudioProcessorEditor::createChildren()
{
    auto& program = processor_->getCurrentProgramRecord();
    // Channel 0 is A; any other channel shows the lever and the copy artwork for B.
    const auto onB = program.getActiveChannel() != 0;

    // Creates a kick button in the given member and shows it; the artwork and the click handler
    // are set afterwards.
    const auto kickButton = [this] (std::unique_ptr<Vornel2StateKickButton>& button, const char* name)
    {
        button = std::make_unique<Vornel2StateKickButton> (name);
        addAndMakeVisible (*button);
    };

    kickButton (fileButton_, "fileButton_");
    fileButton_->setImage (TARQUEL_ARTWORK (file_button));
    fileButton_->onClick = [this] { showFileMenu(); };

    kickButton (presetDecButton_, "presetDecButton_");
    presetDecButton_->setImage (TARQUEL_ARTWORK (preset_previous));
    presetDecButton_->onClick = [this] { loadPreviousPreset(); };

    kickButton (presetIncButton_, "presetIncButton_");
    presetIncButton_->setImage (TARQUEL_ARTWORK (preset_next));
    presetIncButton_->onClick = [this] { loadNextPreset(); };

    presetMenu_ = std::make_unique<VornelPresetMenu> ("presetMenu_");
    addAndMakeVisible (*presetMenu_);
    presetMenu_->setRootFolder (PluginFolders::userPresetFolder().getFullPathName());
    presetMenu_->setWildcard ("*.tvrp");
    // Remembered with openingScanFresh_, so the first tick, whose program flag the constructor
    // raises, does not scan the folder a second time for the same name.
    scannedPresetName_ = processor_->getCurrentPresetName();
    presetMenu_->setCurrentName (scannedPresetName_);
    openingScanFresh_ = true;
    presetMenu_->setColour (juce::Label::textColourId, juce::Colours::black);
    // Choosing a name in the selector loads that preset at once and reports the outcome.
    presetMenu_->onTextChange = [this] { loadChosenPreset(); };

    inputMeter_ = std::make_unique<VornelImage> ("inputMeter_");
    addAndMakeVisible (*inputMeter_);
    // The second argument matches the strip's frame count, as 5 does for the five-position type
    // selector below.
    inputMeter_->setImage (TARQUEL_ARTWORK (input_meter), 11);

    inputPeak_ = std::make_unique<VornelImage> ("inputPeak_");
    addAndMakeVisible (*inputPeak_);
    inputPeak_->setImage (TARQUEL_ARTWORK (clip_light), 2);

    abButton_ = std::make_unique<Vornel2StateButton> ("abButton_");
    addAndMakeVisible (*abButton_);
    abButton_->setImage (TARQUEL_ARTWORK (ab_switch));
    // Set without notification, so building the panel sends nothing to the processor.
    abButton_->setToggleState (onB, juce::dontSendNotification);
    abButton_->onClick = [this] { switchAbChannel(); };

    kickButton (abCopyButton_, "abCopyButton_");
    setCopyButtonArtwork (onB ? 1 : 0);
    abCopyButton_->onClick = [this] { copyAbChannel(); };

    bypassButton_ = std::make_unique<Vornel4StateButton3PDT> ("bypassButton_");
    addAndMakeVisible (*bypassButton_);
    bypassButton_->setImage (TARQUEL_ARTWORK (footswitch));
    bypassButton_->setToggleState (bypassIsOn(), juce::dontSendNotification);
    bypassButton_->onClick = [this] { bypassButtonClicked(); };

    // Every float knob shows a 101-frame strip and mirrors its parameter in the parameter's own
    // units.
    const auto knob = [this] (std::unique_ptr<VornelKnob>& k, const char* name, const juce::Image& strip,
                              int parameterIndex, double doubleClickValue)
    {
        k = std::make_unique<VornelKnob> (name);
        addAndMakeVisible (*k);
        k->setImage (strip, 101);
        auto& p = parameter (parameterIndex);
        // The knob holds the real value, converted from the parameter's normalised 0..1 value;
        // setFloatParameter assigns it back unconverted, because assigning to an
        // AudioParameterFloat takes the real value.
        k->setValue (p.convertFrom0to1 (p.getValue()), juce::dontSendNotification);
        // A double-click puts the knob back to doubleClickValue: 0.5 for most knobs, 1.0 for
        // dry/wet.
        k->setDoubleClickReturnValue (true, doubleClickValue);

        // A drag is one gesture for the host, so automation records it as one move.
        auto* control = k.get();
        k->onDragStart = [this, parameterIndex] { parameter (parameterIndex).beginChangeGesture(); };
        k->onDragEnd = [this, parameterIndex] { parameter (parameterIndex).endChangeGesture(); };
        // The raw pointer stays valid, because this handler is stored inside the knob it points
        // at.
        k->onValueChange = [this, control, parameterIndex]
        { setFloatParameter (parameterIndex, control->getValue()); };
    };

    knob (inputVolKnob_, "inputVolKnob_", TARQUEL_ARTWORK (knob_input_volume), Processor::inputVolIndex, 0.5);
    knob (distortionKnob_, "distortionKnob_", TARQUEL_ARTWORK (knob_distortion), Processor::distortionIndex,
          0.5);
    knob (toneKnob_, "toneKnob_", TARQUEL_ARTWORK (knob_tone), Processor::toneIndex, 0.5);
    knob (levelKnob_, "levelKnob_", TARQUEL_ARTWORK (knob_level), Processor::levelIndex, 0.5);
    knob (dryWetKnob_, "dryWetKnob_", TARQUEL_ARTWORK (knob_dry_wet), Processor::dryWetIndex, 1.0);

    distortionTypeKnob_ = std::make_unique<VornelKnob> ("distortionTypeKnob_");
    addAndMakeVisible (*distortionTypeKnob_);
    // Five positions, 0, 0.25, 0.5, 0.75 and 1, one for each distortion type.
    distortionTypeKnob_->setRange (0.0, 1.0, 0.25);
    distortionTypeKnob_->setImage (TARQUEL_ARTWORK (type_selector), 5);
    // The choice index times 0.25 gives the knob position, e.g. choice 3 shows at 0.75.
    distortionTypeKnob_->setValue (roundedChoice (Processor::distortionTypeIndex) * 0.25,
                                   juce::dontSendNotification);
    distortionTypeKnob_->onDragStart = [this]
    { parameter (Processor::distortionTypeIndex).beginChangeGesture(); };
    distortionTypeKnob_->onDragEnd = [this]
    { parameter (Processor::distortionTypeIndex).endChangeGesture(); };
    distortionTypeKnob_->onValueChange = [this]
    {
        // Times 4 and rounded half to even maps the position back to a choice, e.g. 0.75 gives 3;
        // the rounding absorbs float error in the knob value.
        setChoiceParameter (Processor::distortionTypeIndex,
                            dspmath::roundHalfEven (distortionTypeKnob_->getValue() * 4.0));
    };

    std::unique_ptr<Vornel2StateKickButton>* typeButtons[] = {&type1ShortcutButton_, &type2ShortcutButton_,
                                                              &type3ShortcutButton_, &type4ShortcutButton_,
                                                              &type5ShortcutButton_};
    // Shortcut button k + 1 sets choice k, so the first button selects choice 0.
    for (int k = 0; k < 5; ++k)
    {
        kickButton (*typeButtons[k], ("type" + juce::String (k + 1) + "ShortcutButton_").toRawUTF8());
        (*typeButtons[k])->onClick = [this, k] { setChoiceParameter (Processor::distortionTypeIndex, k); };
    }

    std::unique_ptr<Vornel2StateButton>* oversamplingButtons[] = {
        &oversampling1xButton_, &oversampling2xButton_, &oversampling4xButton_, &oversampling8xButton_};
    const juce::Image oversamplingStrips[] = {
        TARQUEL_ARTWORK (oversampling_1x), TARQUEL_ARTWORK (oversampling_2x),
        TARQUEL_ARTWORK (oversampling_4x), TARQUEL_ARTWORK (oversampling_8x)};
    const char* oversamplingNames[] = {"oversampling1xButton_", "oversampling2xButton_",
                                       "oversampling4xButton_", "oversampling8xButton_"};
    // Choices 0 to 3 light the 1x, 2x, 4x and 8x buttons in that order.
    const auto oversampling = roundedChoice (Processor::oversamplingIndex);
    for (int k = 0; k < 4; ++k)
    {
        auto& button = *oversamplingButtons[k];
        button = std::make_unique<Vornel2StateButton> (oversamplingNames[k]);
        addAndMakeVisible (*button);
        button->setImage (oversamplingStrips[k]);
        button->setRadioGroupId (oversamplingRadioGroup, juce::dontSendNotification);
        button->setToggleState (oversampling == k, juce::dontSendNotification);

        // The radio group also reports the button it switches off; only the lit one speaks.
        auto* control = button.get();
        button->onClick = [this, control, k]
        {
            if (control->getToggleState())
                setChoiceParameter (Processor::oversamplingIndex, k);
        };
    }

    kickButton (aboutShowButton_, "aboutShowButton_");
    aboutShowButton_->onClick = [this] { showAbout(); };

    aboutContainer_ = std::make_unique<VornelSplashScreen> ("aboutContainer_");
    // The panels are added hidden, and each one appears over the controls when shown.
    addChildComponent (*aboutContainer_);

    // The browser and the overwrite panel keep the selector's pointer, which is why the destructor
    // resets the selector last.
    savePresetBrowser_ = std::make_unique<VornelPresetBrowser> ("savePresetBrowser_", "Save",
                                                                PluginFolders::userPresetFolder(), "*.tvrp",
                                                                processor_, presetMenu_.get());
    addChildComponent (*savePresetBrowser_);
    savePresetBrowser_->setOwnerIsModal (false);

    overwritePresetComponent_ = std::make_unique<VornelOverwriteComponent> ("overwritePresetComponent_",
                                                                            processor_, presetMenu_.get());
    addChildComponent (*overwritePresetComponent_);
    overwritePresetComponent_->setOwnerIsModal (false);

    alert_ = std::make_unique<VornelAlertComponent> ("alert_");
    addChildComponent (*alert_);
    alert_->setOwnerIsModal (false);
}

TarquelVR5812AudioProcessorEditor::~TarquelVR5812AudioProcessorEditor()
{
    // The selector outlives the other children: the panels and the browser point at it.
    fileButton_.reset();
    presetDecButton_.reset();
    presetIncButton_.reset();
    inputMeter_.reset();
    inputPeak_.reset();
    abButton_.reset();
    abCopyButton_.reset();
    bypassButton_.reset();
    inputVolKnob_.reset();
    distortionKnob_.reset();
    toneKnob_.reset();
    levelKnob_.reset();
    dryWetKnob_.reset();
    distortionTypeKnob_.reset();
    type1ShortcutButton_.reset();
    type2ShortcutButton_.reset();
    type3ShortcutButton_.reset();
    type4ShortcutButton_.reset();
    type5ShortcutButton_.reset();
    oversampling1xButton_.reset();
    oversampling2xButton_.reset();
    oversampling4xButton_.reset();
    oversampling8xButton_.reset();
    aboutShowButton_.reset();
    aboutContainer_.reset();
    savePresetBrowser_.reset();
    overwritePresetComponent_.reset();
    alert_.reset();

    // Saves what installDefaultPresets returned, so a later editor's constructor can tell from the
    // settings file whether the factory presets were copied.
    FactoryPresets::writeCopiedFlag (PluginFolders::settingsFile(), presetsCopied_);

    stopTimer();

    // Hand the desktop default to an editor still open, or back to the framework's.
    openEditors().removeFirstMatchingValue (this);
    // The newest remaining editor takes over. With none left, nullptr restores the framework's
    // default, so the desktop does not keep pointing at this editor's look-and-feel once it is
    // destroyed.
    juce::Desktop::getInstance().setDefaultLookAndFeel (
        openEditors().isEmpty() ? nullptr : &openEditors().getLast()->lookAndFeel_);
    // Reset only after every component that holds its pointer is gone.
    presetMenu_.reset();
    // Detached before the lookAndFeel_ member is destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
void TarquelVR5812AudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto w = backgroundImage_.getWidth();
    const auto h = backgroundImage_.getHeight();
    // Drawn at 1:1 from the image's own size.
    g.drawImage (backgroundImage_, 0, 0, w, h, 0, 0, w, h);
}

void TarquelVR5812AudioProcessorEditor::resized()
{
    // Guards a resize that arrives before the children exist; every child is made in
    // createChildren, so checking one is enough.
    if (fileButton_ == nullptr)
        return;

    fileButton_->setBounds (6, 3, 58, 26);
    presetDecButton_->setBounds (263, 3, 29, 26);
    presetIncButton_->setBounds (292, 3, 29, 26);
    presetMenu_->setBounds (67, 3, 192, 26);
    inputMeter_->setBounds (5, 36, 77, 16);
    inputPeak_->setBounds (75, 36, 7, 16);
    abButton_->setBounds (92, 35, 62, 23);
    abCopyButton_->setBounds (163, 30, 75, 25);
    bypassButton_->setBounds (222, 400, 90, 99);
    inputVolKnob_->setBounds (22, 66, 41, 42);
    distortionKnob_->setBounds (17, 176, 96, 95);
    toneKnob_->setBounds (113, 176, 96, 95);
    levelKnob_->setBounds (209, 176, 96, 95);
    dryWetKnob_->setBounds (263, 66, 41, 42);
    distortionTypeKnob_->setBounds (12, 301, 113, 125);
    type1ShortcutButton_->setBounds (130, 288, 54, 11);
    type2ShortcutButton_->setBounds (130, 305, 43, 11);
    type3ShortcutButton_->setBounds (130, 323, 31, 11);
    type4ShortcutButton_->setBounds (130, 340, 40, 11);
    type5ShortcutButton_->setBounds (130, 358, 26, 11);
    oversampling1xButton_->setBounds (100, 107, 21, 14);
    oversampling2xButton_->setBounds (135, 107, 21, 14);
    oversampling4xButton_->setBounds (170, 107, 21, 14);
    oversampling8xButton_->setBounds (205, 107, 21, 14);
    aboutShowButton_->setBounds (15, 425, 109, 58);
    // The four panels cover the whole 325 x 500 window and lie over the controls while shown.
    savePresetBrowser_->setBounds (0, 0, 325, 500);
    overwritePresetComponent_->setBounds (0, 0, 325, 500);
    alert_->setBounds (0, 0, 325, 500);
    aboutContainer_->setBounds (0, 0, 325, 500);
}

//==============================================================================
void TarquelVR5812AudioProcessorEditor::timerCallback()
{
    // Meter. A model index that names no model shows an empty meter.
    float level = 0.0f;
    float clip = 0.0f;
    const auto m = processor_->getActiveModelIndex();
    // Rejects negative indices as well as those at or beyond numModels.
    if (juce::isPositiveAndBelow (m, Processor::numModels))
    {
        // A model that is not a ModelFrame also leaves the meter at zero.
        if (auto* model = dynamic_cast<ModelFrame*> (processor_->getModel (m)))
        {
            level = model->getInputLevel();
            clip = model->getClipIndicator();
        }
    }
    inputMeter_->setValue (level);
    inputPeak_->setValue (clip);

    // Each flag is taken and cleared in one step, so a change that arrives from the audio
    // thread while the controls are refreshed raises it again for the next tick. A program
    // or A/B flag seen without its values flag still refreshes.
    auto& p = *processor_;
    const auto valuesChanged = p.valuesChanged_.exchange (false, std::memory_order_acquire);
    if (valuesChanged || p.abChanged_.load (std::memory_order_acquire) ||
        p.programChanged_.load (std::memory_order_acquire))
    {
        // Runs when any of the three flags is up, before the A/B and program flags are taken.
        refreshControls();

        if (p.abChanged_.exchange (false, std::memory_order_acquire))
        {
            abButton_->setToggleState (processor_->getCurrentProgramRecord().getActiveChannel() != 0,
                                       juce::dontSendNotification);
            // The copy artwork follows the lever: B shows "B to A", A shows "A to B".
            setCopyButtonArtwork (abButton_->getToggleState() ? 1 : 0);
        }

        if (p.programChanged_.exchange (false, std::memory_order_acquire))
        {
            // One folder scan per program change (the editor's own opening scanned already).
            const auto name = processor_->getCurrentPresetName();
            // The scan is skipped only on the first tick after opening, and only when the name
            // still equals the one scanned in createChildren.
            if (!openingScanFresh_ || name != scannedPresetName_)
                presetMenu_->setCurrentName (name);
            scannedPresetName_ = name;
            presetMenu_->checkModified (processor_);
            // A program change starts the name repeats over again.
            presetRefreshPending_ = true;
            presetRefreshCount_ = 0;
        }
        else
        {
            // Values changed without a program change, so the selector marks the shown preset as
            // modified.
            presetMenu_->markModified();
        }
    }

    // Cleared on every tick, so the opening's saved scan counts for the first tick only.
    openingScanFresh_ = false;

    // The host may send the program's name before its preset is in place: repeat it a few ticks,
    // scanning the folder again only for a name that has changed.
    if (presetRefreshPending_ && presetRefreshCount_ < presetNameRefreshes)
    {
        const auto name = processor_->getCurrentPresetName();
        if (name != scannedPresetName_)
        {
            presetMenu_->setCurrentName (name);
            scannedPresetName_ = name;
        }
        presetMenu_->checkModified (processor_);
        // With presetNameRefreshes at 3, the name is read again on three ticks after a program
        // change, about 150 ms at 50 ms a tick.
        ++presetRefreshCount_;
    }
}

void TarquelVR5812AudioProcessorEditor::refreshControls()
{
    const auto value = [this] (int index)
    {
        auto& p = parameter (index);
        // Converted from normalised to real units, the same way the knobs were set up in
        // createChildren.
        return (double)p.convertFrom0to1 (p.getValue());
    };

    bypassButton_->setToggleState (bypassIsOn(), juce::dontSendNotification);
    distortionTypeKnob_->setValue (roundedChoice (Processor::distortionTypeIndex) * 0.25,
                                   juce::dontSendNotification);
    inputVolKnob_->setValue (value (Processor::inputVolIndex), juce::dontSendNotification);
    distortionKnob_->setValue (value (Processor::distortionIndex), juce::dontSendNotification);
    toneKnob_->setValue (value (Processor::toneIndex), juce::dontSendNotification);
    levelKnob_->setValue (value (Processor::levelIndex), juce::dontSendNotification);
    dryWetKnob_->setValue (value (Processor::dryWetIndex), juce::dontSendNotification);

    const auto oversampling = roundedChoice (Processor::oversamplingIndex);
    oversampling1xButton_->setToggleState (oversampling == 0, juce::dontSendNotification);
    oversampling2xButton_->setToggleState (oversampling == 1, juce::dontSendNotification);
    oversampling4xButton_->setToggleState (oversampling == 2, juce::dontSendNotification);
    oversampling8xButton_->setToggleState (oversampling == 3, juce::dontSendNotification);
}

//==============================================================================
juce::RangedAudioParameter& TarquelVR5812AudioProcessorEditor::parameter (int index) const
{
    return *processor_->getParameterObject (index);
}

int TarquelVR5812AudioProcessorEditor::roundedChoice (int index) const
{
    auto& p = parameter (index);
    // Rounds the real value to the nearest choice, halves to even, e.g. 2.5 gives 2 and 3.5 gives
    // 4.
    return dspmath::roundHalfEven ((double)p.convertFrom0to1 (p.getValue()));
}

bool TarquelVR5812AudioProcessorEditor::bypassIsOn() const
{
    // The normalised value counts as on from 0.5 upward.
    return parameter (Processor::onBypassIndex).getValue() >= 0.5f;
}

void TarquelVR5812AudioProcessorEditor::setFloatParameter (int index, double knobValue)
{
    // A parameter of any other type is left unchanged.
    if (auto* p = dynamic_cast<juce::AudioParameterFloat*> (&parameter (index)))
        *p = (float)knobValue;
}

void TarquelVR5812AudioProcessorEditor::setChoiceParameter (int index, int choice)
{
    // Assigning to an AudioParameterChoice takes the choice index, not a normalised value.
    if (auto* p = dynamic_cast<juce::AudioParameterChoice*> (&parameter (index)))
        *p = choice;
}

void TarquelVR5812AudioProcessorEditor::setCopyButtonArtwork (int channel)
{
    abCopyButton_->setImage (channel != 0 ? TARQUEL_ARTWORK (ab_copy_b_to_a)
                                          : TARQUEL_ARTWORK (ab_copy_a_to_b));
}

//==============================================================================
void TarquelVR5812AudioProcessorEditor::bypassButtonClicked()
{
    const auto on = bypassButton_->getToggleState();
    // Returns when the parameter already matches the switch, so the host gets no empty gesture.
    if (bypassIsOn() == on)
        return;

    auto& p = parameter (Processor::onBypassIndex);
    p.beginChangeGesture();
    // Wrapped in a gesture so the host records a single change.
    p.setValueNotifyingHost (on ? 1.0f : 0.0f);
    p.endChangeGesture();
}

void TarquelVR5812AudioProcessorEditor::switchAbChannel()
{
    const auto channel = abButton_->getToggleState() ? 1 : 0;
    const auto copyArtwork =
        channel != 0 ? TARQUEL_ARTWORK (ab_copy_b_to_a) : TARQUEL_ARTWORK (ab_copy_a_to_b);

    // The channel's preset name is shown before the switch, together with the matching copy
    // artwork.
    presetMenu_->setCurrentName (processor_->getChannelPresetName (channel));
    abCopyButton_->setImage (copyArtwork);

    // Makes the channel active and rewrites the parameters from it as a program change does:
    // silence while suspended, the models resynchronised, the host told of every new value,
    // valuesChanged_ and programChanged_ raised. abChanged_ stays clear: the lever already shows
    // the channel.
    processor_->switchActiveChannel (channel);
}

void TarquelVR5812AudioProcessorEditor::copyAbChannel()
{
    // Copies from the channel the lever shows, 1 for B, to the other one.
    processor_->copyChannelToOther (abButton_->getToggleState() ? 1 : 0);
}

// With no preset in the folder there is nothing to step to, and nothing to report.
void TarquelVR5812AudioProcessorEditor::loadPreviousPreset()
{
    // The selector numbers its items from 1, so a next id of 1 or less means the list is empty.
    if (presetMenu_->getNextItemId() <= 1)
        return;

    presetMenu_->selectPrevious();
    loadAndReportPreset();
}

void TarquelVR5812AudioProcessorEditor::loadNextPreset()
{
    if (presetMenu_->getNextItemId() <= 1)
        return;

    presetMenu_->selectNext();
    loadAndReportPreset();
}

void TarquelVR5812AudioProcessorEditor::loadChosenPreset()
{
    loadAndReportPreset();
}

void TarquelVR5812AudioProcessorEditor::loadAndReportPreset()
{
    // A preset that does not load changes nothing: the values, the shown name and the
    // program's name (which the host shows) stay with what plays.
    const auto name = presetMenu_->getCurrentName();
    // The name is taken before loading, so the alert can name the preset that failed.
    const auto result = presetMenu_->loadPreset (processor_, name);

    // A preset from a newer version still loads, so it takes the success path and adds a warning.
    if (result != patchLoaded && result != patchFromNewerVersion)
    {
        presetMenu_->keepPreviousName();
        alert_->setMessage ("Couldn't load the preset!\n\n\"" + name + "\"");
        alert_->show (1, 4);
        return;
    }

    // Only a preset that loaded renames the program.
    processor_->setCurrentPresetName (name);

    if (result == patchFromNewerVersion)
    {
        alert_->setMessage ("\"" + processor_->getCurrentPresetName() +
                            "\"\nwas made using a newer version of " + "Tarquel VR5812" +
                            ".\nTo use this preset correctly, please install the newest version from: " +
                            TARQUEL_DOWNLOAD_PAGE);
        alert_->show (1, 1);
    }

    // Raising both flags makes the next tick refresh the controls and the selector as a host
    // program change would; updateHostDisplay lets the host show the new name.
    processor_->valuesChanged_.store (true, std::memory_order_relaxed);
    processor_->programChanged_.store (true, std::memory_order_relaxed);
    processor_->updateHostDisplay();
}

void TarquelVR5812AudioProcessorEditor::showAbout()
{
    aboutContainer_->setVersionText (juce::String (JucePlugin_VersionString) + " (64bit)");
    aboutContainer_->show();
}

//==============================================================================
void TarquelVR5812AudioProcessorEditor::showFileMenu()
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::PopupMenu menu;
    // Set on the menu itself, so it keeps this editor's look whatever the desktop default is.
    menu.setLookAndFeel (&lookAndFeel_);
    menu.addItem (1, "Save Preset");
    menu.addItem (2, "Save Preset As...");
    menu.addSeparator();
    menu.addItem (3, "Go to Preset Folder...");
    menu.addSeparator();
    menu.addItem (4, "User Manual");
    menu.addSeparator();
    menu.addItem (5, "Vornel Website");

    // The host may close the editor while the menu's modal loop runs.
    juce::Component::SafePointer<TarquelVR5812AudioProcessorEditor> safeThis (this);
    // Blocks in a modal loop and returns the chosen id, or 0 when the menu is dismissed, which the
    // default case ignores.
    const auto itemId = menu.showMenu (juce::PopupMenu::Options()
                                           .withTargetComponent (fileButton_.get())
                                           .withStandardItemHeight (fileMenuItemHeight));
    if (safeThis != nullptr)
        handleFileMenu (itemId);
#endif
}

void TarquelVR5812AudioProcessorEditor::handleFileMenu (int itemId)
{
    switch (itemId)
    {
        case 1:
        {
            const auto folder = PluginFolders::userPresetFolder();
            // An empty or escaping name gives an empty path, so Save falls back to the save
            // browser as Save As does.
            const auto file = presetFileFor (folder, processor_->getCurrentPresetName());

            if (file.getFullPathName().isEmpty() || !file.existsAsFile())
            {
                createUserPresetFolder();
                savePresetBrowser_->show();
                break;
            }

            // An existing file asks before it is overwritten rather than being saved over at once.
            overwritePresetComponent_->askToOverwrite (file);
            break;
        }

        case 2:
            createUserPresetFolder();
            savePresetBrowser_->show();
            break;

        case 3:
        {
            // Made first, as the save browser makes it: a new user has no preset folder yet, and
            // the desktop shows nothing for a missing one.
            const auto folder = PluginFolders::userPresetFolder();
            // The opener is tried only after the folder exists; a failure of either step gives the
            // same error.
            if (!createUserPresetFolder() || !DesktopOpener::openFile (folder))
                showOpenerError ("the preset folder", folder.getFullPathName());
            break;
        }

        case 4:
        {
            const auto manual = PluginFolders::userManual();
            // A missing manual gets its own message with the expected path, separate from an
            // opener failure.
            if (!manual.existsAsFile())
            {
                alert_->setMessage ("User manual on: \"" + manual.getFullPathName() + "\" is not available.");
                alert_->show (1, 4);
            }
            else if (!DesktopOpener::openFile (manual))
            {
                showOpenerError ("the user manual", manual.getFullPathName());
            }
            break;
        }

        case 5:
            // The web page goes through the same opener check and error message as the folder and
            // the manual.
            if (!DesktopOpener::openWebPage (juce::URL (TARQUEL_WEB_PAGE)))
                showOpenerError ("the web page", TARQUEL_WEB_PAGE);
            break;

        default:
            break;
    }
}

// Without a desktop opener, or a folder to open, nothing would show at all.
void TarquelVR5812AudioProcessorEditor::showOpenerError (const juce::String& what, const juce::String& where)
{
    alert_->setMessage ("Couldn't open " + what + "!\n\n\"" + where + "\"");
    alert_->show (1, 4);
}

bool TarquelVR5812AudioProcessorEditor::createUserPresetFolder()
{
    // One folder rule serves the Save, Save As and Go to Preset Folder items alike.
    return PluginFolders::createUserPresetFolder();
}

//==============================================================================
void TarquelVR5812AudioProcessorEditor::installDefaultPresets (FactoryPresets::CopyRecord record)
{
    // Whether any preset was copied is kept for the destructor, which writes it to the settings
    // file.
    presetsCopied_ = FactoryPresets::install (record);
}
