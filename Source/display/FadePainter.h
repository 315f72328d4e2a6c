#pragma once

#include "CachedLayer.h"
#include "DirectFrame.h"
#include "DisplayGeometry.h"

#include <optional>

// The black fades over the top and bottom of the graph and the solid black
// below it, each fade kept in its own cached layer.
namespace graphpaint
{
    struct FadeLayers
    {
        CachedLayer& top;
        CachedLayer& bottom;
    };

    void paintFades (juce::Graphics& g, const std::optional<DirectFrame>& frame, const FadeLayers& layers,
                     const displaygeometry::Scale& sc);
} // namespace graphpaint
