#include "FilledBackdrop.h"

FilledBackdrop* FilledBackdrop::under (const juce::Image& backdropImage, int version) noexcept
{
    backdrop = &backdropImage;
    backdropVersion = version;
    return this;
}

const juce::Image* FilledBackdrop::filledWith (const DirectFrame::RowColours& gradient, int gradientVersion, juce::Rectangle<int> area)
{
    if (backdrop == nullptr || ! backdrop->isValid())
        return nullptr;
    if (backdropVersion != filledBackdropVersion || gradientVersion != filledGradientVersion || area != filledArea
        || filled.getBounds() != backdrop->getBounds() || filled.getFormat() != backdrop->getFormat())
    {
        filled = backdrop->createCopy();
        DirectFrame::fillImage (filled, area, gradient);
        filledBackdropVersion = backdropVersion;
        filledGradientVersion = gradientVersion;
        filledArea = area;
    }
    return &filled;
}
