#pragma once

#include "editor/widgets/Vornel2StateKickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// An in-window message panel with an icon and OK, or OK and CANCEL. It holds the editor's input
// through the modal state from show until hide.
class VornelAlertComponent : public juce::Component
{
public:
    explicit VornelAlertComponent (const juce::String& name);
    ~VornelAlertComponent() override;

    void paint (juce::Graphics& g) override;

    virtual void setMessage (const juce::String& text);
    // buttonCount 1 shows OK alone, 2 shows OK and CANCEL; any other count is ignored.
    // iconIndex picks the overlay (1 warning, 4 error).
    virtual void show (int buttonCount, int iconIndex);
    virtual void hide();
    virtual void okPressed();
    virtual void cancelPressed();
    virtual void setOwnerIsModal (bool ownerIsModal);

protected:
    juce::Image backgroundImage_;
    juce::Image iconImage_;
    bool ownerIsModal_ = false;
    int iconIndex_ = 1;
    int okImageIndex_ = 1;
    int cancelImageIndex_ = 3;
    std::unique_ptr<juce::Label> titleText_;
    std::unique_ptr<Vornel2StateKickButton> okButton_;
    std::unique_ptr<Vornel2StateKickButton> cancelButton_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelAlertComponent)
};
