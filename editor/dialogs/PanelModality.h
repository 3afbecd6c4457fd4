#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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

// Keeps the keys of a modal panel on its text box. When the window gets the keyboard back, the
// framework hands the focus to the control that had it when the window lost it, even after a
// click or a panel has given the focus to another control since; under a window manager that
// happens around every click on the window. The control it hands the focus to may be one that
// the panel covers: the framework then gives the keys to the topmost modal panel itself.
class TextBoxFocus : private juce::FocusChangeListener
{
public:
    // The text box is looked up when needed; nullptr when there is none.
    TextBoxFocus (juce::Component& panel, std::function<juce::Component*()> textBox);
    ~TextBoxFocus() override;

    // From show to hide: while the panel is the topmost modal component, focus that lands on a
    // control of the same window outside the panel goes to the text box.
    void start();
    void stop();

    // A key that reached the topmost modal panel itself while the focus was outside it, or
    // nowhere: the text box takes the focus and the key, so fast typing loses no key. False when
    // the key is not the panel's to take.
    bool takeKey (const juce::KeyPress& key);

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool isPanelsFocus (juce::Component* focused) const;
    bool panelIsTopmostModal() const;

    juce::Component& panel_;
    std::function<juce::Component*()> textBox_;
    bool listening_ = false;
};
} // namespace PanelModality
