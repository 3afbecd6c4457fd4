#include "editor/dialogs/VornelFileBrowser.h"

#include "editor/dialogs/PanelImages.h"
#include "editor/dialogs/PanelModality.h"
#include "editor/presets/VornelOptionMenuTree.h"
#include "editor/widgets/ArtworkImage.h"

#include <TarquelArtwork.h>

namespace
{
int browserFlagsForMode (int mode)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    if (mode == VornelFileBrowser::saveMode)
        return Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;

    return Flags::openMode | Flags::canSelectFiles;
}

juce::Image titleImageForIndex (int index)
{
    if (index == 1)
        return loadArtwork (Artwork::browser_title_save_as_png, Artwork::browser_title_save_as_pngSize);

    return {};
}
} // namespace

// The browser's own keyboard focus goes to its name box whenever the framework picks it: on
// opening, and when a panel over it closes and the browser takes its modal state back. The
// framework would pick the first control from the top, the folder box, where typing changes the
// folder and Return opens the folder list.
struct VornelFileBrowser::NameBoxFirst : public juce::KeyboardFocusTraverser
{
    explicit NameBoxFirst (const VornelFileBrowser& browser)
        : browser_ (browser)
    {
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        auto* nameBox = browser_.fileNameBox();

        if (parent != nullptr && nameBox != nullptr && parent->isParentOf (nameBox) && nameBox->isShowing() &&
            nameBox->getWantsKeyboardFocus())
            return nameBox;

        return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
    }

    const VornelFileBrowser& browser_;
};

VornelFileBrowser::VornelFileBrowser (const juce::String& name, const juce::String&,
                                      const juce::File& rootFolder, const juce::String& wildcard, int mode,
                                      int titleIndex, int okImageIndex)
    : juce::Component (name)
    , wildcard_ (wildcard.containsOnly (" \t\r\n") ? juce::String ("*") : wildcard)
    , rootFolder_ (rootFolder)
    , mode_ (mode)
    , titleIndex_ (titleIndex)
    , okImageIndex_ (okImageIndex)
    , nameBoxFocus_ (*this, [this] { return fileNameBox(); })
{
    buildBrowser (browserFlagsForMode (mode_));
}

VornelFileBrowser::~VornelFileBrowser()
{
    stopTimer();
    nameBoxFocus_.stop();
    newFolderComponent_.reset();

    // The browser component lists folders on its own thread through the filter, so it goes
    // before the filter does.
    if (browserComponent_ != nullptr)
        browserComponent_->removeListener (this);

    browserComponent_.reset();
    fileFilter_.reset();
}

void VornelFileBrowser::buildBrowser (int browserFlags)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;

    fileFilter_ = std::make_unique<juce::WildcardFileFilter> (
        (browserFlags & Flags::canSelectFiles) != 0 ? wildcard_ : juce::String(),
        (browserFlags & Flags::canSelectDirectories) != 0 ? juce::String ("*") : juce::String(),
        juce::String());

    backgroundImage_ = loadArtwork (Artwork::browser_background_png, Artwork::browser_background_pngSize);
    setSize (backgroundImage_.getWidth(), backgroundImage_.getHeight());

    titleImage_ = titleImageForIndex (titleIndex_);

    titleText_ = std::make_unique<juce::Label> ("titleText_", juce::String());
    titleText_->setJustificationType (juce::Justification::centred);
    titleText_->setColour (juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible (*titleText_);

    browserComponent_ =
        std::make_unique<juce::FileBrowserComponent> (browserFlags, rootFolder_, fileFilter_.get(), nullptr);
    addAndMakeVisible (*browserComponent_);
    browserComponent_->setBounds (12, 80, 300, 275);
    browserComponent_->setColour (juce::Label::textColourId, juce::Colours::white);
    browserComponent_->addListener (this);

    // The framework's Return takes a name holding a separator apart: it moves into the folder part,
    // even one that does not exist, and leaves the rest in the box. It keeps only the names of
    // existing folders, which it enters; any other name is decided as OK decides it.
    if (auto* nameBox = fileNameBox())
        nameBox->onReturnKey = [this, enterFolder = nameBox->onReturnKey]
        { returnPressedInNameBox (enterFolder); };

    okButton_ = std::make_unique<Vornel2StateKickButton> ("OK");
    okButton_->setImage (pickButtonImage (okImageIndex_));
    addAndMakeVisible (*okButton_);
    okButton_->setBounds (179, 357, 132, 51);
    okButton_->onClick = [this] { okPressed(); };

    cancelButton_ = std::make_unique<Vornel2StateKickButton> ("CANCEL");
    cancelButton_->setImage (pickButtonImage (cancelImageIndex_));
    addAndMakeVisible (*cancelButton_);
    cancelButton_->setBounds (179, 407, 132, 51);
    cancelButton_->onClick = [this] { cancelPressed(); };

    if (mode_ == saveMode)
    {
        newFolderButton_ = std::make_unique<Vornel2StateKickButton> ("New Folder");
        newFolderButton_->setImage (pickButtonImage (newFolderImageIndex_));
        addAndMakeVisible (*newFolderButton_);
        newFolderButton_->setBounds (16, 357, 132, 51);
        newFolderButton_->onClick = [this] { newFolderPressed(); };

        newFolderComponent_ = std::make_unique<VornelNewFolderComponent> (
            "newFolderComponent_", browserComponent_.get(), "Please enter the name of the new folder:");
        addChildComponent (*newFolderComponent_);
        newFolderComponent_->setOwnerIsModal (true);
        // The prompt's text box had the keys: the name box takes them back.
        newFolderComponent_->onClose = [this] { focusFileNameBox(); };
    }
}

