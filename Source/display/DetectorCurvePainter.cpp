/*
 * Turns the detector's filter settings into a stroked outline, paints that outline, and draws the
 * bell's handle with its value texts. Stroking is kept apart from painting, so an outline can be
 * reused for as long as its inputs stay the same.
 */
#include "DetectorCurvePainter.h"

#include "LitColour.h"
#include "dsp/SidechainEQ.h"
#include "ui/HouseStyle.h"

#include <algorithm>
#include <cmath>

using namespace displaygeometry;

namespace graphpaint
{
    void strokeDetectorCurve (juce::Path& stroked, const DetectorSettings& d, int widthPx, const Scale& sc, float accuracy)
    {
        const float s = sc.s;
        const float graphBottom = kBottomUnits * s;
        // A width of 800 gives 399 segments and 400 points. Widths below 6 fall back to one
        // segment, which also keeps the division by n valid.
        const int n = widthPx / 2 < 3 ? 1 : widthPx / 2 - 1;
        juce::Path curve;
        curve.preallocateSpace (3 * (n + 1));
        for (int k = 0; k <= n; ++k)
        {
            const double position = static_cast<double> (k) / n;
            // Equal steps in position are equal steps in octaves, starting at 20 Hz on the left
            // edge.
            const double hz = 20.0 * std::exp2 (position * kLog2FreqRange);
            const double gainDb = duvodad::SidechainEQ::magnitudeDbAt (hz, d.sampleRate, d.hpfHz, d.hpfStages, d.lpfHz, d.lpfStages,
                                                                       d.bellHz, d.bellGainDb, d.bellQ);
            // 0 dB sits at kBellCentreUnits and a gain of 20 dB lifts the curve by
            // kBellUnitsPer20Db, subtracted because y grows downwards. Deep cuts run along the
            // graph's bottom instead of leaving it.
            const float y = std::clamp (static_cast<float> (kBellCentreUnits * s - gainDb / 20.0 * kBellUnitsPer20Db * s),
                                        kTopUnits * s, graphBottom);
            const float x = static_cast<float> (position * sc.width);
            if (k == 0)
                curve.startNewSubPath (x, y);
            else
                curve.lineTo (x, y);
        }
        stroked.clear();
        juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
            .createStrokedPath (stroked, curve, {}, accuracy);
    }

    void paintDetectorCurve (juce::Graphics& g, const juce::Path& stroked)
    {
        g.setColour (kBlue.withAlpha ((juce::uint8) 0xe6));
        g.fillPath (stroked);
    }

    void paintBellHandle (juce::Graphics& g, const BellHandle& handle, float s)
    {
        const auto colour = handle.lit ? litColour (kBlue) : kBlue;
        const float radius = (handle.lit ? 4.5f : 3.3f) * s;
        const float x = handle.centre.x, y = handle.centre.y;
        g.setColour (colour.withAlpha (handle.lit ? 1.0f : 0.7f));
        g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);

        g.setFont (uiFont (10.5f * s, true));
        // Cells count from 1 as editedCell does, where 0 means none, while the arrays start at 0.
        // cellAlpha must point to three values.
        for (int cell = 1; cell <= 3; ++cell)
        {
            const float alpha = handle.cellAlpha[cell - 1];
            // The edited cell is left out because its type-in box is open; nearly faded texts are
            // not worth drawing.
            if (alpha <= 0.02f || cell == handle.editedCell)
                continue;
            g.setColour (colour.withAlpha (alpha));
            g.drawText (handle.cellTexts[cell - 1], bellCell (cell, x, y, s), juce::Justification::centred, false);
        }
    }
} // namespace graphpaint
