#include "OverlayPainter.h"

#include "ui/HouseStyle.h"

#include <cmath>

using namespace displaygeometry;

namespace graphpaint
{
    namespace
    {
        void paintBanner (juce::Graphics& g, const juce::String& text, float centreY, juce::Colour colour,
                          float size, bool bold, float kerning, const Scale& sc)
        {
            g.setColour (colour);
            g.setFont (uiFont (size * sc.s, bold).withExtraKerningFactor (kerning));
            g.drawText (text, juce::Rectangle<float> (0.0f, (float) juce::roundToInt (centreY - 13.0f * sc.s),
                                                      sc.width, (float) juce::roundToInt (26.0f * sc.s)),
                        juce::Justification::centred, true);
        }
    } // namespace

    void paintSidechainNotice (juce::Graphics& g, juce::Rectangle<float> band, float s)
    {
        const juce::String notice ("NO SIDECHAIN CONNECTED");
        const auto font = uiFont (13.0f * s, true);
        const float plateWidth = glyphWidth (font, notice) + 20.0f * s;
        g.setColour (kPanel.withAlpha ((juce::uint8) 0xf2));
        g.fillRoundedRectangle (band.withSizeKeepingCentre (plateWidth, band.getHeight()), 4.0f * s);
        g.setColour (kMint.withAlpha ((juce::uint8) 0xb3));
        g.setFont (font);
        g.drawText (notice, band.toNearestInt(), juce::Justification::centred, false);
    }

    void paintBandCentres (juce::Graphics& g, const BandGridSnapshot& grid, const Scale& sc)
    {
        const float s = sc.s;
        const float graphBottom = kBottomUnits * s;
        for (int b = 1; b < grid.count; ++b)
        {
            const float x = xForFrequency (20.0 * std::exp2 (b * grid.spacingOct), sc.width);
            g.setColour (kMint.withAlpha ((juce::uint8) 0x21));
            g.drawLine (x, 84.0f * s, x, graphBottom, 1.0f);
            g.setColour (kMint.withAlpha ((juce::uint8) 0xd9));
            g.drawLine (x, 71.0f * s, x, 81.0f * s, 1.3f);
        }
    }

    void paintCornerMark (juce::Graphics& g, const Scale& sc)
    {
        const float s = sc.s;
        juce::Path corner;
        corner.startNewSubPath (sc.width - 13.0f * s, sc.height - 5.0f * s);
        corner.lineTo (sc.width - 5.0f * s, sc.height - 5.0f * s);
        corner.lineTo (sc.width - 5.0f * s, sc.height - 13.0f * s);
        g.setColour (kStripCap);
        g.strokePath (corner, juce::PathStrokeType (s));
    }

    void paintPausedOverlay (juce::Graphics& g, const Scale& sc)
    {
        const float s = sc.s;
        g.setColour (kFadeBlack.withAlpha ((juce::uint8) 0x85));
        g.fillAll();
        const float cy = sc.height / 2.0f;
        paintBanner (g, "GUI PAUSED", cy - 34.0f * s, kValGrey.brighter (0.25f), 19.0f, true, 0.22f, sc);
        paintBanner (g, "ANOTHER BRIMEL WINDOW IS ACTIVE", cy - 2.0f * s, kStripCap, 10.5f, false, 0.12f, sc);
        paintBanner (g, "CLICK ANYWHERE TO RESUME", cy + 26.0f * s, kBlue.withAlpha ((juce::uint8) 0xe6), 10.5f, false, 0.12f, sc);
    }
} // namespace graphpaint
