#pragma once

#include "PanelBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The backdrop of the four value cells beside the knob box. Clicks on its shadow
// margin, and on graph handles under it, go through to the graph.
class AdvancedPanel : public juce::Component
{
public:
    float inset = 0.0f;                                  // shadow margin, pixels
    std::function<bool (juce::Point<int>)> passThrough;  // true where the click belongs to what lies below
    bool advancedOpen = false;                           // requested open
    float advancedReveal = 0.0f;                         // how far open, 0..1

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;

    // Design height of the panel at scale 1.
    static constexpr float kDesignHeight = 142.0f;

private:
    PanelBackdrop backdrop;
};
