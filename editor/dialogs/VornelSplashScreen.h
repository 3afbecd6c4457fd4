#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about panel: the about picture with the plug-in's version, shown modally over the editor
// and closed by a click anywhere on the picture outside the version line.
class VornelSplashScreen : public juce::Component
{
public:
    explicit VornelSplashScreen (const juce::String& name);
    ~VornelSplashScreen() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    virtual void show();
    virtual void hide();

    void setVersionText (const juce::String& text);

protected:
    juce::Image aboutImage_;
    std::unique_ptr<juce::Label> versionLabel_;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelSplashScreen)
};
