#include "HistoryButton.h"

#include "HouseIcons.h"
#include "HouseStyle.h"

namespace
{
    // The arc runs clockwise from three o'clock to about twenty to eleven
    // (radians, 0 at twelve o'clock).
    constexpr float kArcStart = 1.5707964f;
    constexpr float kArcEnd = 5.592035f;

    // Unit vectors at the arc's end: outward radius and clockwise tangent.
    const juce::Point<float> kEndRadial { -0.637424f, -0.770513f };
    const juce::Point<float> kEndTangent { 0.770513f, -0.637424f };
}

HistoryButton::HistoryButton (const juce::String& name, bool redo)
    : juce::Button (name), isRedo (redo)
{
}

void HistoryButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool enabled = isEnabled();
    if (enabled && (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown))
        drawIconButtonWash (g, getLocalBounds().toFloat(), shouldDrawButtonAsDown);

    const auto metrics = iconMetrics (panelScale, getHeight());
    const float r = 0.46f * metrics.questionHeight;

    juce::Path arc;
    arc.addCentredArc (0.0f, 0.0f, r, r, 0.0f, kArcStart, kArcEnd, true);

    const auto end = kEndRadial * r;
    const auto tip = end + kEndTangent * (0.8f * r);
    const auto baseOut = end + kEndRadial * (0.62f * r);
    const auto baseIn = end - kEndRadial * (0.62f * r);
    juce::Path head;
    head.addTriangle (tip, baseOut, baseIn);

    const float mirror = isRedo ? 1.0f : -1.0f;
    const juce::AffineTransform place (mirror, 0.0f, (float) getWidth() * 0.5f,
                                       0.0f, 1.0f, metrics.baseline - metrics.questionHeight * 0.5f);
    arc.applyTransform (place);
    head.applyTransform (place);

    // Disabled: kStripCap at alpha 0x4c, applied to arc and head together so
    // their overlap does not show darker.
    if (! enabled)
        g.beginTransparencyLayer (0x4c / 255.0f);

    g.setColour (enabled && shouldDrawButtonAsHighlighted ? kValGrey : kStripCap);
    g.strokePath (arc, juce::PathStrokeType (panelScale * 1.2f, juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
    g.fillPath (head);

    if (! enabled)
        g.endTransparencyLayer();
}
