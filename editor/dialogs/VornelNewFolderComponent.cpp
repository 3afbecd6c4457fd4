/*
 * A modal name prompt placed inside the file browser, with a text box, OK, CANCEL and a hidden
 * alert child for errors. show borrows the owner's modal state, clears the box, and starts the
 * TextBoxFocus and a 200 ms timer; hide reverses those steps and then calls onClose. OK and Return
 * both run createFolder, which creates the cleaned name under the browser's current folder and
 * refreshes the list before closing.
 */
#include "editor/dialogs/VornelNewFolderComponent.h"

#include "editor/dialogs/PanelImages.h"
#include "editor/dialogs/PanelModality.h"
#include "editor/presets/VornelOptionMenuTree.h"
#include "editor/widgets/ArtworkImage.h"

#include <TarquelArtwork.h>

VornelNewFolderComponent::VornelNewFolderComponent (const juce::String& name,
                                                    juce::FileBrowserComponent* browserComponent,
                                                    const juce::String& prompt)
    : juce::Component (name)
    , browserComponent_ (browserComponent)
    , textBoxFocus_ (*this, [this] { return textEditor_.get(); })
{
    backgroundImage_ = loadArtwork (Artwork::panel_background_png, Artwork::panel_background_pngSize);
    setSize (backgroundImage_.getWidth(), backgroundImage_.getHeight());

    titleText_ = std::make_unique<juce::Label> ("titleText_", prompt);
    titleText_->setJustificationType (juce::Justification::centred);
    titleText_->setColour (juce::Label::textColourId, juce::Colours::white);
    titleText_->setBounds (0, 169, 325, 60);

    textEditor_ = std::make_unique<juce::TextEditor> ("textEditor_");
    textEditor_->setPasswordCharacter (0);
    textEditor_->setBounds (23, 229, 280, 24);
    // OK follows the name as it is typed, and Return decides from the name as it is when the key
    // comes: createFolder does nothing for an empty one.
    textEditor_->onTextChange = [this] { timerCallback(); };
    textEditor_->onReturnKey = [this] { createFolder(); };
    // Escape goes through the CANCEL click, which hides the panel.
    textEditor_->onEscapeKey = [this] { cancelButton_->triggerClick(); };

    okButton_ = std::make_unique<Vornel2StateKickButton> ("OK");
    okButton_->setImage (pickButtonImage (1));
    okButton_->setBounds (16, 328, 132, 51);
    okButton_->onClick = [this] { createFolder(); };

    cancelButton_ = std::make_unique<Vornel2StateKickButton> ("CANCEL");
    cancelButton_->setImage (pickButtonImage (3));
    cancelButton_->setBounds (179, 328, 132, 51);
    cancelButton_->onClick = [this] { hide(); };

    alertComponent_ = std::make_unique<VornelAlertComponent> ("alertComponent_");
    alertComponent_->setBounds (0, 0, 325, 500);
    // The alert opens over this panel; while the alert is up, this panel, when it is the topmost
    // modal component, gives up its modal state and gets it back on the alert's hide.
    alertComponent_->setOwnerIsModal (true);

    addAndMakeVisible (*titleText_);
    addAndMakeVisible (*textEditor_);
    addAndMakeVisible (*okButton_);
    addAndMakeVisible (*cancelButton_);
    addChildComponent (*alertComponent_);
}

VornelNewFolderComponent::~VornelNewFolderComponent()
{
    // Stopped first, so no tick reaches the panel while its members are destroyed.
    stopTimer();
}

void VornelNewFolderComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage_, 0, 0);
}

bool VornelNewFolderComponent::keyPressed (const juce::KeyPress& key)
{
    return textBoxFocus_.takeKey (key);
}

void VornelNewFolderComponent::setOwnerIsModal (bool ownerIsModal)
{
    ownerIsModal_ = ownerIsModal;
}

void VornelNewFolderComponent::show()
{
    PanelModality::releaseOwner (*this, ownerIsModal_);
    // Cleared first, so the timerCallback below sees an empty name and disables OK.
    textEditor_->clear();
    PanelModality::enter (*this);
    setVisible (true);
    textBoxFocus_.start();

    timerCallback();
    startTimer (200);
}

void VornelNewFolderComponent::hide()
{
    textBoxFocus_.stop();
    PanelModality::leave (*this);
    PanelModality::restoreOwner (*this, ownerIsModal_);
    setVisible (false);
    stopTimer();

    if (onClose != nullptr)
        onClose();
}

void VornelNewFolderComponent::timerCallback()
{
    // Blanks count as a name here; createFolder decides what is left of it.
    const bool hasText = textEditor_->getText().isNotEmpty();
    okButton_->setAlpha (hasText ? 1.0f : 0.5f);
    okButton_->setEnabled (hasText);
}

void VornelNewFolderComponent::createFolder()
{
    // Characters not allowed in file names are removed; if nothing is left, or there is no
    // browser, the panel stays open with no message.
    const auto name = juce::File::createLegalFileName (textEditor_->getText());

    if (name.isEmpty() || browserComponent_ == nullptr)
        return;

    // Taken as it is: the framework would read a leading "~" as a home folder.
    const auto folder = VornelOptionMenuTree::childByName (browserComponent_->getRoot(), name);

    // Any existing entry of that name counts, not only a folder.
    if (folder.exists())
    {
        alertComponent_->setMessage ("The folder name already exist! Try different name.");
        // OK alone with the warning icon; the prompt stays open under it so the name can be
        // edited.
        alertComponent_->show (1, 1);
        return;
    }

    if (!folder.createDirectory())
    {
        alertComponent_->setMessage ("Couldn't create the folder! Try different name.");
        alertComponent_->show (1, 1);
        return;
    }

    // Refreshed so the new folder shows in the list; hide then calls onClose.
    browserComponent_->refresh();
    hide();
}
