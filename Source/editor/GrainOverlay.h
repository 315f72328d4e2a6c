#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The film grain laid straight onto the bytes of an RGB image: what blending
// the grain tile, repeated from the image's origin, over every pixel does
// (tile component + (component x (256 - tile alpha)) >> 8, clamped, as the
// renderer blends a premultiplied pixel), without going through the renderer.
class GrainOverlay
{
public:
    GrainOverlay() = default;
    explicit GrainOverlay (const juce::Image& tile);

    bool isEmpty() const noexcept { return tileWidth == 0; }

    // Blends the tile over area (pixels of an RGB image, clipped to it).
    void applyTo (juce::Image& image, juce::Rectangle<int> area) const;

private:
    int tileWidth = 0, tileHeight = 0;
    // Per byte of the tile, in the image's byte order: the tile's component
    // added to the byte, and the tile's alpha.
    std::vector<juce::uint8> add, alpha;
};
