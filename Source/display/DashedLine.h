#pragma once

#include <juce_graphics/juce_graphics.h>

// A dashed line as one path: the same dashes, point for point, as
// juce::Graphics::drawDashedLine draws one by one (starting with a dash), so a
// single fill of the path covers the same pixels as long as no two dashes
// share a pixel (gaps wider than the line's thickness).
namespace dashedline
{
    void addDashes (juce::Path& path, juce::Line<float> line, const float* dashLengths, int numDashLengths, float thickness);
}
