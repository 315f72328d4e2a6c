#pragma once

#include <juce_graphics/juce_graphics.h>

namespace graphpaint
{
    // The colour of a line, handle or readout under the pointer or in a drag.
    inline juce::Colour litColour (juce::Colour colour)
    {
        return colour.interpolatedWith (juce::Colours::white, 0.15f);
    }
} // namespace graphpaint