void VornelFileBrowser::paint (juce::Graphics& g)
{
    g.drawImageAt (backgroundImage_, 0, 0);
    g.drawImageAt (titleImage_, 0, 0);
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void VornelFileBrowser::show()
{
    PanelModality::releaseOwner (*this, ownerIsModal_);
    PanelModality::enter (*this);

    titleText_->setBounds (0, 0, 300, 37);

    // New files and folders become visible; the folder the user last chose is kept, the name
    // is not.
    browserComponent_->refresh();
    browserComponent_->setFileName (juce::String());

    if (newFolderComponent_ != nullptr)
        newFolderComponent_->setBounds (0, 0, 325, 500);

    setVisible (true);

    // The file-name box, so the user can type a name at once.
    focusFileNameBox();
    nameBoxFocus_.start();

    timerCallback();
    startTimer (200);
}

std::unique_ptr<juce::ComponentTraverser> VornelFileBrowser::createKeyboardFocusTraverser()
{
    return std::make_unique<NameBoxFirst> (*this);
}

bool VornelFileBrowser::keyPressed (const juce::KeyPress& key)
{
    return nameBoxFocus_.takeKey (key);
}

// The framework's browser adds its name box third, after the file list and the folder box.
juce::TextEditor* VornelFileBrowser::fileNameBox() const
{
    return dynamic_cast<juce::TextEditor*> (browserComponent_->getChildComponent (2));
}

juce::File VornelFileBrowser::selectedFile() const
{
    const auto* nameBox = fileNameBox();
    if (nameBox != nullptr && nameBox->getText().startsWithChar ('~'))
        return VornelOptionMenuTree::childByName (browserComponent_->getRoot(), nameBox->getText());
    return browserComponent_->getSelectedFile (0);
}

bool VornelFileBrowser::selectedFileIsValid() const
{
    const auto file = selectedFile();
    return !file.isDirectory() && (browserComponent_->isSaveMode() || file.exists());
}

void VornelFileBrowser::focusFileNameBox()
{
    if (auto* nameBox = fileNameBox())
        nameBox->grabKeyboardFocus();
}

void VornelFileBrowser::hide()
{
    nameBoxFocus_.stop();
    PanelModality::leave (*this);
    PanelModality::restoreOwner (*this, ownerIsModal_);
    setVisible (false);
    stopTimer();
}

void VornelFileBrowser::okPressed()
{
    hide();
}

void VornelFileBrowser::cancelPressed()
{
    hide();
}

void VornelFileBrowser::newFolderPressed()
{
    if (newFolderComponent_ != nullptr && browserComponent_->getRoot().isDirectory())
        newFolderComponent_->show();
}

void VornelFileBrowser::setOwnerIsModal (bool ownerIsModal)
{
    ownerIsModal_ = ownerIsModal;
}

void VornelFileBrowser::selectionChanged()
{
    // OK follows the name as it is typed, so a click right after the last key is not lost.
    timerCallback();
}

void VornelFileBrowser::returnPressedInNameBox (const std::function<void()>& enterFolder)
{
    const auto chosen = selectedFile();

    if (chosen.isDirectory())
        enterFolder();
    else
        fileDoubleClicked (chosen);
}

void VornelFileBrowser::browserRootChanged (const juce::File&)
{
    // A click in the list, on the up arrow or in the folder box took the keys to get here; the
    // name to save under is what the user types next.
    if (isShowing())
        focusFileNameBox();
}

void VornelFileBrowser::fileDoubleClicked (const juce::File&)
{
    // Return comes straight from the key, before the name's change has been reported: OK is
    // brought up to date from the name as it is now, and the choice made only where OK allows it.
    timerCallback();

    if (okButton_->isEnabled())
        okPressed();
}
