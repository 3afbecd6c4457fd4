#include "editor/dialogs/VornelSplashScreen.h"

#include "editor/dialogs/PanelModality.h"
#include "editor/widgets/ArtworkImage.h"

#include <TarquelArtwork.h>

VornelSplashScreen::VornelSplashScreen (const juce::String& name)
    : juce::Component (name)
{
    aboutImage_ = loadArtwork (Artwork::about_png, Artwork::about_pngSize);
    setSize (aboutImage_.getWidth(), aboutImage_.getHeight());
    // The picture covers the whole panel: while it is open the front panel beneath is not painted.
    setOpaque (true);

    versionLabel_ = std::make_unique<juce::Label> ("versionLabel_", juce::String());
    addAndMakeVisible (*versionLabel_);
    versionLabel_->setBounds (150, 133, 100, 16);
    versionLabel_->setJustificationType (juce::Justification::bottomLeft);
    versionLabel_->setColour (juce::Label::textColourId, juce::Colours::white);

    setVisible (false);
}

VornelSplashScreen::~VornelSplashScreen() = default;

void VornelSplashScreen::setVersionText (const juce::String& text)
{
    versionLabel_->setText (text, juce::dontSendNotification);
}

void VornelSplashScreen::show()
{
    PanelModality::enter (*this);
    setVisible (true);
}

void VornelSplashScreen::hide()
{
    PanelModality::leave (*this);
    setVisible (false);
}

void VornelSplashScreen::mouseDown (const juce::MouseEvent&)
{
    // Clicks inside the version line go to the label, which ignores them.
    hide();
}

void VornelSplashScreen::paint (juce::Graphics& g)
{
    g.drawImage (aboutImage_, 0, 0, getWidth(), getHeight(), 0, 0, aboutImage_.getWidth(),
                 aboutImage_.getHeight());
}
