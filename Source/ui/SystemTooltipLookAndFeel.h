#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Hover help in the style of the system's own tooltips: dark text on white,
// wrapped at 430 pixels, placed beside the pointer on the side with more room.
class SystemTooltipLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SystemTooltipLookAndFeel();

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    static juce::TextLayout layoutTip (const juce::String& text, juce::Colour colour);
};
