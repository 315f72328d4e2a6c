#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn as a caption-and-value cell: the component name as a grey
// caption, the button text as the value.
class CaptionButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    float fontPx = 0.0f;          // 0 or less: 0.4 x the button height
    float captionFraction = 0.0f; // 0 or less: split at the middle

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
