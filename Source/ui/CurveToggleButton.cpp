/*
 * Strokes a flat-topped bell sized from iconMetrics, so that it stands on the same baseline as the
 * "?" glyph and matches its height. Hover picks the brighter line colour, while a press changes
 * only the wash.
 */
#include "CurveToggleButton.h"

#include "HouseIcons.h"
#include "HouseStyle.h"

void CurveToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        drawIconButtonWash (g, getLocalBounds().toFloat(), shouldDrawButtonAsDown);

    const auto metrics = iconMetrics (panelScale, getHeight());
    const float thickness = panelScale * 1.2f;
    // Half the line thickness is taken off at both ends because the stroke straddles the path: at
    // panelScale 1.5 the line is 1.8 thick, so each inset is 0.9.
    const float bottom = metrics.baseline - thickness * 0.5f;
    const float top = metrics.baseline - metrics.questionHeight + thickness * 0.5f;
    const float halfWidth = 0.62f * metrics.questionHeight;
    const float cx = (float) getWidth() * 0.5f;

    juce::Path bell;
    bell.startNewSubPath (cx - halfWidth, bottom);
    bell.quadraticTo (cx - 0.55f * halfWidth, bottom, cx - 0.34f * halfWidth, top);
    bell.lineTo (cx + 0.34f * halfWidth, top);
    bell.quadraticTo (cx + 0.55f * halfWidth, bottom, cx + halfWidth, bottom);

    const bool lit = shouldDrawButtonAsHighlighted;
    g.setColour (getToggleState() ? (lit ? kBlueHi : kBlue) : (lit ? kValGrey : kStripCap));
    g.strokePath (bell, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
