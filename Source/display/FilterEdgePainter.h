#pragma once

#include "DisplayGeometry.h"

#include <juce_graphics/juce_graphics.h>

// The detector's high-pass and low-pass edges: full-height bars, the
// triangular handles pointing into the pass band, and the frequency readouts.
namespace graphpaint
{
    struct EdgeState
    {
        float x = 0.0f;
        bool active = false; // the filter is switched on
        bool lit = false;
    };

    struct FilterEdges
    {
        EdgeState high, low;
    };

    void paintEdgeBars (juce::Graphics& g, const FilterEdges& edges, float s);
    void paintEdgeHandles (juce::Graphics& g, const FilterEdges& edges, const displaygeometry::Scale& sc);

    struct EdgeReadout
    {
        juce::String text;
        juce::Rectangle<int> box;
        float alpha = 0.0f; // 0 while hidden or while its type-in box is open
    };
    void paintEdgeReadouts (juce::Graphics& g, const EdgeReadout& high, const EdgeReadout& low, float s);

    // Whether an active edge runs through a text's box (with 2 pixels to spare).
    bool crossesText (const EdgeState& edge, juce::Rectangle<float> textBounds);
} // namespace graphpaint
