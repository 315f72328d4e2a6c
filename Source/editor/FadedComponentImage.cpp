/*
 * Keeps a component's drawing ready for blending in two stages: bringUpToDate repaints the
 * invalidated parts of the image, then bringPlaneUpToDate carries those parts into the faded
 * plane. That order matters, because the first stage fills planeStale and the second empties it.
 * The invalidate calls only shrink validArea, so the work waits for the next paint.
 */
#include "FadedComponentImage.h"

#include "display/DirectFrame.h"

void FadedComponentImage::attachTo (std::initializer_list<juce::Component*> components)
{
    for (auto* component : components)
        component->setCachedComponentImage (new FadedComponentImage (*component));
}

bool FadedComponentImage::drawsFromImage (juce::Graphics& g) const
{
    auto& context = g.getInternalContext();
    return owner.getAlpha() < 1.0f && owner.getComponentEffect() == nullptr && ! owner.getBounds().isEmpty()
        && context.getPhysicalPixelScaleFactor() == 1.0f;
}

void FadedComponentImage::bringUpToDate()
{
    const auto bounds = owner.getLocalBounds();
    if (image.getWidth() != bounds.getWidth() || image.getHeight() != bounds.getHeight())
    {
        image = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true, juce::SoftwareImageType());
        validArea.clear();
    }

    juce::RectangleList<int> stale (bounds);
    stale.subtract (validArea);
    if (stale.isEmpty())
        return;

    // The component need not cover its pixels, so old ones would show through the new drawing
    // unless cleared first.
    for (const auto& area : stale)
        image.clear (area);
    juce::Graphics imageContext (image);
    imageContext.reduceClipRegion (stale);
    // Passing true ignores the component's alpha: the image holds full-strength drawing, and the
    // fade is applied once, by the plane.
    owner.paintEntireComponent (imageContext, true);
    validArea = bounds;
    planeStale.add (stale);
}

void FadedComponentImage::bringPlaneUpToDate()
{
    const auto scale = BlendPlane::scaleFor (owner.getAlpha());
    if (! plane.matches (image, scale))
        plane.prepare (image, scale);
    else
        for (const auto& area : planeStale)
            plane.update (image, area);
    planeStale.clear();
}

void FadedComponentImage::paint (juce::Graphics& g)
{
    if (! drawsFromImage (g))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    bringUpToDate();
    bringPlaneUpToDate();
    // Falls through to an ordinary image draw when no frame is found or blendPlane declines.
    if (const auto frame = DirectFrame::find (owner, g); frame && frame->blendPlane (g, plane, {}))
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // The plane already carries the fade; any other opacity here would apply a second one.
    g.setOpacity (1.0f);
    g.drawImageAt (plane.fadedImage(), 0, 0);
}

bool FadedComponentImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool FadedComponentImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void FadedComponentImage::releaseResources()
{
    image = {};
    plane = {};
    planeStale.clear();
    validArea.clear();
}
