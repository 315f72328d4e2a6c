/*
 * Converts between frequencies, levels and gains and their positions on the graph, and places the
 * readouts and hit areas around them. Scale::of derives two factors from the width: u follows it
 * exactly, while s stops shrinking at 0.5. Vertical positions are counted in canvas units and
 * multiplied by one of these, so a conversion and its inverse must be given the same factor. The
 * functions keep no state.
 */
#include "DisplayGeometry.h"

#include <algorithm>
#include <cmath>

namespace displaygeometry
{

Scale Scale::of (float width, float height) noexcept
{
    Scale sc;
    sc.width = width;
    sc.height = height;
    sc.u = width / kCanvasWidth;
    // At u = 0.4, s stays at 0.5, so what is sized by s no longer shrinks with the width.
    sc.s = std::max (sc.u, 0.5f);
    return sc;
}

float xForFrequency (double hz, float width) noexcept
{
    // The inner max keeps the logarithm's argument at 1 or more, so zero and negative frequencies
    // land on the left edge.
    const double position = std::log2 (std::max (hz, kLowestHz) / kLowestHz) / kLog2FreqRange;
    return static_cast<float> (width * std::clamp (position, 0.0, 1.0));
}

double frequencyForX (double x, float width) noexcept
{
    if (x < 0.0)
        return kLowestHz;
    if (x > width)
        return kHighestHz;
    return kLowestHz * std::exp2 (x / width * kLog2FreqRange);
}

float analyserY (double levelDb, float s) noexcept
{
    // Levels above 0 dB stay at the top line and very low ones stop at kBottomUnits, whereas gridY
    // stops at kSpanDb.
    const double y = kTopUnits * s + std::max (-levelDb / kSpanDb, 0.0) * kSpanUnits * s;
    return static_cast<float> (std::min (y, static_cast<double> (kBottomUnits * s)));
}

float gridY (double levelDb, float u) noexcept
{
    return static_cast<float> ((kTopUnits + std::clamp (-levelDb / kSpanDb, 0.0, 1.0) * kSpanUnits) * u);
}

double thresholdOctaves (double hz) noexcept
{
    // Returning early keeps zero and negative values out of the logarithm. At kTiltPivotHz the
    // result is 0, so the tilt changes nothing there.
    if (hz < kLowestHz)
        return kLowestOctaves;
    return std::log2 (std::min (hz, kHighestHz) / kTiltPivotHz);
}

double thresholdLevelAt (double hz, double thresholdDb, double tiltDbPerOct) noexcept
{
    return thresholdDb + tiltDbPerOct * thresholdOctaves (hz);
}

float thresholdLineY (double hz, double thresholdDb, double tiltDbPerOct, float u) noexcept
{
    const double level = thresholdLevelAt (hz, thresholdDb, tiltDbPerOct);
    // Not clamped, so the line may leave the graph and thresholdAtLineY can invert it exactly.
    return static_cast<float> ((kTopUnits + (-level / kSpanDb) * kSpanUnits) * u);
}

double thresholdAtLineY (double hz, double y, double tiltDbPerOct, double u) noexcept
{
    const double levelAtY = (y / u - kTopUnits) / -kSpanUnits * kSpanDb;
    return levelAtY - tiltDbPerOct * thresholdOctaves (hz);
}

double levelChangeForDy (double dy, double u) noexcept
{
    // Dragging down, a positive dy, lowers the level.
    return dy / u / kSpanUnits * -kSpanDb;
}

double dragScale (float width) noexcept
{
    constexpr double kSmallestScale = 0.001;
    // The floor keeps a division by the result finite at zero width.
    return std::max (static_cast<double> (width) / kCanvasWidth, kSmallestScale);
}

float bellY (double gainDb, float s) noexcept
{
    const double y = kBellCentreUnits * s - (gainDb / kBellStepDb) * kBellUnitsPer20Db * s;
    return static_cast<float> (std::clamp (y, static_cast<double> (kTopUnits * s), static_cast<double> (kBottomUnits * s)));
}

double bellGainForY (double y, float s) noexcept
{
    // Inverts bellY inside its clamped range; a y beyond that gives a gain beyond it too.
    return (kBellCentreUnits * s - y) / (kBellUnitsPer20Db * s) * kBellStepDb;
}

double bellGainChangeForDy (double dy, float s) noexcept
{
    return -dy / (static_cast<double> (kBellUnitsPer20Db) * s) * kBellStepDb;
}

juce::Rectangle<float> highPassReadoutBox (float xHighPass, float s) noexcept
{
    return { xHighPass + 13.0f * s, 99.0f * s, 70.0f * s, 15.0f * s };
}

juce::Rectangle<float> lowPassReadoutBox (float xLowPass, float s) noexcept
{
    return { xLowPass - 13.0f * s - 70.0f * s, 99.0f * s, 70.0f * s, 15.0f * s };
}

float thresholdReadoutTop (double thresholdDb, double tiltDbPerOct, float s, float u, float textWidth) noexcept
{
    // The row rides just above the line along the whole text, unless that
    // would put it among the filter handles and readouts at the top; then it
    // sits just below the line, and never higher than the handles' band.
    const float width = kCanvasWidth * u;
    const auto lineAt = [&] (float x) { return thresholdLineY (frequencyForX (x, width), thresholdDb, tiltDbPerOct, u); };
    const float left = kReadoutLeftUnits * s, right = left + std::max (textWidth, 0.0f);
    // The line is straight over a logarithmic frequency axis, so its two ends under the text hold
    // its extremes. With s = 1 and ends at 200 and 210, the row goes to 185, or to 213 if 185 lies
    // within the handles' band.
    const float above = std::min (lineAt (left), lineAt (right)) - 15.0f * s;
    if (above >= kHandleBandBottomUnits * s)
        return std::min (above, 465.0f * s);
    const float below = std::max (lineAt (left), lineAt (right)) + 3.0f * s;
    return std::clamp (below, kHandleBandBottomUnits * s, 465.0f * s);
}

juce::Rectangle<float> thresholdReadoutBox (float top, float s) noexcept
{
    return { 16.0f * s, top, 92.0f * s, 14.0f * s };
}

juce::Rectangle<float> bellCell (int cell, float xBell, float yBell, float s) noexcept
{
    const float width = 58.0f * s;
    // Cells count from 1. At s = 1, cells 1 to 3 start 87 and 29 left and 29 right of xBell, so
    // together they are centred on it.
    return { xBell - 87.0f * s + static_cast<float> (cell - 1) * width, yBell - 27.0f * s, width, 14.0f * s };
}

juce::Rectangle<float> bandOverlayHotArea (float s) noexcept
{
    return { 14.0f * s, 6.0f * s, 52.0f * s, 15.0f * s };
}

bool boxContains (const juce::Rectangle<float>& box, juce::Point<float> p) noexcept
{
    // The right and bottom edges are excluded, so a point on the border between two neighbouring
    // cells belongs to one of them.
    return p.x >= box.getX() && p.x < box.getRight() && p.y >= box.getY() && p.y < box.getBottom();
}

float hitTolerance (float u) noexcept
{
    // Stops shrinking at u = 0.75, which leaves a tolerance of at least 6.
    return 8.0f * std::max (u, 0.75f);
}

float edgeZone (float s) noexcept
{
    return 12.0f * s;
}

} // namespace displaygeometry
