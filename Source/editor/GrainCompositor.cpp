#include "GrainCompositor.h"

#include "display/DirectFrame.h"

GrainCompositor::GrainCompositor (juce::Component& editor, std::function<const juce::Image&()> grainTile)
    : owner (editor), tileSource (std::move (grainTile))
{
}

bool GrainCompositor::canComposite (juce::Graphics& g) const
{
    // The image is opaque and holds one pixel per unit: the editor must cover
    // every pixel opaquely and be drawn unscaled.
    return enabled && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f
        && owner.isOpaque() && owner.getAlpha() >= 1.0f && owner.getComponentEffect() == nullptr;
}

juce::RectangleList<int> GrainCompositor::coveredTiles (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int tileWidth = 16, tileHeight = 8;
    juce::RectangleList<int> region;
    for (int y = area.getY(); y < area.getBottom(); y += tileHeight)
    {
        const int height = std::min (tileHeight, area.getBottom() - y);
        int runStart = -1;
        for (int x = area.getX(); x < area.getRight(); x += tileWidth)
        {
            const juce::Rectangle<int> tile (x, y, std::min (tileWidth, area.getRight() - x), height);
            const bool inClip = g.clipRegionIntersects (tile);
            if (inClip && runStart < 0)
                runStart = x;
            if (! inClip && runStart >= 0)
            {
                region.addWithoutMerging ({ runStart, y, x - runStart, height });
                runStart = -1;
            }
        }
        if (runStart >= 0)
            region.addWithoutMerging ({ runStart, y, area.getRight() - runStart, height });
    }
    region.consolidate();
    return region;
}

bool GrainCompositor::invalidateAll()
{
    invalidated = owner.getLocalBounds();
    return true;
}

bool GrainCompositor::invalidate (const juce::Rectangle<int>& area)
{
    invalidated.add (area);
    return true;
}

GrainCompositor::PaintAreas GrainCompositor::areasToPaint (juce::Graphics& g, juce::Rectangle<int> clipBounds)
{
    PaintAreas areas;
    areas.exact = invalidated;
    invalidated.clear();
    areas.exact.clipTo (clipBounds);

    // The window system also asks for areas no repaint named (a window moved
    // away): whatever of the clip the repaints do not cover is found by tiles.
    juce::RectangleList<int> rest (clipBounds);
    rest.subtract (areas.exact);
    for (const auto& part : rest)
        if (g.clipRegionIntersects (part))
            areas.exact.add (coveredTiles (g, part));

    areas.simplified = simplified (areas.exact, owner.getWidth());
    return areas;
}

juce::RectangleList<int> GrainCompositor::simplified (const juce::RectangleList<int>& region, int width)
{
    // Each separate rectangle of the clip costs every fill of the paint a
    // clipping pass, and a region built from many repaints is cut into many
    // pieces: the region's bounds within a few vertical bands cover it with
    // little more area.
    constexpr int bands = 8;
    juce::RectangleList<int> result;
    const auto bounds = region.getBounds();
    for (int b = 0; b < bands; ++b)
    {
        const int left = width * b / bands, right = width * (b + 1) / bands;
        auto inBand = region;
        inBand.clipTo (juce::Rectangle<int> (left, bounds.getY(), right - left, bounds.getHeight()));
        if (! inBand.isEmpty())
            result.addWithoutMerging (inBand.getBounds());
    }
    result.consolidate();
    return result;
}

void GrainCompositor::paint (juce::Graphics& g)
{
    if (! canComposite (g))
    {
        invalidated.clear();
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto area = g.getClipBounds().getIntersection (owner.getLocalBounds());
    if (area.isEmpty())
        return;
    const auto areas = areasToPaint (g, area);

    if (frame.getWidth() != owner.getWidth() || frame.getHeight() != owner.getHeight())
        frame = juce::Image (juce::Image::RGB, owner.getWidth(), owner.getHeight(), false, juce::SoftwareImageType());
    if (grain.isEmpty())
        grain = GrainOverlay (tileSource());

    {
        juce::Graphics frameContext (frame);
        frameContext.reduceClipRegion (areas.simplified);
        const juce::ScopedValueSetter<bool> painting (compositing, true);
        const DirectFrame::Scope direct (frame, owner, frameContext, &areas.simplified);
        owner.paintEntireComponent (frameContext, true);
    }
    // The grain and the copy cover only the areas asked for: what else the
    // simplified clip painted is never shown.
    for (const auto& part : areas.exact)
        grain.applyTo (frame, part);

    // One copy per area, of that area of the frame only: the renderer clips an
    // image's copy by cutting every hole of the clip out of the image's whole
    // area, and a repainted area lies inside the window's region, so it has
    // no holes.
    for (const auto& part : areas.exact)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (part);
        g.setOpacity (1.0f);
        g.drawImageAt (frame.getClippedImage (part), part.getX(), part.getY());
    }
}
