#pragma once

#include "editor/presets/VornelOptionMenuTree.h"
#include "processor/SafeFileWriter.h"

#include <memory>

class TarquelVR5812AudioProcessor;

// The editor's preset selector: marks the shown name with "*" when the current program
// no longer matches its preset file, and loads and saves preset files.
class VornelPresetMenu : public VornelOptionMenuTree
{
public:
    explicit VornelPresetMenu (const juce::String& name);
    ~VornelPresetMenu() override;

    void mouseDown (const juce::MouseEvent&) override;
    // A long name is shortened before its "*", which therefore always shows.
    void paint (juce::Graphics& g) override;

    void setCurrentName (const juce::String& relativePath) override;
    void selectItem (int itemId) override;

    virtual void markModified();
    virtual void checkModified (TarquelVR5812AudioProcessor* processor);
    // The processor's load result, or 0 when there is no processor, no file inside the
    // preset folder, or no readable document.
    virtual int loadPreset (TarquelVR5812AudioProcessor* processor, const juce::String& name);
    // True when the preset file was written (never over a folder, never outside the root folder,
    // never in part, over an existing file only with Existing::replace) and has become the
    // current item. False when nothing was written: every file, the shown name and its marker
    // are then as they were.
    virtual bool savePreset (TarquelVR5812AudioProcessor* processor, const juce::String& name,
                             safefile::Existing existing);
    virtual void setModified (bool modified);
    bool isModified() const noexcept { return modified_; }

    // After a step or menu choice whose preset did not load: shows again the name (and
    // marker) shown before it, while the chosen item stays current, so the next step moves
    // on from it.
    void keepPreviousName();

private:
    void rememberShownName();

    bool modified_ = false;
    juce::String previousText_;
    bool previousModified_ = false;
    bool keepPreviousName_ = false;
    std::unique_ptr<juce::XmlElement> loadedPresetXml_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelPresetMenu)
};
