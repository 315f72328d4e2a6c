#pragma once

#include <juce_graphics/juce_graphics.h>

// The graph's coordinate system. Everything is laid out on a canvas 960 units
// wide: u = width / 960, and s = max(u, 0.5) scales every length. Frequencies
// run logarithmically from 20 Hz (x = 0) to 20 kHz (x = width); levels run
// from 0 dB at 84 units down to -48 dB at 480 units, and the graph area ends
// at 512 units.
namespace displaygeometry
{
    constexpr double kLowestHz = 20.0, kHighestHz = 20000.0; // the ends of the frequency axis
    constexpr double kTiltPivotHz = 1000.0;                  // the threshold line tilts about it
    constexpr double kLog2FreqRange = 9.965784284662087;   // log2 (20000 / 20)
    constexpr double kLowestOctaves = -5.643856189774724;  // log2 (20 / 1000)
    constexpr double kHighestOctaves = 4.321928094887363;  // log2 (20000 / 1000)

    constexpr float kCanvasWidth = 960.0f;
    constexpr float kTopUnits = 84.0f;       // 0 dB
    constexpr float kSpanUnits = 396.0f;     // 48 dB
    constexpr float kBottomUnits = 512.0f;   // end of the graph area
    constexpr double kSpanDb = 48.0;         // the level range kSpanUnits covers
    constexpr float kBellCentreUnits = 282.0f;
    constexpr float kBellUnitsPer20Db = 196.0f;
    constexpr double kBellStepDb = 20.0;     // the gain kBellUnitsPer20Db covers

    // Readout text: filter readouts and bell cells, and the threshold readout (bold, canvas units).
    constexpr float kReadoutFontUnits = 10.5f;
    constexpr float kThresholdFontUnits = 11.0f;

    struct Scale
    {
        float width = 0.0f, height = 0.0f;
        float u = 0.0f; // width / 960, unclamped
        float s = 0.5f; // max (u, 0.5)

        static Scale of (float width, float height) noexcept;
    };

    // Frequency axis.
    float xForFrequency (double hz, float width) noexcept;
    double frequencyForX (double x, float width) noexcept;

    // Analyser curves: levels above 0 dB sit on the top line, levels below
    // -48 dB continue down to the bottom of the graph area.
    float analyserY (double levelDb, float s) noexcept;
    // Grid lines, dB labels and the gain-reduction line (scaled by u).
    float gridY (double levelDb, float u) noexcept;

    // The threshold line: threshold at 1 kHz, tilted by dB per octave.
    double thresholdOctaves (double hz) noexcept;
    double thresholdLevelAt (double hz, double thresholdDb, double tiltDbPerOct) noexcept;
    float thresholdLineY (double hz, double thresholdDb, double tiltDbPerOct, float u) noexcept;
    // The threshold that puts the line through y at this frequency: the inverse of thresholdLineY.
    double thresholdAtLineY (double hz, double y, double tiltDbPerOct, double u) noexcept;
    // The level change along the line's axis for a pointer move of dy pixels (a move down lowers it).
    double levelChangeForDy (double dy, double u) noexcept;
    // The u a drag divides by: kept above zero, so a graph without width still maps.
    double dragScale (float width) noexcept;

    // The bias-bell handle's own gain scale.
    float bellY (double gainDb, float s) noexcept;
    double bellGainForY (double y, float s) noexcept;
    // The gain change on the bell's scale for a pointer move of dy pixels (a move down lowers it).
    double bellGainChangeForDy (double dy, float s) noexcept;

    // Readout boxes and hot areas, in pixels.
    juce::Rectangle<float> highPassReadoutBox (float xHighPass, float s) noexcept;
    juce::Rectangle<float> lowPassReadoutBox (float xLowPass, float s) noexcept;
    // The threshold readout's row: textWidth is the width of its whole text in pixels.
    constexpr float kReadoutLeftUnits = 16.0f;
    constexpr float kHandleBandBottomUnits = 116.0f; // below the filter handles (84-98) and readouts (99-114)
    float thresholdReadoutTop (double thresholdDb, double tiltDbPerOct, float s, float u, float textWidth) noexcept;
    juce::Rectangle<float> thresholdReadoutBox (float top, float s) noexcept;
    // The bell's three cells, left to right; bellEditField holds the same numbers (0 for none).
    constexpr int kBellFrequencyCell = 1, kBellGainCell = 2, kBellQCell = 3, kBellCellCount = 3;
    juce::Rectangle<float> bellCell (int cell, float xBell, float yBell, float s) noexcept; // cell 1..3
    juce::Rectangle<float> bandOverlayHotArea (float s) noexcept;

    // Half-open point-in-box test: left and top edges inside, right and bottom outside.
    bool boxContains (const juce::Rectangle<float>& box, juce::Point<float> p) noexcept;

    // Tolerance of the hit tests and the edge zone of the filter edges, pixels.
    float hitTolerance (float u) noexcept;
    float edgeZone (float s) noexcept;
} // namespace displaygeometry
