/*
 * Decides when a layer's image is stale, and sizes, maps and copies that image. On a miss in
 * holds, update has prepareImage record the new state and clear the image, then renders through
 * renderTransform; blit places the result at physicalArea.
 */
#include "CachedLayer.h"

#include <algorithm>

void CachedLayer::setFormat (juce::Image::PixelFormat newFormat) noexcept
{
    if (newFormat != format)
    {
        format = newFormat;
        image = {};
        valid = false;
    }
}

bool CachedLayer::holds (juce::Rectangle<int> area, const Key& key, float scale) const noexcept
{
    // The comparisons are exact, so the slightest change in a key value renders again, and a NaN
    // in the key does so every time.
    return valid && area == layerArea && key == layerKey && scale == pixelScale;
}

juce::Image& CachedLayer::prepareImage (juce::Rectangle<int> area, const Key& key, float scale)
{
    // Rounded outwards to whole pixels: x 3 and width 5 at scale 1.5 span 4.5 to 12, so the image
    // covers 4 to 12, 8 pixels wide.
    const auto physical = (area.toFloat() * scale).getSmallestIntegerContainer();
    if (image.isNull() || image.getFormat() != format
        || image.getWidth() != physical.getWidth() || image.getHeight() != physical.getHeight())
        image = juce::Image (format, std::max (physical.getWidth(), 1), std::max (physical.getHeight(), 1),
                             true, juce::SoftwareImageType());
    else
        image.clear (image.getBounds());

    layerArea = area;
    physicalArea = physical;
    layerKey = key;
    pixelScale = scale;
    // Marked valid before anything is drawn, so the caller must render into the returned image
    // straight away.
    valid = true;
    ++renders;
    return image;
}

juce::AffineTransform CachedLayer::renderTransform() const noexcept
{
    // Scale first, then shift by the physical origin: in the example above, x 3 becomes 4.5 and
    // lands at 0.5 in the image.
    return juce::AffineTransform::scale (pixelScale)
        .translated (static_cast<float> (-physicalArea.getX()), static_cast<float> (-physicalArea.getY()));
}

void CachedLayer::blit (juce::Graphics& g) const
{
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    if (pixelScale == 1.0f)
    {
        g.drawImageAt (image, physicalArea.getX(), physicalArea.getY());
        return;
    }

    // Whole physical pixels: never resampled, at worst placed to the nearest pixel.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // Dividing by pixelScale cancels the context's own scale, which leaves the offset in physical
    // pixels.
    g.drawImageTransformed (image, juce::AffineTransform::translation (static_cast<float> (physicalArea.getX()),
                                                                       static_cast<float> (physicalArea.getY()))
                                       .scaled (1.0f / pixelScale));
}
