#include "editor/dialogs/VornelPresetBrowser.h"

#include "editor/PluginFolders.h"
#include "editor/presets/VornelPresetMenu.h"
#include "processor/TarquelVR5812AudioProcessor.h"

namespace
{
const juce::String presetExtension (".tvrp");

void setButtonLit (juce::Button& button, bool lit)
{
    button.setAlpha (lit ? 1.0f : 0.5f);
    button.setEnabled (lit);
}
} // namespace

VornelPresetBrowser::VornelPresetBrowser (const juce::String& name, const juce::String& buttonText,
                                          const juce::File& rootFolder, const juce::String& wildcard,
                                          TarquelVR5812AudioProcessor* processor,
                                          VornelPresetMenu* presetMenu)
    : VornelFileBrowser (name, buttonText, rootFolder, wildcard, saveMode, 1, 5)
    , presetMenu_ (presetMenu)
    , processor_ (processor)
{
    overwriteComponent_ =
        std::make_unique<VornelOverwriteComponent2> ("overwriteComponent_", processor, presetMenu);
    addChildComponent (*overwriteComponent_);
    overwriteComponent_->setOwnerIsModal (true);

    saveErrorAlert_ = std::make_unique<VornelAlertComponent> ("saveErrorAlert_");
    saveErrorAlert_->setBounds (0, 0, 325, 500);
    saveErrorAlert_->setOwnerIsModal (true);
    addChildComponent (*saveErrorAlert_);
}

VornelPresetBrowser::~VornelPresetBrowser()
{
    stopTimer();
}

juce::String VornelPresetBrowser::pathInsidePresetFolder() const
{
    const auto file = selectedFile();
    // Built afresh: the documents folder may move while the editor is open.
    const auto folder = PluginFolders::userPresetFolder();

    return VornelOptionMenuTree::isInsideFolder (folder, file) ? file.getFullPathName() : juce::String();
}

void VornelPresetBrowser::show()
{
    // Built afresh: the browser is built with the editor, before a new user's preset folder
    // exists, and the documents folder may move while the editor is open.
    PluginFolders::createUserPresetFolder();
    browserComponent_->setRoot (PluginFolders::userPresetFolder());

    VornelFileBrowser::show();
}

void VornelPresetBrowser::timerCallback()
{
    if (mode_ != saveMode)
        return;

    if (pathInsidePresetFolder().isEmpty())
    {
        setButtonLit (*okButton_, false);
        setButtonLit (*newFolderButton_, false);
        return;
    }

    // In save mode a name is valid unless it names an existing folder.
    setButtonLit (*okButton_, selectedFileIsValid());
    setButtonLit (*newFolderButton_, true);
}

void VornelPresetBrowser::okPressed()
{
    if (mode_ == saveMode)
        savePresetAs();

    if (processor_ != nullptr)
        processor_->updateHostDisplay();
}

void VornelPresetBrowser::cancelPressed()
{
    hide();
}

void VornelPresetBrowser::savePresetAs()
{
    if (presetMenu_ == nullptr || processor_ == nullptr)
        return;

    auto path = pathInsidePresetFolder();

    // Decided from the name as it is now, which may have changed since SAVE was last refreshed:
    // never a name that is a folder.
    if (path.isEmpty() || path == browserComponent_->getRoot().getFullPathName() || !selectedFileIsValid())
        return;

    // Case-sensitive: "Lead.TVRP" becomes "Lead.TVRP.tvrp".
    if (!path.endsWith (presetExtension))
        path += presetExtension;

    const juce::File file (path);
    const auto askToOverwrite = [this, &file]
    {
        overwriteComponent_->setBounds (0, 0, 325, 500);
        overwriteComponent_->askToOverwrite (file);
    };

    if (file.existsAsFile())
    {
        askToOverwrite();
        return;
    }

    // A new name: another instance or a file manager may save a file under it before this save
    // writes, and that file is kept.
    if (!savePresetAsCurrent (*processor_, *presetMenu_, file, safefile::Existing::keep))
    {
        // A file has come by the name meanwhile: the same question as for one that was there.
        if (file.existsAsFile())
        {
            askToOverwrite();
            return;
        }

        // Nothing was written: the browser stays as it was so another name or folder can be tried.
        saveErrorAlert_->setMessage (presetSaveErrorMessage (file));
        saveErrorAlert_->show (1, 4);
        return;
    }

    browserComponent_->refresh();
    hide();
}
