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

void GrainCompositor::paint (juce::Graphics& g)
{
    if (! canComposite (g))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const auto area = g.getClipBounds().getIntersection (owner.getLocalBounds());
    if (area.isEmpty())
        return;

    if (frame.getWidth() != owner.getWidth() || frame.getHeight() != owner.getHeight())
        frame = juce::Image (juce::Image::RGB, owner.getWidth(), owner.getHeight(), false, juce::SoftwareImageType());
    if (grain.isEmpty())
        grain = GrainOverlay (tileSource());

    {
        juce::Graphics frameContext (frame);
        frameContext.reduceClipRegion (area);
        const juce::ScopedValueSetter<bool> painting (compositing, true);
        const DirectFrame::Scope direct (frame, owner, frameContext);
        owner.paintEntireComponent (frameContext, true);
    }
    grain.applyTo (frame, area);

    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageAt (frame, 0, 0);
}
