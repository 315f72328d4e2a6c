#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A bare chevron that opens or closes a panel of the control box.
class PanelToggleButton : public juce::Button
{
public:
    explicit PanelToggleButton (const juce::String& name = {}) : juce::Button (name) {}

    float panelScale = 1.5f;  // editor scale
    bool active = false;      // the panel it controls is open (horizontal) or hidden (vertical)
    bool horizontal = false;  // points right/left instead of down/up

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Path chevronPath() const;
};
