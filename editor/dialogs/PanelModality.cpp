/*
 * Wraps the framework's modal state for nested in-window panels. A panel that opens calls
 * releaseOwner and then enter; when it closes it calls leave and then restoreOwner, so the parent
 * hands its modal state over and gets it back. TextBoxFocus listens to desktop focus changes
 * between start and stop, and moves stray focus, and stray keys through takeKey, onto the panel's
 * text box.
 */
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

    // enter also skips a parent that is still lower in the modal stack, so a parent is never
    // entered twice.
    if (ownerIsModal && owner != nullptr && owner != juce::Component::getCurrentlyModalComponent (0))
        enter (*owner);
}

TextBoxFocus::TextBoxFocus (juce::Component& panel, std::function<juce::Component*()> textBox)
    : panel_ (panel)
    , textBox_ (std::move (textBox))
{
}

TextBoxFocus::~TextBoxFocus()
{
    // Removes the listener, so the desktop stops calling into this object once it is destroyed.
    stop();
}

void TextBoxFocus::start()
{
    // The flag keeps a repeated start from adding the listener twice.
    if (!listening_)
        juce::Desktop::getInstance().addFocusChangeListener (this);
    listening_ = true;
}

void TextBoxFocus::stop()
{
    if (listening_)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    listening_ = false;
}

bool TextBoxFocus::panelIsTopmostModal() const
{
    return panel_.isShowing() && juce::Component::getCurrentlyModalComponent (0) == &panel_;
}

bool TextBoxFocus::isPanelsFocus (juce::Component* focused) const
{
    return focused == &panel_ || panel_.isParentOf (focused);
}

void TextBoxFocus::globalFocusChanged (juce::Component* focused)
{
    // No focus at all means another application has the keyboard: it keeps it. The notice comes
    // after the change; the focus is read again, as it may have moved on since.
    focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || !panelIsTopmostModal() || isPanelsFocus (focused) ||
        focused->getTopLevelComponent() != panel_.getTopLevelComponent())
        return;

    if (auto* textBox = textBox_())
        textBox->grabKeyboardFocus();
}

bool TextBoxFocus::takeKey (const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* textBox = textBox_();

    if (textBox == nullptr || !panelIsTopmostModal() || (focused != nullptr && isPanelsFocus (focused)))
        return false;

    textBox->grabKeyboardFocus();
    // The key goes to the box only if the grab took effect; the box's own keyPressed result is
    // returned.
    return textBox->hasKeyboardFocus (false) && textBox->keyPressed (key);
}
} // namespace PanelModality
