#pragma once

#include "PanelBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The backdrop of the three big knobs. Clicks on its shadow margin, and on graph
// handles under it, go through to the graph.
class FloatingKnobPanel : public juce::Component
{
public:
    std::function<bool (juce::Point<int>)> passThrough;  // true where the click belongs to what lies below
    float inset = 0.0f;                                  // shadow margin, pixels

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;

    // Design width of the panel at scale 1.
    static constexpr float kDesignWidth = 448.0f;

private:
    PanelBackdrop backdrop;
};
