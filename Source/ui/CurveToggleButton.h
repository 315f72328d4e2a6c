#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Shows or hides the detector curves; drawn as a flat-topped bell.
class CurveToggleButton : public juce::Button
{
public:
    explicit CurveToggleButton (const juce::String& name = {}) : juce::Button (name) {}

    float panelScale = 1.5f;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
