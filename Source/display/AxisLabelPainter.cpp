/*
 * Draws the graph's scale text: one font is set for both passes, then levels run down the right
 * edge and frequencies along the bottom.
 */
#include "AxisLabelPainter.h"

#include "DisplayLabels.h"
#include "ui/HouseStyle.h"

using namespace displaygeometry;

namespace graphpaint
{
    namespace
    {
        void paintLevelLabels (juce::Graphics& g, const Scale& sc, float maxReductionDb)
        {
            const float s = sc.s;
            for (int level = -6; level >= -48; level -= 6)
            {
                // The level is negated into a fraction of the span: -24 gives 0.5, halfway down,
                // and -48 gives 1.0, its end.
                const float yG = (kTopUnits + (-level / 48.0f) * kSpanUnits) * sc.u;
                g.setColour (displaylabels::dbLabelColour (level, maxReductionDb));
                g.drawText (juce::String (level), juce::Rectangle<int> ((int) (sc.width - 32.0f * s), (int) (yG - 13.0f * s), (int) (28.0f * s), (int) (11.0f * s)),
                            juce::Justification::centredRight, false);
            }
        }

        void paintFrequencyLabels (juce::Graphics& g, const Scale& sc)
        {
            const float s = sc.s;
            g.setColour (kAxisText);
            for (int hz : { 30, 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
            {
                const juce::String text = hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
                // The text starts 4 pixels right of its frequency's x position, which keeps it off
                // a grid line drawn there.
                g.drawText (text, juce::Rectangle<int> ((int) xForFrequency (hz, sc.width) + 4, (int) (494.0f * s), (int) (30.0f * s), (int) (11.0f * s)),
                            juce::Justification::centredLeft, false);
            }
        }
    } // namespace

    void paintAxisLabels (juce::Graphics& g, const Scale& sc, float maxReductionDb)
    {
        g.setFont (uiFont (10.0f * sc.s, false));
        paintLevelLabels (g, sc, maxReductionDb);
        paintFrequencyLabels (g, sc);
    }

    juce::Rectangle<int> levelLabelColumn (const Scale& sc, int height)
    {
        // Matches the text boxes in paintLevelLabels plus one pixel each side: at width 800 and s
        // 1, labels span 768 to 796 and this column 767 to 797. Change both together.
        return { (int) (sc.width - 32.0f * sc.s) - 1, 0, (int) (28.0f * sc.s) + 2, height };
    }
} // namespace graphpaint
