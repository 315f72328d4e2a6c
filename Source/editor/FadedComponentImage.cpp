#include "FadedComponentImage.h"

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

    for (const auto& area : stale)
        image.clear (area);
    juce::Graphics imageContext (image);
    imageContext.reduceClipRegion (stale);
    owner.paintEntireComponent (imageContext, true);
    validArea = bounds;
}

void FadedComponentImage::paint (juce::Graphics& g)
{
    if (! drawsFromImage (g))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    bringUpToDate();
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (owner.getAlpha());
    g.drawImageAt (image, 0, 0);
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
    validArea.clear();
}
