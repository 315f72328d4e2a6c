#pragma once

#include "DisplayGeometry.h"

#include <juce_graphics/juce_graphics.h>

// The dB labels down the right edge, tinted down to the deepest reduction,
// and the frequency labels along the bottom.
namespace graphpaint
{
    void paintAxisLabels (juce::Graphics& g, const displaygeometry::Scale& sc, float maxReductionDb);

    // Where the dB labels are drawn (they change with the reduction's depth).
    juce::Rectangle<int> levelLabelColumn (const displaygeometry::Scale& sc, int height);
} // namespace graphpaint
