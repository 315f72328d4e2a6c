#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The translucent card behind a group of floating controls, with its drop
// shadow, rendered once per size into an image.
class PanelBackdrop
{
public:
    // The backdrop for a component of the given size at scale k; re-rendered
    // only when the size changes.
    const juce::Image& imageFor (int width, int height, float k);

private:
    juce::Image image;
};

// The card area of a floating panel: its bounds less the shadow margin.
bool isInsidePanelCard (juce::Point<int> point, int width, int height, float inset);
