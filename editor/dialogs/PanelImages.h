#pragma once

#include <juce_graphics/juce_graphics.h>

// Button strips of the panels: 1 OK, 3 CANCEL, 5 SAVE, 8 NEW FOLDER. Any other index gives an
// invalid image. Each call decodes a fresh image.
juce::Image pickButtonImage (int index);

// Alert icon overlays: 1 warning, 4 error. Any other index gives an invalid image.
juce::Image pickAlertIcon (int index);
