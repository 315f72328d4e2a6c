/*
 * Paints what lies behind the graph: panel colour, hatching over the ranges outside the two
 * cutoffs, then the grid lines on top. The same painting can go through a cached layer, whose key
 * holds the inputs that alter the picture.
 */
#include "BackdropPainter.h"

#include "ui/HouseStyle.h"

#include <cmath>

using namespace displaygeometry;

namespace graphpaint
{
    namespace
    {
        void paintHatchedZone (juce::Graphics& g, juce::Rectangle<float> zone, float s)
        {
            // Also drops negative widths, which a cutoff beyond the graph's edge can give.
            if (zone.getWidth() < 2.0f)
                return;
            // Keeps the clip below from reaching the grid drawn afterwards.
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (zone.toNearestInt());
            g.setColour (kBlue.withAlpha ((juce::uint8) 0x0d));
            g.fillRect (zone);
            g.setColour (kBlue.withAlpha ((juce::uint8) 0x1a));
            const float step = 9.0f * s;
            // Lines rise at 45 degrees, so the first starts one zone height to the left; starting
            // at the zone's own edge would leave the upper left corner bare.
            for (float x0 = zone.getX() - zone.getHeight(); x0 < zone.getRight(); x0 += step)
                g.drawLine (x0, zone.getBottom(), x0 + zone.getHeight(), zone.getY(), 1.0f);
        }

        void paintFrequencyGrid (juce::Graphics& g, const Scale& sc)
        {
            const float bottom = kBottomUnits * sc.s;
            g.setColour (kGridLine.withAlpha ((juce::uint8) 0x61));
            // Gives 30 to 90, 200 to 900 and 2000 to 9000 Hz; 20 Hz is skipped, and the decades
            // themselves are drawn brighter below.
            for (double decade : { 10.0, 100.0, 1000.0 })
                for (int m = 2; m <= 9; ++m)
                {
                    const double hz = decade * m;
                    if (hz <= 20.0)
                        continue;
                    const float x = xForFrequency (hz, sc.width);
                    g.drawLine (x, 0.0f, x, bottom, 1.0f);
                }

            g.setColour (kGridLine.brighter (0.35f));
            for (double hz : { 100.0, 1000.0, 10000.0 })
            {
                const float x = xForFrequency (hz, sc.width);
                g.drawLine (x, 0.0f, x, bottom, 1.0f);
            }
        }

        void paintLevelGrid (juce::Graphics& g, const Scale& sc)
        {
            if (sc.width <= 0.0f)
                return;
            g.setColour (kGridLine);
            // Truncating puts each line on one whole pixel row instead of blurring it over two: at
            // u 1, 133.5 becomes 133.
            for (float units : { 133.5f, 183.0f, 232.5f, 282.0f, 331.5f, 381.0f, 430.5f, 480.0f })
                g.fillRect (0.0f, std::trunc (sc.u * units), sc.width, 1.0f);
        }
    } // namespace

    void paintBackdrop (juce::Graphics& g, const Scale& sc, double hpfHz, double lpfHz)
    {
        const float graphBottom = kBottomUnits * sc.s;
        g.fillAll (kPanel);

        if (hpfHz > 21.0)
            paintHatchedZone (g, { 0.0f, 0.0f, xForFrequency (hpfHz, sc.width), graphBottom }, sc.s);
        if (lpfHz < 19500.0)
        {
            const float x = xForFrequency (lpfHz, sc.width);
            paintHatchedZone (g, { x, 0.0f, sc.width - x, graphBottom }, sc.s);
        }

        paintFrequencyGrid (g, sc);
        paintLevelGrid (g, sc);
    }

    const juce::Image* paintBackdropLayer (juce::Graphics& g, const std::optional<DirectFrame>& frame, CachedLayer& layer,
                             juce::Rectangle<int> bounds, const Scale& sc, double hpfHz, double lpfHz)
    {
        // A cutoff that draws no hatching counts as 0, so moving the high-pass from 10 to 20 Hz
        // leaves the key unchanged. These limits must match those in paintBackdrop.
        const CachedLayer::Key key { sc.width, sc.height, hpfHz > 21.0 ? hpfHz : 0.0, lpfHz < 19500.0 ? lpfHz : 0.0 };
        const auto render = [&] (juce::Graphics& layerContext) { paintBackdrop (layerContext, sc, hpfHz, lpfHz); };
        if (frame && layer.isEnabled())
        {
            layer.setFormat (frame->pixelFormat());
            const auto& image = layer.update (1.0f, bounds, key, render);
            frame->copyOpaque (g, image, bounds.getPosition());
            // Only this direct path returns the image; null tells the caller the backdrop was
            // drawn through the graphics context.
            return &image;
        }
        layer.setFormat (juce::Image::RGB);
        layer.draw (g, bounds, key, render);
        return nullptr;
    }
} // namespace graphpaint
