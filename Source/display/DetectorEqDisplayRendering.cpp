#include "DetectorEqDisplay.h"

#include "DashedLine.h"
#include "DirectFrame.h"
#include "DisplayGeometry.h"
#include "DisplayLabels.h"
#include "PluginProcessor.h"
#include "SpectrumLayers.h"
#include "dsp/SidechainEQ.h"
#include "ui/HouseStyle.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace DisplayGeometry;

namespace
{
    juce::Colour lit (juce::Colour c) { return c.interpolatedWith (juce::Colours::white, 0.15f); }

    struct EdgeState
    {
        float x = 0.0f;
        bool active = false; // the filter is switched on
        bool lit = false;
    };

    void paintHatchedZone (juce::Graphics& g, juce::Rectangle<float> zone, float s)
    {
        if (zone.getWidth() < 2.0f)
            return;
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (zone.toNearestInt());
        g.setColour (kBlue.withAlpha ((juce::uint8) 0x0d));
        g.fillRect (zone);
        g.setColour (kBlue.withAlpha ((juce::uint8) 0x1a));
        const float step = 9.0f * s;
        for (float x0 = zone.getX() - zone.getHeight(); x0 < zone.getRight(); x0 += step)
            g.drawLine (x0, zone.getBottom(), x0 + zone.getHeight(), zone.getY(), 1.0f);
    }

    void paintFrequencyGrid (juce::Graphics& g, const Scale& sc)
    {
        const float bottom = kBottomUnits * sc.s;
        g.setColour (kGridLine.withAlpha ((juce::uint8) 0x61));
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
        for (float units : { 133.5f, 183.0f, 232.5f, 282.0f, 331.5f, 381.0f, 430.5f, 480.0f })
            g.fillRect (0.0f, std::trunc (sc.u * units), sc.width, 1.0f);
    }

    // Steps 1 to 5 of the graph: everything under the curves.
    void paintBackdrop (juce::Graphics& g, const Scale& sc, double hpf, double lpf)
    {
        const float graphBottom = kBottomUnits * sc.s;
        g.fillAll (kPanel);

        // Frequencies the detector does not hear.
        if (hpf > 21.0)
            paintHatchedZone (g, { 0.0f, 0.0f, xForFrequency (hpf, sc.width), graphBottom }, sc.s);
        if (lpf < 19500.0)
        {
            const float x = xForFrequency (lpf, sc.width);
            paintHatchedZone (g, { x, 0.0f, sc.width - x, graphBottom }, sc.s);
        }

        paintFrequencyGrid (g, sc);
        paintLevelGrid (g, sc);
    }

    void paintEdgeBar (juce::Graphics& g, const EdgeState& edge, float s)
    {
        auto colour = edge.lit ? lit (kBlue) : kBlue;
        colour = colour.withAlpha (edge.active ? 1.0f : 0.3f);
        const float thickness = edge.lit ? 2.2f : 1.5f;
        const float bottom = kBottomUnits * s;
        juce::ColourGradient gradient (colour, 0.0f, 0.0f, colour.withAlpha (0.0f), 0.0f, bottom, false);
        gradient.addColour (0.68, colour);
        g.setGradientFill (gradient);
        g.fillRect (edge.x - thickness / 2.0f, 0.0f, thickness, bottom);
    }

    void paintEdgeHandle (juce::Graphics& g, const EdgeState& edge, float direction, bool emphasised, bool dimmed, float s)
    {
        const float t = edge.active ? 1.0f : 0.3f;
        auto colour = emphasised ? lit (kBlue) : kBlue;
        float alpha = emphasised ? std::max (0.95f, t) : t;
        if (dimmed)
            alpha *= 0.35f;

        juce::Path triangle;
        triangle.addTriangle (edge.x, 84.0f * s, edge.x, 98.0f * s, edge.x + direction * 10.0f * s, 91.0f * s);
        g.setColour (colour.withAlpha (alpha));
        g.fillPath (triangle);
    }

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

    using Frame = std::optional<DirectFrame>;

