#include "editor/dialogs/PanelModality.h"

namespace PanelModality
{
void enter (juce::Component& component)
{
    // Entering twice would stack a second modal item for the same component.
    if (!component.isCurrentlyModal (false))
        component.enterModalState (true, nullptr, false);
}

void leave (juce::Component& component)
{
    component.exitModalState (1);
}

void releaseOwner (juce::Component& panel, bool ownerIsModal)
{
    auto* owner = panel.getParentComponent();

    if (ownerIsModal && owner != nullptr && owner == juce::Component::getCurrentlyModalComponent (0))
        owner->exitModalState (1);
}

void restoreOwner (juce::Component& panel, bool ownerIsModal)
{
    auto* owner = panel.getParentComponent();

    if (ownerIsModal && owner != nullptr && owner != juce::Component::getCurrentlyModalComponent (0))
        enter (*owner);
}
} // namespace PanelModality
