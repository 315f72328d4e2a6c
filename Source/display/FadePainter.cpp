#include "FadePainter.h"

#include "ui/HouseStyle.h"

#include <algorithm>

using namespace displaygeometry;

namespace graphpaint
{
    namespace
    {
        juce::ColourGradient verticalFade (juce::Rectangle<float> area, bool opaqueAtTop)
        {
            const auto solid = kFadeBlack;
            const auto clear = kFadeBlack.withAlpha ((juce::uint8) 0);
            juce::ColourGradient gradient (opaqueAtTop ? solid : clear, 0.0f, area.getY(),
                                           opaqueAtTop ? clear : solid, 0.0f, area.getBottom(), false);
            const juce::uint8 topDown[] = { 0xf2, 0xd6, 0x80, 0x29, 0x0d };
            const double stops[] = { 0.15, 0.3, 0.5, 0.7, 0.85 };
            for (int i = 0; i < 5; ++i)
                gradient.addColour (stops[i], kFadeBlack.withAlpha (opaqueAtTop ? topDown[i] : topDown[4 - i]));
            return gradient;
        }

        // Into the editor's frame, the cache holds the gradient's colour for
        // every row and the fill blends it row by row; otherwise it holds the
        // fill itself.
        void paintFade (juce::Graphics& g, const std::optional<DirectFrame>& frame, CachedLayer& layer,
                        juce::Rectangle<float> area, bool opaqueAtTop, const Scale& sc)
        {
            const auto rows = area.getSmallestIntegerContainer();
            if (frame && layer.isEnabled())
            {
                // One column is enough: the gradient is vertical.
                const auto column = rows.withWidth (1);
                const auto& colours = layer.update (1.0f, column, { sc.width, sc.height }, [&] (juce::Graphics& layerContext)
                {
                    layerContext.setGradientFill (verticalFade (area, opaqueAtTop));
                    layerContext.fillRect (column);
                });
                frame->fillRect (g, area, { colours, rows.getY() });
                return;
            }
            layer.draw (g, rows, { sc.width, sc.height }, [&] (juce::Graphics& layerContext)
            {
                layerContext.setGradientFill (verticalFade (area, opaqueAtTop));
                layerContext.fillRect (area);
            });
        }
    } // namespace

    void paintFades (juce::Graphics& g, const std::optional<DirectFrame>& frame, const FadeLayers& layers, const Scale& sc)
    {
        const float s = sc.s;
        paintFade (g, frame, layers.top, { 0.0f, 0.0f, sc.width, 132.0f * s }, true, sc);
        paintFade (g, frame, layers.bottom, { 0.0f, 402.0f * s, sc.width, 104.0f * s }, false, sc);
        g.setColour (kFadeBlack);
        g.fillRect (0.0f, 506.0f * s, sc.width, std::max (0.0f, sc.height - 506.0f * s));
    }
} // namespace graphpaint
