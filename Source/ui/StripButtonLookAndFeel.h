#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Bar and strip buttons: centred text in the house font, lit in the button's
// "on" text colour while toggled.
class StripButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Off is the dark cell with grey text; on is the lighter cell with the
    // button's accent text, so the lit one reads as on.
    StripButtonLookAndFeel();

    float scale = 1.5f; // editor width / 960, set by the layout

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    float fontPx() const { return scale * 10.5f; }
};
