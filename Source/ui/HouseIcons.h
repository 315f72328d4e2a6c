#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Vertical metrics that make the path icons of the top bar line up with the "?"
// of the hover-help button beside them.
struct IconMetrics
{
    float baseline;       // baseline of one line of text centred in the button
    float questionHeight; // height of the "?" glyph above that baseline (at least 4)
};

IconMetrics iconMetrics (float panelScale, int buttonHeight);

// The hover and press wash behind an icon button.
void drawIconButtonWash (juce::Graphics&, juce::Rectangle<float> bounds, bool down);