    // Steps 1 to 5 from their cache: copied straight into the editor's frame
    // when painting into one, otherwise drawn as an RGB image (a plain copy
    // into an opaque window).
    void paintBackdropLayer (juce::Graphics& g, const Frame& frame, CachedLayer& layer, juce::Rectangle<int> bounds,
                             const Scale& sc, double hpf, double lpf)
    {
        const CachedLayer::Key key { sc.width, sc.height, hpf > 21.0 ? hpf : 0.0, lpf < 19500.0 ? lpf : 0.0 };
        const auto render = [&] (juce::Graphics& layerContext) { paintBackdrop (layerContext, sc, hpf, lpf); };
        if (frame && layer.isEnabled())
        {
            layer.setFormat (frame->pixelFormat());
            frame->copyOpaque (g, layer.update (1.0f, bounds, key, render), bounds.getPosition());
            return;
        }
        layer.setFormat (juce::Image::RGB);
        layer.draw (g, bounds, key, render);
    }

    // A fade from its cache. Into the editor's frame, the cache holds the
    // gradient's colour for every row and the fill blends it row by row;
    // otherwise it holds the fill itself.
    void paintFade (juce::Graphics& g, const Frame& frame, CachedLayer& layer, juce::Rectangle<float> area,
                    bool opaqueAtTop, const Scale& sc)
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

void DetectorEqDisplay::setLayerCachingEnabled (bool shouldCache)
{
    for (auto* layer : { &backdropLayer, &topFadeLayer, &bottomFadeLayer, &outputGradientLayer })
        layer->setEnabled (shouldCache);
    dashCachingEnabled = shouldCache;
}

const juce::Path& DetectorEqDisplay::thresholdDashes (juce::Line<float> line, float thickness)
{
    const std::array<float, 5> key { line.getStartX(), line.getStartY(), line.getEndX(), line.getEndY(), thickness };
    if (! dashCachingEnabled || key != cachedDashes.key || cachedDashes.path.isEmpty())
    {
        constexpr float dashLengths[] = { 7.0f, 5.0f }; // pixels, not scaled
        cachedDashes.path.clear();
        DashedLine::addDashes (cachedDashes.path, line, dashLengths, 2, thickness);
        cachedDashes.key = key;
    }
    return cachedDashes.path;
}

juce::String DetectorEqDisplay::frequencyText (double hz) const
{
    return DisplayLabels::frequencyText (hz);
}

void DetectorEqDisplay::paint (juce::Graphics& g)
{
    const auto sc = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float s = sc.s;
    const float graphBottom = kBottomUnits * s;
    const double fs = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;

    const double hpf = hpfHz(), lpf = lpfHz();
    const double threshold = thresholdDb(), tilt = tiltDbPerOct();
    const double bellFreq = bellHz(), bellGain = bellGainDb(), q = bellQ();

    // Writes the largest layers straight into the editor's frame when painted into one.
    const auto directFrame = DirectFrame::find (*this, g);

    // 1.-5. Background, hatched zones and grids: they change only with the
    // size and the filter frequencies.
    paintBackdropLayer (g, directFrame, backdropLayer, getLocalBounds(), sc, hpf, lpf);

    // 6. Detector curve and bias bell.
    const float xBell = xForFrequency (bellFreq, sc.width);
    const float yBell = bellY (bellGain, s);
    if (showCurves)
    {
        const int hpfStages = static_cast<int> (plainValue (hpfSlopeParam, 3.0)) + 1;
        const int lpfStages = static_cast<int> (plainValue (lpfSlopeParam, 3.0)) + 1;
        const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
        const std::array<double, 11> key { sc.width, sc.height, fs, hpf, (double) hpfStages, lpf, (double) lpfStages, bellFreq, bellGain, q, accuracy };
        // The curve depends only on the detector's settings: it is built again when they change.
        if (! dashCachingEnabled || key != cachedDetectorCurve.key || cachedDetectorCurve.path.isEmpty())
        {
            const int widthPx = getWidth();
            const int n = widthPx / 2 < 3 ? 1 : widthPx / 2 - 1;
            juce::Path curve;
            curve.preallocateSpace (3 * (n + 1));
            for (int k = 0; k <= n; ++k)
            {
                const double position = static_cast<double> (k) / n;
                const double hz = 20.0 * std::exp2 (position * kLog2FreqRange);
                const double gainDb = duvodad::SidechainEQ::magnitudeDbAt (hz, fs, hpf, hpfStages, lpf, lpfStages, bellFreq, bellGain, q);
                const float y = std::clamp (static_cast<float> (kBellCentreUnits * s - gainDb / 20.0 * kBellUnitsPer20Db * s),
                                            kTopUnits * s, graphBottom);
                const float x = static_cast<float> (position * sc.width);
                if (k == 0)
                    curve.startNewSubPath (x, y);
                else
                    curve.lineTo (x, y);
            }
            cachedDetectorCurve.path.clear();
            juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
                .createStrokedPath (cachedDetectorCurve.path, curve, {}, accuracy);
            cachedDetectorCurve.key = key;
        }
        g.setColour (kBlue.withAlpha ((juce::uint8) 0xe6));
        g.fillPath (cachedDetectorCurve.path);

        const bool bellLit = dragTarget == bell || hoverTarget == bell || bellEditField != 0;
        const auto handleColour = bellLit ? lit (kBlue) : kBlue;
        const float radius = (bellLit ? 4.5f : 3.3f) * s;
        g.setColour (handleColour.withAlpha (bellLit ? 1.0f : 0.7f));
        g.fillEllipse (xBell - radius, yBell - radius, 2.0f * radius, 2.0f * radius);

        g.setFont (uiFont (10.5f * s, true));
        const juce::String texts[] = { frequencyText (bellFreq),
                                       (bellGain >= 0.0 ? "+" : "") + juce::String (bellGain, 1) + " dB",
                                       "Q " + juce::String (q, 2) };
        for (int cell = 1; cell <= 3; ++cell)
        {
            const float alpha = bellCellAlpha[cell - 1];
            if (alpha <= 0.02f || cell == bellEditField)
                continue;
            g.setColour (handleColour.withAlpha (alpha));
            g.drawText (texts[cell - 1], bellCell (cell, xBell, yBell, s), juce::Justification::centred, false);
        }
    }

    // 7.-8. Live spectrum layers, interpolated between two ticks.
    SpectrumLayers::CurveFrame frame;
    const double sinceTickMs = juce::Time::getMillisecondCounterHiRes() - lastTickMs;
    const float t = static_cast<float> (std::clamp (sinceTickMs / tickIntervalMs, 0.0, 1.0));
    if (t >= 1.0f)
        finalFramePainted = true;
    SpectrumLayers::interpolate (inputCurve, inputCurvePrev, t, frame.input);
    SpectrumLayers::interpolate (reductionCurve, reductionCurvePrev, t, frame.reduction);
    SpectrumLayers::interpolate (scCurve, scCurvePrev, t, frame.sidechain);

    SpectrumLayers::LayerInputs layers;
    layers.frame = &frame;
    layers.analysisCount = analysisCountSeen;
    layers.analysisStepOct = analysisStepSeen;
    layers.hasHistory = hasHistory;
    layers.sidechainActive = scActive;
    layers.bell = { fs, bellFreq, bellGain, q };
    layers.grid = &gridSnapshot;
    layers.outputGradient = &outputGradientLayer;
    layers.directFrame = directFrame ? &*directFrame : nullptr;
    SpectrumLayers::paintSpectrum (g, layers, sc);

    // 9. Threshold line.
    {
        const bool lineLit = dragTarget == thresholdLine || hoverTarget == thresholdLine;
        const juce::Line<float> line (0.0f, thresholdLineY (20.0, threshold, tilt, sc.u),
                                      sc.width, thresholdLineY (20000.0, threshold, tilt, sc.u));
        if (line.getLength() >= 0.1f)
        {
            g.setColour (lineLit ? lit (kAmber) : kAmber);
            g.fillPath (thresholdDashes (line, lineLit ? 2.0f : 1.4f));
        }
    }

    // 10. Filter edges.
    const auto involves = [this] (Target which) { return dragTarget == which || hoverTarget == which; };
    const bool eitherEdge = involves (highPass) || involves (lowPass);
    EdgeState high { xForFrequency (hpf, sc.width), hpf > 21.0, involves (highPass) || (linkFilters && eitherEdge) };
    EdgeState low { xForFrequency (lpf, sc.width), lpf < 19500.0, involves (lowPass) || (linkFilters && eitherEdge) };
    paintEdgeBar (g, high, s);
    paintEdgeBar (g, low, s);

    // 11.-12. Fades at the top and bottom.
    paintFade (g, directFrame, topFadeLayer, { 0.0f, 0.0f, sc.width, 132.0f * s }, true, sc);
    paintFade (g, directFrame, bottomFadeLayer, { 0.0f, 402.0f * s, sc.width, 104.0f * s }, false, sc);
    g.setColour (kFadeBlack);
    g.fillRect (0.0f, 506.0f * s, sc.width, std::max (0.0f, sc.height - 506.0f * s));

    // 13. dB labels, tinted down to the deepest reduction of the last paint.
    g.setFont (uiFont (10.0f * s, false));
    for (int level = -6; level >= -48; level -= 6)
    {
        const float yG = (kTopUnits + (-level / 48.0f) * kSpanUnits) * sc.u;
        g.setColour (DisplayLabels::dbLabelColour (level, maxReductionDb));
        g.drawText (juce::String (level), juce::Rectangle<int> ((int) (sc.width - 32.0f * s), (int) (yG - 13.0f * s), (int) (28.0f * s), (int) (11.0f * s)),
                    juce::Justification::centredRight, false);
    }

    // 14. Frequency labels.
    g.setColour (kAxisText);
    for (int hz : { 30, 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const juce::String text = hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
        g.drawText (text, juce::Rectangle<int> ((int) xForFrequency (hz, sc.width) + 4, (int) (494.0f * s), (int) (30.0f * s), (int) (11.0f * s)),
                    juce::Justification::centredLeft, false);
    }

    // 15. Filter handles, pointing into the pass band.
    {
        const float border = 10.0f * s;
        const float highDirection = high.x > sc.width - border ? -1.0f : 1.0f;
        const float lowDirection = low.x < border ? 1.0f : -1.0f;
        const bool highEmphasised = involves (highPass) || (linkFilters && eitherEdge);
        const bool lowEmphasised = involves (lowPass) || (linkFilters && eitherEdge);
        if (high.x > sc.width - border && low.x > sc.width - border)
        {
            paintEdgeHandle (g, low, lowDirection, lowEmphasised, true, s);
            paintEdgeHandle (g, high, highDirection, highEmphasised, false, s);
        }
        else
        {
            paintEdgeHandle (g, high, highDirection, highEmphasised, high.x < border && low.x < border, s);
            paintEdgeHandle (g, low, lowDirection, lowEmphasised, false, s);
        }
    }

    // 16. Filter readouts.
    g.setFont (uiFont (10.5f * s, true));
    {
        const float highAlpha = editTarget == highPass ? 0.0f : hpfReadoutAlpha;
        const float lowAlpha = editTarget == lowPass ? 0.0f : lpfReadoutAlpha;
        if (highAlpha > 0.02f)
        {
            g.setColour (kBlue.withAlpha (highAlpha));
            g.drawText (frequencyText (hpf), freqReadoutBounds (highPass).toNearestInt(), juce::Justification::centredLeft, false);
        }
        if (lowAlpha > 0.02f)
        {
            g.setColour (kBlue.withAlpha (lowAlpha));
            g.drawText (frequencyText (lpf), freqReadoutBounds (lowPass).toNearestInt(), juce::Justification::centredRight, false);
        }
    }

    // 17. Threshold readout.
    {
        const bool readoutLit = dragTarget == thresholdLine || hoverTarget == thresholdLine;
        const auto font = uiFont (11.0f * s, true);
        g.setFont (font);
        g.setColour (readoutLit ? lit (kAmber) : kAmber);
        const int top = (int) thresholdReadoutRowTop();
        const int rowHeight = (int) (12.0f * s);
        const float valueX = thresholdValueBounds().getX();

        // A filter edge crossing the text runs behind a backing instead of through the letters.
        const auto textBounds = thresholdReadoutTextBounds();
        const auto crosses = [&textBounds] (const EdgeState& edge) {
            return edge.x > textBounds.getX() - 2.0f && edge.x < textBounds.getRight() + 2.0f;
        };
        if ((high.active && crosses (high)) || (low.active && crosses (low)))
        {
            g.setColour (kPanel.withAlpha ((juce::uint8) 0xe6));
            g.fillRoundedRectangle (textBounds.expanded (4.0f * s, 2.0f * s), 3.0f * s);
            g.setColour (readoutLit ? lit (kAmber) : kAmber);
        }
        g.drawText ("THR ", juce::Rectangle<int> ((int) (16.0f * s), top, (int) std::max (valueX - 16.0f * s, 1.0f), rowHeight),
                    juce::Justification::centredLeft, false);

        const bool editing = editTarget == thresholdLine;
        const juce::String valueText = editing ? valueEditor.getText() : juce::String (threshold, 1);
        if (! editing)
            g.drawText (valueText, juce::Rectangle<int> ((int) valueX, top, (int) (60.0f * s), rowHeight), juce::Justification::centredLeft, false);

        const auto suffix = thresholdReadoutSuffix();
        g.drawText (suffix, juce::Rectangle<int> ((int) (valueX + glyphWidth (font, valueText)), top, (int) (160.0f * s), rowHeight),
                    juce::Justification::centredLeft, false);
    }

    // 18. No side-chain notice.
    if (scMissing)
    {
        // On a backing between two grid lines: no line or curve strikes through it.
        const juce::String notice ("NO SIDECHAIN CONNECTED");
        const auto font = uiFont (13.0f * s, true);
        const auto band = sidechainNoticeBounds();
        const float plateWidth = glyphWidth (font, notice) + 20.0f * s;
        g.setColour (kPanel.withAlpha ((juce::uint8) 0xf2));
        g.fillRoundedRectangle (band.withSizeKeepingCentre (plateWidth, band.getHeight()), 4.0f * s);
        g.setColour (kMint.withAlpha ((juce::uint8) 0xb3));
        g.setFont (font);
        g.drawText (notice, band.toNearestInt(), juce::Justification::centred, false);
    }

    // 19. Gain-reduction line. The dB labels follow its new depth at the next paint.
    const float labelsReductionDb = maxReductionDb;
    maxReductionDb = SpectrumLayers::paintReductionLine (g, layers, sc);
    if (maxReductionDb != labelsReductionDb)
        repaint (juce::Rectangle<int> ((int) (sc.width - 32.0f * s) - 1, 0, (int) (28.0f * s) + 2, getHeight()));

    // Detection-band centres.
    if (bandOverlay)
    {
        for (int b = 1; b < gridSnapshot.count; ++b)
        {
            const float x = xForFrequency (20.0 * std::exp2 (b * gridSnapshot.spacingOct), sc.width);
            g.setColour (kMint.withAlpha ((juce::uint8) 0x21));
            g.drawLine (x, 84.0f * s, x, graphBottom, 1.0f);
            g.setColour (kMint.withAlpha ((juce::uint8) 0xd9));
            g.drawLine (x, 71.0f * s, x, 81.0f * s, 1.3f);
        }
    }

    // 20. Corner mark.
    {
        juce::Path corner;
        corner.startNewSubPath (sc.width - 13.0f * s, sc.height - 5.0f * s);
        corner.lineTo (sc.width - 5.0f * s, sc.height - 5.0f * s);
        corner.lineTo (sc.width - 5.0f * s, sc.height - 13.0f * s);
        g.setColour (kStripCap);
        g.strokePath (corner, juce::PathStrokeType (s));
    }

    // 21. Paused overlay.
    if (! isActiveDisplay)
    {
        g.setColour (kFadeBlack.withAlpha ((juce::uint8) 0x85));
        g.fillAll();
        const float cy = sc.height / 2.0f;
        paintBanner (g, "GUI PAUSED", cy - 34.0f * s, kValGrey.brighter (0.25f), 19.0f, true, 0.22f, sc);
        paintBanner (g, "ANOTHER BRIMEL WINDOW IS ACTIVE", cy - 2.0f * s, kStripCap, 10.5f, false, 0.12f, sc);
        paintBanner (g, "CLICK ANYWHERE TO RESUME", cy + 26.0f * s, kBlue.withAlpha ((juce::uint8) 0xe6), 10.5f, false, 0.12f, sc);
    }
}
