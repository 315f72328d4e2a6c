/*
 * Renders a rounded card with its shadow into an image and keeps that image for later paints; a
 * separate test tells whether a point lies on the card.
 */
#include "PanelBackdrop.h"

#include "HouseStyle.h"

namespace
{
    void renderBackdrop (juce::Image& image, float k)
    {
        const float w = (float) image.getWidth();
        const float h = (float) image.getHeight();

        juce::Path card;
        // The margin leaves room for the shadow. At k = 1.5 a width of 600 puts the card between
        // 36 and 564; the limits stop a small image from giving negative sizes.
        card.addRoundedRectangle (24.0f * k, 24.0f * k,
                                  juce::jmax (0.0f, w - 48.0f * k), juce::jmax (0.0f, h - 48.0f * k),
                                  13.0f * k);

        juce::Graphics g (image);
        const int shadowRadius = juce::roundToInt (juce::jmax (6.0f, 16.0f * k));
        const juce::Point<int> shadowOffset (0, juce::jmax (1, (int) (4.0f * k)));
        juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x80), shadowRadius, shadowOffset)
            .drawForPath (g, card);

        g.setColour (kBoxFillTranslucent);
        g.fillPath (card);
        g.setColour (kBoxLine);
        g.strokePath (card, juce::PathStrokeType (1.0f));
    }
}

const juce::Image& PanelBackdrop::imageFor (int width, int height, float k)
{
    // An image needs at least one pixel each way, so an empty component gets 1 x 1.
    const int w = juce::jmax (1, width);
    const int h = juce::jmax (1, height);
    if (image.isNull() || image.getWidth() != w || image.getHeight() != h)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true);
        renderBackdrop (image, k);
    }
    return image;
}

bool isInsidePanelCard (juce::Point<int> point, int width, int height, float inset)
{
    const juce::Rectangle<float> card (inset, inset,
                                       juce::jmax (0.0f, (float) width - 2.0f * inset),
                                       juce::jmax (0.0f, (float) height - 2.0f * inset));
    // Tests the plain rectangle, so the rounded corners count as inside, while the right and
    // bottom edges themselves do not.
    return card.contains (point.toFloat());
}
