#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A translucent image faded to an opacity, held twice: as an ARGB image with
// every component already scaled (which the renderer draws at full opacity),
// and as the bytes an RGB pixel gets added and the alpha it is kept by, so
// that blending a row onto RGB pixels is a plain byte loop the compiler turns
// into vector code. Both give the same pixels: colour + byte x (256 - alpha)
// >> 8, clamped, with colour and alpha scaled as (scale x component) >> 8.
//
// Drawing the faded image at full opacity gives every pixel the same blend,
// where drawing the unfaded image at an opacity gives the first pixel of each
// run of the clip a scale one step higher than the rest: that scale is the one
// the rest get.
class BlendPlane
{
public:
    // The scale for an opacity: what the renderer applies inside a run of
    // pixels when it draws an image at that opacity.
    static int scaleFor (float opacity) noexcept;

    // Prepares every pixel of source (ARGB, premultiplied) at scale (0..256).
    void prepare (const juce::Image& source, int scale);
    // Prepares again the pixels of area only, after the source changed there.
    void update (const juce::Image& source, juce::Rectangle<int> area);

    bool matches (const juce::Image& source, int scale) const noexcept;
    juce::Rectangle<int> bounds() const noexcept { return { width, height }; }

    // The faded image, for the renderer to draw at full opacity.
    const juce::Image& fadedImage() const noexcept { return faded; }

    // Blends count pixels of the plane's row y from column x onto an RGB row.
    void blendRow (juce::uint8* destination, int x, int y, int count) const noexcept;

private:
    int width = 0, height = 0;
    int planeScale = -1;
    juce::Image faded;
    std::vector<juce::uint8> add, alpha;
};
