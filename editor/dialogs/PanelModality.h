#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A panel opened inside another modal panel borrows its owner's modal state while it is up, so
// that only one of them takes input at a time and the owner gets it back when the panel closes.
namespace PanelModality
{
// Enters the modal state the panels use: keyboard focus taken, no callback, not deleted when
// dismissed. A component that is already modal is left as it is.
void enter (juce::Component& component);

// Leaves the modal state (return value 1).
void leave (juce::Component& component);

// Before a panel opens: with ownerIsModal set, a parent that is the topmost modal component
// leaves its modal state.
void releaseOwner (juce::Component& panel, bool ownerIsModal);

// After a panel has left its modal state: with ownerIsModal set, a parent that is not the
// topmost modal component enters its modal state again.
void restoreOwner (juce::Component& panel, bool ownerIsModal);
} // namespace PanelModality
