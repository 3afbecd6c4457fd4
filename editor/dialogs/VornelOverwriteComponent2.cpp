/*
 * Extends the overwrite question so that a successful save hides it and then the file browser
 * holding it.
 */
#include "editor/dialogs/VornelOverwriteComponent2.h"

#include "editor/dialogs/VornelFileBrowser.h"

VornelOverwriteComponent2::~VornelOverwriteComponent2() = default;

void VornelOverwriteComponent2::okPressed()
{
    if (!savePresetFile())
        return;

    hide();

    if (auto* browser = dynamic_cast<VornelFileBrowser*> (getParentComponent()))
        browser->hide();
}
