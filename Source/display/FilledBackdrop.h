#pragma once

#include "DirectFrame.h"

#include <juce_graphics/juce_graphics.h>

// The graph's backdrop with the output fill's gradient blended over it
// everywhere, kept between paints: where the output fill covers a pixel of
// the editor's frame fully, the pixel is this one, so it is copied instead of
// being blended again. Valid only while nothing is drawn between the backdrop
// and the fill.
class FilledBackdrop
{
public:
    // The backdrop as it was copied into the frame; version changes whenever it is drawn again.
    FilledBackdrop* under (const juce::Image& backdropImage, int version) noexcept;

    // The backdrop filled with the gradient over area, built again when the
    // backdrop, the gradient (gradientVersion) or the area changed.
    const juce::Image* filledWith (const DirectFrame::RowColours& gradient, int gradientVersion, juce::Rectangle<int> area);

private:
    const juce::Image* backdrop = nullptr;
    int backdropVersion = 0;
    juce::Image filled;
    int filledBackdropVersion = -1, filledGradientVersion = -1;
    juce::Rectangle<int> filledArea;
};
