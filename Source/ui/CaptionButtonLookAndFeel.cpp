/*
 * Draws a text button through drawStripCell, taking the caption from the component name and the
 * value from the button text.
 */
#include "CaptionButtonLookAndFeel.h"

#include "HouseStyle.h"

void CaptionButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto caption = button.getName();
    auto valueColour = caption.isNotEmpty() ? kValGrey : kStripCap;
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        valueColour = valueColour.brighter (0.18f);

    // A negative split makes drawStripCell use the middle; a 200-pixel button with captionFraction
    // 0.6 splits at x = 120.
    const float split = captionFraction > 0.0f ? (float) button.getWidth() * captionFraction : -1.0f;
    drawStripCell (g, button.getLocalBounds(), caption, button.getButtonText(), kStripCap, valueColour, fontPx, split);
}
