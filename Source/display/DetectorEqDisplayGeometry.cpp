#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "ui/HouseStyle.h"

#include <cmath>

using namespace displaygeometry;

namespace
{
    constexpr float kThresholdRowUnits = 12.0f; // height of the threshold readout's text row
    constexpr float kValueRoomUnits = 4.0f;     // the number's box is this much wider than its text
    constexpr float kBellGrabRadius = 1.7f;     // in hit tolerances: the bell is easier to grab than a line
    constexpr float kLineToleranceTrim = 1.0f;  // pixels: the threshold line's band is a little narrower than an edge's
}

DetectorEqDisplay::Target DetectorEqDisplay::targetAt (juce::Point<float> p) const
{
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float tolerance = hitTolerance (scale.u);

    if (showCurves)
    {
        const float xBell = xForFrequency (bellHz(), scale.width);
        const float yBell = bellY (bellGainDb(), scale.s);
        if (std::hypot (p.x - xBell, p.y - yBell) < kBellGrabRadius * tolerance)
            return bell;
    }

    // The edges are full-height vertical lines: only the horizontal distance counts.
    const float xHigh = xForFrequency (hpfHz(), scale.width);
    const float xLow = xForFrequency (lpfHz(), scale.width);
    const float dHigh = std::abs (p.x - xHigh);
    const float dLow = std::abs (p.x - xLow);
    if (dHigh < tolerance || dLow < tolerance)
    {
        // An edge parked against a border is reachable only from the inside.
        const float zone = edgeZone (scale.s);
        const bool lowAtLeft = xLow < zone;
        const bool highAtRight = xHigh > scale.width - zone;
        if (lowAtLeft && ! highAtRight)
            return lowPass;
        if (highAtRight && ! lowAtLeft)
            return highPass;
        return dLow >= dHigh ? highPass : lowPass;
    }

    const float yLine = thresholdLineY (frequencyForX (p.x, scale.width), thresholdDb(), tiltDbPerOct(), scale.u);
    if (std::abs (p.y - yLine) < tolerance - kLineToleranceTrim)
        return thresholdLine;

    return none;
}

juce::Rectangle<float> DetectorEqDisplay::freqReadoutBounds (Target target) const
{
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    if (target == thresholdLine)
        return thresholdReadoutBox (thresholdReadoutRowTop(), scale.s);
    if (target == highPass)
        return highPassReadoutBox (xForFrequency (hpfHz(), scale.width), scale.s);
    return lowPassReadoutBox (xForFrequency (lpfHz(), scale.width), scale.s);
}

juce::Rectangle<float> DetectorEqDisplay::thresholdValueBounds() const
{
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto font = uiFont (kThresholdFontUnits * scale.s, true);
    const float labelWidth = glyphWidth (font, "THR ");
    const float referenceWidth = glyphWidth (font, "-0.0");
    const float valueWidth = glyphWidth (font, juce::String (thresholdDb(), 1));
    const float top = thresholdReadoutRowTop();
    return { kReadoutLeftUnits * scale.s + labelWidth, top, kValueRoomUnits * scale.s + std::max (referenceWidth, valueWidth), kThresholdRowUnits * scale.s };
}

juce::String DetectorEqDisplay::thresholdReadoutSuffix() const
{
    juce::String suffix (" dB");
    if (std::abs (tiltDbPerOct()) > 0.01)
        suffix << "   " << juce::String (tiltDbPerOct(), 1) << " dB/oct";
    return suffix;
}

juce::Rectangle<float> DetectorEqDisplay::thresholdReadoutTextBounds() const
{
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto font = uiFont (kThresholdFontUnits * scale.s, true);
    const auto value = editTarget == thresholdLine ? valueEditor.getText() : juce::String (thresholdDb(), 1);
    const float width = glyphWidth (font, "THR " + value + thresholdReadoutSuffix());
    return { kReadoutLeftUnits * scale.s, thresholdReadoutRowTop(), width, kThresholdRowUnits * scale.s };
}

float DetectorEqDisplay::thresholdReadoutRowTop() const
{
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const auto font = uiFont (kThresholdFontUnits * scale.s, true);
    // The row's place does not move while a value is typed into it.
    const float width = glyphWidth (font, "THR " + juce::String (thresholdDb(), 1) + thresholdReadoutSuffix());
    return std::trunc (thresholdReadoutTop (thresholdDb(), tiltDbPerOct(), scale.s, scale.u, width));
}

juce::Rectangle<float> DetectorEqDisplay::sidechainNoticeBounds() const
{
    // Centred between the -18 and -24 dB grid lines, clear of both and of a flat detector curve.
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float centre = 0.5f * (gridY (-18.0, scale.u) + gridY (-24.0, scale.u));
    const float height = 18.0f * scale.s;
    return { 0.0f, std::round (centre - 0.5f * height), scale.width, std::round (height) };
}
