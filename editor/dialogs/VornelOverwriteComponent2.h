#pragma once

#include "editor/dialogs/VornelOverwriteComponent.h"

// The overwrite question inside the save-preset browser: a successful OK also closes the
// browser beneath it.
class VornelOverwriteComponent2 : public VornelOverwriteComponent
{
public:
    using VornelOverwriteComponent::VornelOverwriteComponent;
    ~VornelOverwriteComponent2() override;

    void okPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelOverwriteComponent2)
};
