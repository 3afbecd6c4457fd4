/*
 * Turns the folder menu into a preset selector that marks the shown name with a trailing "*" while
 * the program differs from its file, and loads and saves preset files through the processor.
 * Clicks and steps first remember the shown text and marker, so a listener whose load failed can
 * bring them back with keepPreviousName while the chosen item stays current. Every file name is
 * resolved with resolveInsideRoot.
 */
#include "editor/presets/VornelPresetMenu.h"

#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

VornelPresetMenu::VornelPresetMenu (const juce::String& name)
    : VornelOptionMenuTree (name)
{
}

VornelPresetMenu::~VornelPresetMenu() = default;

void VornelPresetMenu::mouseDown (const juce::MouseEvent&)
{
    // Taken before the menu opens, because the change listeners run inside chooseFromMenu and may
    // restore this text.
    rememberShownName();
    // Cleared so that only a keepPreviousName call made during this click's listeners counts.
    keepPreviousName_ = false;

    if (!chooseFromMenu())
        return;

    // A choice that did not load keeps showing what plays; the base shows the chosen name
    // only after its listeners have run.
    if (keepPreviousName_)
        keepPreviousName();
    else
        modified_ = false;
}

void VornelPresetMenu::rememberShownName()
{
    previousText_ = getText();
    previousModified_ = modified_;
}

void VornelPresetMenu::keepPreviousName()
{
    setText (previousText_, juce::dontSendNotification);
    modified_ = previousModified_;
    // Read by mouseDown after the listeners have run: the base sets the chosen name after them,
    // which would overwrite a restore made inside a listener.
    keepPreviousName_ = true;
}

void VornelPresetMenu::setCurrentName (const juce::String& relativePath)
{
    // When the scan does not find the name, the base has shown it without extension, so
    // "sub/A.tvrp" shows "A*".
    if (showCurrentName (relativePath))
    {
        modified_ = false;
        return;
    }

    setText (getText() + "*", juce::dontSendNotification);
    modified_ = true;
}

void VornelPresetMenu::selectItem (int itemId)
{
    // getItemPath (0) is empty when the last scan listed no file; the guard comes before
    // rememberShownName so a rejected id keeps the earlier remembered text.
    if (itemId < 1 || itemId > getNextItemId() - 1 || getItemPath (0).isEmpty())
        return;

    rememberShownName();
    VornelOptionMenuTree::selectItem (itemId);
    modified_ = false;
}

void VornelPresetMenu::paint (juce::Graphics& g)
{
    auto& labelLookAndFeel = getLookAndFeel();
    const auto text = getText();
    const auto labelFont = labelLookAndFeel.getLabelFont (*this);
    const auto area = labelLookAndFeel.getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
    const auto minimumScale = getMinimumHorizontalScale() > 0.0f
                                  ? getMinimumHorizontalScale()
                                  : juce::Font::getDefaultMinimumHorizontalScaleFactor();

    // As the framework fits a line: squeezed down to the minimum scale, else cut at the end.
    const auto fits = [&] (const juce::String& line)
    { return labelFont.getStringWidthFloat (line.trim()) * minimumScale < (float)area.getWidth(); };

    // The plain label drawing is used unless a marked name would be squeezed past the minimum
    // scale and cut.
    if (!modified_ || isBeingEdited() || !text.endsWithChar ('*') || fits (text))
    {
        juce::Label::paint (g);
        return;
    }

    // Cut at the end, a long name would lose its marker with it: the name is shortened instead
    // and the marker kept after it.
    const auto name = text.dropLastCharacters (1);
    const auto shortened = [&name] (int length) { return name.substring (0, length).trimEnd() + "...*"; };
    int fitting = 0;

    // Binary search for the longest prefix whose shortened form fits: a 20-character name tries 10
    // first, then 15 or 5. When none fits, fitting stays 0 and only "...*" is drawn.
    for (int low = 1, high = name.length(); low <= high;)
    {
        const auto middle = (low + high) / 2;

        if (fits (shortened (middle)))
        {
            fitting = middle;
            low = middle + 1;
        }
        else
        {
            high = middle - 1;
        }
    }

    // Drawn as the look-and-feel draws any label.
    g.fillAll (findColour (juce::Label::backgroundColourId));
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (labelFont);
    g.drawFittedText (shortened (fitting), area, getJustificationType(),
                      juce::jmax (1, (int)((float)area.getHeight() / labelFont.getHeight())),
                      getMinimumHorizontalScale());
    g.setColour (findColour (juce::Label::outlineColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.drawRect (getLocalBounds());
}

void VornelPresetMenu::setModified (bool modified)
{
    modified_ = modified;
}

void VornelPresetMenu::markModified()
{
    // Appends the marker once; without this a second call would add another "*".
    if (modified_)
        return;

    setText (getText() + "*", juce::dontSendNotification);
    modified_ = true;
}

void VornelPresetMenu::checkModified (TarquelVR5812AudioProcessor* processor)
{
    if (processor == nullptr)
        return;

    const auto file = resolveInsideRoot (getCurrentName());

    if (file == juce::File() || !file.existsAsFile())
        return;

    loadedPresetXml_ = patchtext::parseDocumentFile (file);

    // This check only ever sets the marker: a match leaves an existing marker in place.
    if (loadedPresetXml_ != nullptr && processor->differsFromPatch (loadedPresetXml_.get()))
        markModified();
}

int VornelPresetMenu::loadPreset (TarquelVR5812AudioProcessor* processor, const juce::String& name)
{
    if (processor == nullptr)
        return 0;

    const auto file = resolveInsideRoot (name);

    if (file == juce::File() || !file.existsAsFile())
        return 0;

    loadedPresetXml_ = patchtext::parseDocumentFile (file);

    if (loadedPresetXml_ == nullptr)
        return 0;

    return (int)processor->loadPatch (loadedPresetXml_.get(), true);
}

bool VornelPresetMenu::savePreset (TarquelVR5812AudioProcessor* processor, const juce::String& name,
                                   safefile::Existing existing)
{
    if (processor == nullptr)
        return false;

    const auto file = resolveInsideRoot (name);
    const auto document = processor->createPatch (true);

    if (file == juce::File() || document == nullptr)
        return false;

    // Folders made for this save go again when it fails; only empty ones can be removed.
    juce::Array<juce::File> createdFolders;

    // Collects missing folders from the immediate parent upward, stopping at the first existing
    // one or at the filesystem root (a folder that is its own parent), so the list runs deepest
    // first.
    for (auto folder = file.getParentDirectory(); !folder.exists() && folder != folder.getParentDirectory();
         folder = folder.getParentDirectory())
        createdFolders.add (folder);

    if (!file.getParentDirectory().createDirectory().wasOk() ||
        !patchtext::writePresetFile (*document, file, existing))
    {
        // Deepest first, so each parent is already empty when its turn comes.
        for (const auto& folder : createdFolders)
            folder.deleteFile();

        // Nothing was written, so the shown name and its marker stay as they were.
        return false;
    }

    // Rescans through setCurrentName, which ticks the written file and clears the marker when the
    // scan finds it.
    setCurrentName (file.getRelativePathFrom (juce::File (getRootFolder())));
    return true;
}
