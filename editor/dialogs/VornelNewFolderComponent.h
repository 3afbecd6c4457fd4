#pragma once

#include "editor/dialogs/PanelModality.h"
#include "editor/dialogs/VornelAlertComponent.h"
#include "editor/widgets/Vornel2StateKickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Asks for a name and creates that sub-folder in the browser's current folder. A name that is
// taken or cannot be created is reported in the panel's own alert, and the panel stays open.
class VornelNewFolderComponent : public juce::Component, public juce::Timer
{
public:
    VornelNewFolderComponent (const juce::String& name, juce::FileBrowserComponent* browserComponent,
                              const juce::String& prompt);
    ~VornelNewFolderComponent() override;

    void paint (juce::Graphics& g) override;
    // Keys that reach the open panel while the focus is outside it go to its text box.
    bool keyPressed (const juce::KeyPress& key) override;

    virtual void setOwnerIsModal (bool ownerIsModal);
    virtual void show();
    virtual void hide();

    void timerCallback() override;

    // Called once the panel has closed, whichever way it closed.
    std::function<void()> onClose;

protected:
    // The OK click.
    void createFolder();

    juce::Image backgroundImage_;
    bool ownerIsModal_ = false;
    std::unique_ptr<juce::Label> titleText_;
    std::unique_ptr<juce::TextEditor> textEditor_;
    std::unique_ptr<Vornel2StateKickButton> okButton_;
    std::unique_ptr<Vornel2StateKickButton> cancelButton_;
    std::unique_ptr<VornelAlertComponent> alertComponent_;
    juce::FileBrowserComponent* browserComponent_ = nullptr;

private:
    PanelModality::TextBoxFocus textBoxFocus_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelNewFolderComponent)
};
