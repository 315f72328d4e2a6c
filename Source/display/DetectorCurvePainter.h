#pragma once

#include "DisplayGeometry.h"

#include <juce_graphics/juce_graphics.h>

// The detector's own response (high-pass, low-pass and bias bell) across the
// graph, and the bell's handle with its three value cells.
namespace graphpaint
{
    struct DetectorSettings
    {
        double sampleRate = 48000.0;
        double hpfHz = 20.0;
        int hpfStages = 4;
        double lpfHz = 20000.0;
        int lpfStages = 4;
        double bellHz = 632.0, bellGainDb = 0.0, bellQ = 1.0;
    };

    // The response sampled every two pixels of widthPx, already stroked into
    // stroked (which is cleared first), at the context's pixel scale.
    void strokeDetectorCurve (juce::Path& stroked, const DetectorSettings& detector, int widthPx,
                              const displaygeometry::Scale& sc, float accuracy);
    void paintDetectorCurve (juce::Graphics& g, const juce::Path& stroked);

    struct BellHandle
    {
        juce::Point<float> centre;
        bool lit = false;
        const float* cellAlpha = nullptr; // frequency, gain and Q cells
        int editedCell = 0;               // 1..3 while its type-in box is open, else 0
        juce::String cellTexts[3];
    };
    void paintBellHandle (juce::Graphics& g, const BellHandle& handle, float s);
} // namespace graphpaint
