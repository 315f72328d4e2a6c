#pragma once

#include "BandGridSnapshot.h"
#include "DisplayGeometry.h"

#include <juce_graphics/juce_graphics.h>

// What is drawn over the finished graph: the no-side-chain notice, the
// detection-band centres, the corner mark and the paused overlay.
namespace graphpaint
{
    // On a backing centred in band, between two grid lines: no line or curve strikes through it.
    void paintSidechainNotice (juce::Graphics& g, juce::Rectangle<float> band, float s);
    void paintBandCentres (juce::Graphics& g, const BandGridSnapshot& grid, const displaygeometry::Scale& sc);
    void paintCornerMark (juce::Graphics& g, const displaygeometry::Scale& sc);
    // Shown while another window of the plug-in animates.
    void paintPausedOverlay (juce::Graphics& g, const displaygeometry::Scale& sc);
} // namespace graphpaint
