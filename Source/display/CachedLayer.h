#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// One layer of a component's drawing kept in an image: drawn again only when
// its area, the context's pixel scale, its pixel format or its key (whatever
// else the drawing depends on) changes, and otherwise copied in. The image
// holds physical pixels, so the copy is one to one.
//
// An opaque layer replaces what lies under it. A translucent layer (ARGB)
// gives the very pixels of drawing directly only when it holds one filling
// operation: its image then holds that operation's premultiplied colours and
// coverage, which the copy blends in exactly as the fill would.
class CachedLayer
{
public:
    using Key = std::array<double, 6>;

    explicit CachedLayer (juce::Image::PixelFormat formatToUse) noexcept : format (formatToUse) {}

    // Draws the layer over area (component pixels), rendering it first with
    // render (juce::Graphics&), in component coordinates, when it is stale.
    // render must draw nothing outside area. With caching off, render draws
    // straight into g instead.
    template <typename Render>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, const Key& key, Render&& render)
    {
        if (! enabled)
        {
            juce::Graphics::ScopedSaveState saved (g);
            render (g);
            return;
        }
        if (area.isEmpty())
            return;
        update (g.getInternalContext().getPhysicalPixelScaleFactor(), area, key, render);
        blit (g);
    }

    // The layer's image, rendered first when stale; it covers area scaled by
    // scale, its top-left pixel at area's top-left corner.
    template <typename Render>
    const juce::Image& update (float scale, juce::Rectangle<int> area, const Key& key, Render&& render)
    {
        if (! holds (area, key, scale))
        {
            juce::Graphics imageContext (prepareImage (area, key, scale));
            imageContext.addTransform (renderTransform());
            render (imageContext);
        }
        return image;
    }

    void setFormat (juce::Image::PixelFormat newFormat) noexcept;
    void setEnabled (bool shouldCache) noexcept { enabled = shouldCache; }
    bool isEnabled() const noexcept { return enabled; }
    void invalidate() noexcept { valid = false; }

    // How often the image has been drawn (for tests of the invalidation).
    int renderCount() const noexcept { return renders; }

private:
    bool holds (juce::Rectangle<int> area, const Key& key, float scale) const noexcept;
    juce::Image& prepareImage (juce::Rectangle<int> area, const Key& key, float scale);
    juce::AffineTransform renderTransform() const noexcept;
    void blit (juce::Graphics& g) const;

    juce::Image::PixelFormat format;
    juce::Image image;
    juce::Rectangle<int> layerArea, physicalArea;
    Key layerKey {};
    float pixelScale = 1.0f;
    bool valid = false;
    bool enabled = true;
    int renders = 0;
};
