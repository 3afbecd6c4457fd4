#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor and the panels place each image (x, y, width, height in editor pixels). The
// strips are opaque, so each frame carries the piece of the front panel that lies beneath it.
namespace layout
{
inline const juce::Rectangle<int> fileButton{6, 3, 58, 26};
inline const juce::Rectangle<int> presetDec{263, 3, 29, 26};
inline const juce::Rectangle<int> presetInc{292, 3, 29, 26};
inline const juce::Rectangle<int> presetName{67, 3, 192, 26};
inline const juce::Rectangle<int> inputMeter{5, 36, 77, 16};
inline const juce::Rectangle<int> inputPeak{75, 36, 7, 16};
inline const juce::Rectangle<int> abButton{92, 35, 62, 23};
inline const juce::Rectangle<int> abCopy{163, 30, 75, 25};
inline const juce::Rectangle<int> footswitch{222, 400, 90, 99};
inline const juce::Rectangle<int> inputVolKnob{22, 66, 41, 42};
inline const juce::Rectangle<int> dryWetKnob{263, 66, 41, 42};
inline const juce::Rectangle<int> distortionKnob{17, 176, 96, 95};
inline const juce::Rectangle<int> toneKnob{113, 176, 96, 95};
inline const juce::Rectangle<int> levelKnob{209, 176, 96, 95};
inline const juce::Rectangle<int> typeSelector{12, 301, 113, 125};
inline const juce::Rectangle<int> aboutArea{15, 425, 109, 58};

inline juce::Rectangle<int> oversamplingLed (int index)
{
    return {100 + 35 * index, 107, 21, 14};
}

// Invisible click areas over the type names, top to bottom.
inline juce::Rectangle<int> typeLabel (int index)
{
    static const int ys[] = {288, 305, 323, 340, 358};
    static const int widths[] = {54, 43, 31, 40, 26};
    return {130, ys[index], widths[index], 11};
}

inline const char* const typeNames[] = {"Classic", "Heavy", "Lead", "Metal", "Pro"};
inline const char* const oversamplingNames[] = {"1x", "2x", "4x", "8x"};

// Panel geometry (panel pixels; the panels cover the editor).
inline const juce::Rectangle<int> alertText{32, 136, 261, 181};
inline const juce::Rectangle<int> alertOk2{16, 328, 132, 51};
inline const juce::Rectangle<int> alertCancel2{179, 328, 132, 51};
inline const juce::Rectangle<int> alertOk1{97, 328, 132, 51};
inline const juce::Rectangle<int> newFolderPrompt{0, 169, 325, 60};
inline const juce::Rectangle<int> newFolderEditor{23, 229, 280, 24};
inline const juce::Rectangle<int> browserList{12, 80, 300, 275};
inline const juce::Rectangle<int> browserNewFolder{16, 357, 132, 51};
inline const juce::Rectangle<int> browserSave{179, 357, 132, 51};
inline const juce::Rectangle<int> browserCancel{179, 407, 132, 51};
inline const juce::Rectangle<int> aboutVersion{150, 133, 100, 16};
inline constexpr int alertIconY = 12;
} // namespace layout
