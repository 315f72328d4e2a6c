#pragma once

#include "CachedLayer.h"
#include "DirectFrame.h"
#include "DisplayGeometry.h"

#include <optional>

// Everything under the curves: the panel, the hatched zones of the
// frequencies the detector does not hear, and the frequency and level grids.
// It changes only with the size and the filter frequencies, so it is kept as
// a cached layer.
namespace graphpaint
{
    void paintBackdrop (juce::Graphics& g, const displaygeometry::Scale& sc, double hpfHz, double lpfHz);

    // The backdrop from its cache: copied straight into the editor's frame
    // when painting into one (the image copied is returned), otherwise drawn
    // as an RGB image (a plain copy into an opaque window; null is returned).
    const juce::Image* paintBackdropLayer (juce::Graphics& g, const std::optional<DirectFrame>& frame, CachedLayer& layer,
                             juce::Rectangle<int> bounds, const displaygeometry::Scale& sc, double hpfHz, double lpfHz);
} // namespace graphpaint
