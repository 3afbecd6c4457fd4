/*
 * Builds an alert panel from artwork: the background sets its size, paint draws the icon overlay
 * over it, and a white label and OK and CANCEL buttons sit on top. show hands the owner's modal
 * state over, enters its own and lays out one or two buttons; hide leaves and gives the owner its
 * state back. In this class both buttons only call hide.
 */
#include "editor/dialogs/VornelAlertComponent.h"

#include "editor/dialogs/PanelImages.h"
#include "editor/dialogs/PanelModality.h"
#include "editor/widgets/ArtworkImage.h"

#include <TarquelArtwork.h>

VornelAlertComponent::VornelAlertComponent (const juce::String& name)
    : juce::Component (name)
{
    backgroundImage_ = loadArtwork (Artwork::panel_background_png, Artwork::panel_background_pngSize);
    setSize (backgroundImage_.getWidth(), backgroundImage_.getHeight());

    // iconIndex_ starts at 1, so the panel shows the warning overlay until show asks for another.
    iconImage_ = pickAlertIcon (iconIndex_);

    titleText_ = std::make_unique<juce::Label> ("titleText_", juce::String());
    titleText_->setJustificationType (juce::Justification::centred);
    titleText_->setColour (juce::Label::textColourId, juce::Colours::white);

    okButton_ = std::make_unique<Vornel2StateKickButton> ("OK");
    okButton_->setImage (pickButtonImage (okImageIndex_));
    okButton_->onClick = [this] { okPressed(); };

    cancelButton_ = std::make_unique<Vornel2StateKickButton> ("CANCEL");
    cancelButton_->setImage (pickButtonImage (cancelImageIndex_));
    cancelButton_->onClick = [this] { cancelPressed(); };

    addAndMakeVisible (*titleText_);
    addAndMakeVisible (*okButton_);
    addAndMakeVisible (*cancelButton_);
}

VornelAlertComponent::~VornelAlertComponent() = default;

void VornelAlertComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage_, 0, 0);

    // The overlays are drawn centred on the panel; the integer halving puts the 326-pixel
    // warning overlay one pixel left of the 325-pixel panel.
    const int x = juce::roundToInt ((float)getWidth() * 0.5f) - iconImage_.getWidth() / 2;
    g.drawImageAt (iconImage_, x, 12);
}

void VornelAlertComponent::setMessage (const juce::String& text)
{
    titleText_->setText (text, juce::dontSendNotification);
}

void VornelAlertComponent::show (int buttonCount, int iconIndex)
{
    // Checked before any modal step, so an ignored count leaves the owner's modal state as it was.
    if (buttonCount != 1 && buttonCount != 2)
        return;

    PanelModality::releaseOwner (*this, ownerIsModal_);
    PanelModality::enter (*this);

    // Each pickAlertIcon call decodes a fresh image, so it runs only when the index changes.
    if (iconIndex != iconIndex_)
    {
        iconIndex_ = iconIndex;
        iconImage_ = pickAlertIcon (iconIndex);
    }

    titleText_->setBounds (32, 136, 261, 181);

    if (buttonCount == 2)
    {
        okButton_->setBounds (16, 328, 132, 51);
        cancelButton_->setVisible (true);
        cancelButton_->setBounds (179, 328, 132, 51);
    }
    else
    {
        // Alone, OK is centred: 97 + 132 / 2 = 163, about half of the 325-pixel panel.
        okButton_->setBounds (97, 328, 132, 51);
        cancelButton_->setVisible (false);
    }

    setVisible (true);
    repaint();
}

void VornelAlertComponent::hide()
{
    PanelModality::leave (*this);
    PanelModality::restoreOwner (*this, ownerIsModal_);
    setVisible (false);
}

void VornelAlertComponent::okPressed()
{
    hide();
}

void VornelAlertComponent::cancelPressed()
{
    hide();
}

void VornelAlertComponent::setOwnerIsModal (bool ownerIsModal)
{
    ownerIsModal_ = ownerIsModal;
}
