/*
 * Draws a chevron whose direction follows the active and horizontal flags; paintButton strokes the
 * path that chevronPath builds.
 */
#include "PanelToggleButton.h"

#include "HouseStyle.h"

juce::Path PanelToggleButton::chevronPath() const
{
    const float cx = (float) getWidth() * 0.5f;
    const float cy = (float) getHeight() * 0.5f;
    // Each arm runs at 45 degrees, as the tip lies 2 * depth = halfSpan from the ends. Dividing by
    // the square root of 2 makes the arm 8 * panelScale long: 12 px at 1.5.
    const float halfSpan = panelScale * 8.0f / 1.4142135f;
    const float depth = halfSpan * 0.5f;

    juce::Path chevron;
    if (horizontal)
    {
        // A negative value swaps the tip and the ends around the centre, which mirrors the
        // chevron.
        const float tipSide = active ? -depth : depth; // closed points right, open points left
        chevron.startNewSubPath (cx - tipSide, cy - halfSpan);
        chevron.lineTo (cx + tipSide, cy);
        chevron.lineTo (cx - tipSide, cy + halfSpan);
    }
    else
    {
        const float tipSide = active ? -depth : depth; // shown points down, hidden points up
        chevron.startNewSubPath (cx - halfSpan, cy - tipSide);
        chevron.lineTo (cx, cy + tipSide);
        chevron.lineTo (cx + halfSpan, cy - tipSide);
    }
    return chevron;
}

void PanelToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    g.setColour (shouldDrawButtonAsHighlighted ? kValGrey : kStripCap);
    g.strokePath (chevronPath(), juce::PathStrokeType (panelScale, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
}
