#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The plug-in's dark scheme with white text for everything the framework draws itself: popup
// menus, the panels' labels and text boxes, and the file browser of the save dialog. The
// film-strip widgets draw themselves and do not use it.
class LookAndFeel_VornelJ5 : public juce::LookAndFeel_V3
{
public:
    LookAndFeel_VornelJ5();

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    juce::Button* createFileBrowserGoUpButton() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawLevelMeter (juce::Graphics& g, int width, int height, float level) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel_VornelJ5)
};
