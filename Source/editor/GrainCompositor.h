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
// Nothing is kept between paints: each paint draws the area being repainted
// afresh, so the result never depends on what was painted before.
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
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override { frame = {}; }

private:
    bool canComposite (juce::Graphics&) const;
    // Whole tiles covering every part of g's clip inside area.
    static juce::RectangleList<int> coveredTiles (juce::Graphics& g, juce::Rectangle<int> area);

    juce::Component& owner;
    std::function<const juce::Image&()> tileSource;
    GrainOverlay grain;
    juce::Image frame;
    bool compositing = false;
    bool enabled = true;
};
