#include "FilterEdgePainter.h"

#include "LitColour.h"
#include "ui/HouseStyle.h"

#include <algorithm>

using namespace displaygeometry;

namespace graphpaint
{
    namespace
    {
        void paintEdgeBar (juce::Graphics& g, const EdgeState& edge, float s)
        {
            auto colour = edge.lit ? litColour (kBlue) : kBlue;
            colour = colour.withAlpha (edge.active ? 1.0f : 0.3f);
            const float thickness = edge.lit ? 2.2f : 1.5f;
            const float bottom = kBottomUnits * s;
            juce::ColourGradient gradient (colour, 0.0f, 0.0f, colour.withAlpha (0.0f), 0.0f, bottom, false);
            gradient.addColour (0.68, colour);
            g.setGradientFill (gradient);
            g.fillRect (edge.x - thickness / 2.0f, 0.0f, thickness, bottom);
        }

        void paintEdgeHandle (juce::Graphics& g, const EdgeState& edge, float direction, bool dimmed, float s)
        {
            const float t = edge.active ? 1.0f : 0.3f;
            auto colour = edge.lit ? litColour (kBlue) : kBlue;
            float alpha = edge.lit ? std::max (0.95f, t) : t;
            if (dimmed)
                alpha *= 0.35f;

            juce::Path triangle;
            triangle.addTriangle (edge.x, 84.0f * s, edge.x, 98.0f * s, edge.x + direction * 10.0f * s, 91.0f * s);
            g.setColour (colour.withAlpha (alpha));
            g.fillPath (triangle);
        }
    } // namespace

    void paintEdgeBars (juce::Graphics& g, const FilterEdges& edges, float s)
    {
        paintEdgeBar (g, edges.high, s);
        paintEdgeBar (g, edges.low, s);
    }

    void paintEdgeHandles (juce::Graphics& g, const FilterEdges& edges, const Scale& sc)
    {
        const float s = sc.s;
        const auto& high = edges.high;
        const auto& low = edges.low;
        const float border = 10.0f * s;
        const float highDirection = high.x > sc.width - border ? -1.0f : 1.0f;
        const float lowDirection = low.x < border ? 1.0f : -1.0f;
        // Two handles parked against the same border: the one underneath is dimmed.
        if (high.x > sc.width - border && low.x > sc.width - border)
        {
            paintEdgeHandle (g, low, lowDirection, true, s);
            paintEdgeHandle (g, high, highDirection, false, s);
        }
        else
        {
            paintEdgeHandle (g, high, highDirection, high.x < border && low.x < border, s);
            paintEdgeHandle (g, low, lowDirection, false, s);
        }
    }

    void paintEdgeReadouts (juce::Graphics& g, const EdgeReadout& high, const EdgeReadout& low, float s)
    {
        g.setFont (uiFont (10.5f * s, true));
        if (high.alpha > 0.02f)
        {
            g.setColour (kBlue.withAlpha (high.alpha));
            g.drawText (high.text, high.box, juce::Justification::centredLeft, false);
        }
        if (low.alpha > 0.02f)
        {
            g.setColour (kBlue.withAlpha (low.alpha));
            g.drawText (low.text, low.box, juce::Justification::centredRight, false);
        }
    }

    bool crossesText (const EdgeState& edge, juce::Rectangle<float> textBounds)
    {
        return edge.active && edge.x > textBounds.getX() - 2.0f && edge.x < textBounds.getRight() + 2.0f;
    }
} // namespace graphpaint
