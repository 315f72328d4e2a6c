/*
 * Paints the threshold line in amber, or a lit amber, and puts its readout together from
 * separately placed label, value and suffix texts on one row.
 */
#include "ThresholdPainter.h"

#include "LitColour.h"
#include "ui/HouseStyle.h"

#include <algorithm>

namespace graphpaint
{
    void paintThresholdLine (juce::Graphics& g, const juce::Path& dashes, bool lit)
    {
        g.setColour (lit ? litColour (kAmber) : kAmber);
        g.fillPath (dashes);
    }

    void paintThresholdReadout (juce::Graphics& g, const ThresholdReadout& r, float s)
    {
        const auto font = uiFont (11.0f * s, true);
        const auto colour = r.lit ? litColour (kAmber) : kAmber;
        g.setFont (font);
        g.setColour (colour);

        // A filter edge crossing the text runs behind a backing instead of through the letters.
        if (r.backed)
        {
            g.setColour (kPanel.withAlpha ((juce::uint8) 0xe6));
            g.fillRoundedRectangle (r.textBounds.expanded (4.0f * s, 2.0f * s), 3.0f * s);
            // The backing left the panel colour set, so the text colour is put back before the
            // label is drawn.
            g.setColour (colour);
        }
        g.drawText ("THR ", juce::Rectangle<int> ((int) (16.0f * s), r.top, (int) std::max (r.valueX - 16.0f * s, 1.0f), r.rowHeight),
                    juce::Justification::centredLeft, false);

        // While the value is hidden the suffix below is still placed by the width of valueText, so
        // it keeps its position.
        if (r.showValue)
            g.drawText (r.valueText, juce::Rectangle<int> ((int) r.valueX, r.top, (int) (60.0f * s), r.rowHeight),
                        juce::Justification::centredLeft, false);

        // The suffix follows the value's measured width in the same font, so it moves as the
        // number gains or loses characters.
        g.drawText (r.suffix, juce::Rectangle<int> ((int) (r.valueX + glyphWidth (font, r.valueText)), r.top, (int) (160.0f * s), r.rowHeight),
                    juce::Justification::centredLeft, false);
    }
} // namespace graphpaint
