#pragma once

#include "editor/dialogs/PanelModality.h"
#include "editor/dialogs/VornelNewFolderComponent.h"
#include "editor/widgets/Vornel2StateKickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A modal in-window panel around the framework's file browser, with OK and CANCEL and, in save
// mode, a New Folder button that opens its own name prompt.
class VornelFileBrowser : public juce::Component,
                          public juce::TextEditor::Listener,
                          public juce::FileBrowserListener,
                          public juce::Timer
{
public:
    static constexpr int saveMode = 5;

    // The button text is accepted for the callers' sake; the OK strip labels the button.
    VornelFileBrowser (const juce::String& name, const juce::String& buttonText, const juce::File& rootFolder,
                       const juce::String& wildcard, int mode, int titleIndex, int okImageIndex);
    ~VornelFileBrowser() override;

    void paint (juce::Graphics& g) override;
    // Keys that reach the open browser while the focus is outside it go to the name box.
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    virtual void show();
    virtual void hide();
    virtual void buildBrowser (int browserFlags);
    virtual void okPressed();
    virtual void cancelPressed();
    virtual void newFolderPressed();
    virtual void setOwnerIsModal (bool ownerIsModal);

    // Also told of every change to the name box's text.
    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    // Also Return in the name box, for every name but an existing folder's, which Return enters.
    void fileDoubleClicked (const juce::File& file) override;
    // Gives the keys back to the name box, whichever control changed the folder.
    void browserRootChanged (const juce::File&) override;

    // The buttons are enabled by subclasses that know what may be chosen. Besides the timer,
    // which follows changes on disk, the buttons are brought up to date whenever the name changes.
    void timerCallback() override {}

    juce::FileBrowserComponent* getBrowserComponent() const noexcept { return browserComponent_.get(); }

    // The file the name box names in the shown folder, as the framework's browser reads it, except
    // that a leading "~" begins a name here rather than naming a home folder: a name typed is
    // saved where the browser shows it, and listed in the preset menu by that name.
    juce::File selectedFile() const;
    // The framework's currentFileIsValid for that file: anything but a folder.
    bool selectedFileIsValid() const;

protected:
    juce::String wildcard_;
    juce::File rootFolder_;
    int mode_ = saveMode;
    int titleIndex_ = 1;
    int okImageIndex_ = 1;
    int cancelImageIndex_ = 3;
    int newFolderImageIndex_ = 8;
    bool ownerIsModal_ = false;
    juce::Image backgroundImage_;
    juce::Image titleImage_;
    std::unique_ptr<juce::Label> titleText_;
    std::unique_ptr<Vornel2StateKickButton> okButton_;
    std::unique_ptr<Vornel2StateKickButton> cancelButton_;
    std::unique_ptr<Vornel2StateKickButton> newFolderButton_;
    std::unique_ptr<juce::FileBrowserComponent> browserComponent_;
    std::unique_ptr<juce::WildcardFileFilter> fileFilter_;
    std::unique_ptr<VornelNewFolderComponent> newFolderComponent_;

private:
    struct NameBoxFirst;

    juce::TextEditor* fileNameBox() const;
    void focusFileNameBox();
    void returnPressedInNameBox (const std::function<void()>& enterFolder);

    PanelModality::TextBoxFocus nameBoxFocus_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelFileBrowser)
};
