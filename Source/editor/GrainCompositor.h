#pragma once

#include "GrainOverlay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Paints the editor through an opaque image of its own and lays the film
// grain over it there (GrainOverlay) instead of blending grain tiles through
// the renderer: the same pixels at a fraction of the cost. The graph writes
// its largest layers straight into the image (DirectFrame), and the image, RGB
// like an opaque window, reaches the screen as a plain copy. It takes over when
// the editor is painted inside a parent, as every plug-in host and the
// stand-alone window show it, at one physical pixel per unit; any other paint
// (a scaled editor, a translucent one, the editor as a window of its own) is
// left to the editor's own drawing of the tiles.
//
// No pixels are kept between paints: each paint draws the areas being
// repainted afresh, so the result never depends on what was painted before.
// Only the list of areas repainted since the last paint is kept: a paint's
// clip is often several separate areas (the graph repaints only what moves),
// and painting their bounds would draw everything in between as well.
class GrainCompositor : public juce::CachedComponentImage
{
public:
    GrainCompositor (juce::Component& editor, std::function<const juce::Image&()> grainTile);

    // True while the editor paints into the compositor's image: the grain is laid afterwards.
    bool isCompositing() const noexcept { return compositing; }

    // Off only for reference renders in tests: every paint then takes the plain path.
    void setEnabled (bool shouldComposite) noexcept { enabled = shouldComposite; }

    // CachedComponentImage
    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override { frame = {}; }

private:
    bool canComposite (juce::Graphics&) const;
    // Whole tiles covering every part of g's clip inside area.
    static juce::RectangleList<int> coveredTiles (juce::Graphics& g, juce::Rectangle<int> area);
    // The parts of g's clip to paint: the areas repainted since the last
    // paint, and tiles of whatever else the window system asks for (exact,
    // without overlaps), and a few bands covering them to paint through.
    struct PaintAreas
    {
        juce::RectangleList<int> exact, simplified;
    };
    PaintAreas areasToPaint (juce::Graphics& g, juce::Rectangle<int> clipBounds);
    static juce::RectangleList<int> simplified (const juce::RectangleList<int>& region, int width);

    juce::Component& owner;
    std::function<const juce::Image&()> tileSource;
    GrainOverlay grain;
    juce::Image frame;
    juce::RectangleList<int> invalidated; // since the last paint, editor coordinates
    bool compositing = false;
    bool enabled = true;
};
