#pragma once

#include <juce_graphics/juce_graphics.h>

// The dashed threshold line and its readout ("THR -20.6 dB   -3.0 dB/oct").
namespace graphpaint
{
    void paintThresholdLine (juce::Graphics& g, const juce::Path& dashes, bool lit);

    struct ThresholdReadout
    {
        int top = 0, rowHeight = 0;         // the readout's row
        float valueX = 0.0f;                // where the value starts
        juce::Rectangle<float> textBounds;  // the whole text
        juce::String valueText;
        juce::String suffix;
        bool showValue = true;              // false while the value's type-in box is open
        bool lit = false;
        bool backed = false;                // a filter edge runs through the text
    };
    void paintThresholdReadout (juce::Graphics& g, const ThresholdReadout& readout, float s);
} // namespace graphpaint
