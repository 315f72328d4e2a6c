/*
 * Paints the graph from back to front: the size gives a scale, the parameters are read at each
 * paint, and the results go as plain structures to the painting functions. The live curves are a
 * blend of the last two ticks, made once per frame and shared by the spectrum and the reduction
 * line. The threshold dashes and the detector curve are kept between paints and rebuilt when their
 * keys change. Painting also changes state: it refreshes these caches, notes when the blend has
 * reached its end and stores the reduction depth that the next frame's labels use.
 */
#include "DetectorEqDisplay.h"

#include "AxisLabelPainter.h"
#include "BackdropPainter.h"
#include "DashedLine.h"
#include "DetectorCurvePainter.h"
#include "DirectFrame.h"
#include "DisplayGeometry.h"
#include "DisplayLabels.h"
#include "FadePainter.h"
#include "FilterEdgePainter.h"
#include "OverlayPainter.h"
#include "PluginProcessor.h"
#include "SpectrumLayers.h"
#include "ThresholdPainter.h"

#include <algorithm>

using namespace displaygeometry;

// The dash flag also governs the detector curve's cache, so with caching off both paths are
// rebuilt at every paint that draws them.
void DetectorEqDisplay::setLayerCachingEnabled (bool shouldCache)
{
    for (auto* layer : { &backdropLayer, &topFadeLayer, &bottomFadeLayer, &outputGradientLayer })
        layer->setEnabled (shouldCache);
    dashCachingEnabled = shouldCache;
}

// Returns a reference to the single cached path, so its contents hold only until the next call.
// The key is compared exactly: hovering over the line changes the thickness from 1.4 to 2.0 and
// forces a rebuild.
const juce::Path& DetectorEqDisplay::thresholdDashes (juce::Line<float> line, float thickness)
{
    const std::array<float, 5> key { line.getStartX(), line.getStartY(), line.getEndX(), line.getEndY(), thickness };
    if (! dashCachingEnabled || key != cachedDashes.key || cachedDashes.path.isEmpty())
    {
        constexpr float dashLengths[] = { 7.0f, 5.0f }; // pixels, not scaled
        cachedDashes.path.clear();
        dashedline::addDashes (cachedDashes.path, line, dashLengths, 2, thickness);
        cachedDashes.key = key;
    }
    return cachedDashes.path;
}

juce::String DetectorEqDisplay::frequencyText (double hz) const
{
    return displaylabels::frequencyText (hz);
}

double DetectorEqDisplay::displaySampleRate() const
{
    // JUCE reports 0 until a sample rate has been set, and the curves need a usable rate even
    // then.
    return processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
}

void DetectorEqDisplay::paint (juce::Graphics& g)
{
    const auto sc = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    // Writes the largest layers straight into the editor's frame when painted into one.
    const auto directFrame = DirectFrame::find (*this, g);

    const auto* backdrop = graphpaint::paintBackdropLayer (g, directFrame, backdropLayer, getLocalBounds(), sc, hpfHz(), lpfHz());
    if (showCurves)
        paintDetector (g, sc);

    // The layers keep pointers to the curves and the direct frame, so both locals must stay alive
    // until paintReductionLine has run further down.
    const auto curves = interpolatedCurves();
    auto layers = liveLayerInputs (curves, directFrame ? &*directFrame : nullptr);
    // The output fill over the bare backdrop is copied from a filled one where it covers fully.
    if (backdrop != nullptr && ! showCurves)
        layers.filledBackdrop = filledBackdrop.under (*backdrop, backdropLayer.renderCount());
    spectrumlayers::paintSpectrum (g, layers, sc);

    paintThresholdLine (g, sc);
    // Computed once so that the bars, the handles and the threshold readout's overlap test agree
    // on where the edges are.
    const auto edges = filterEdges (sc);
    graphpaint::paintEdgeBars (g, edges, sc.s);
    // The fades go over what is already drawn, the edge bars included; the labels and handles are
    // painted after them and so are not covered.
    graphpaint::paintFades (g, directFrame, { topFadeLayer, bottomFadeLayer }, sc);
    graphpaint::paintAxisLabels (g, sc, maxReductionDb);
    graphpaint::paintEdgeHandles (g, edges, sc);
    paintEdgeReadouts (g, sc);
    paintThresholdReadout (g, sc, edges);
    if (scMissing)
        graphpaint::paintSidechainNotice (g, sidechainNoticeBounds(), sc.s);
    paintReductionLine (g, layers, sc);
    if (bandOverlay)
        graphpaint::paintBandCentres (g, gridSnapshot, sc);
    graphpaint::paintCornerMark (g, sc);
    if (! isActiveDisplay)
        graphpaint::paintPausedOverlay (g, sc);
}

const juce::Path& DetectorEqDisplay::detectorCurve (const Scale& sc, float accuracy)
{
    graphpaint::DetectorSettings detector;
    detector.sampleRate = displaySampleRate();
    detector.hpfHz = hpfHz();
    // The parameter's index starts at 0 and the stage count at 1: index 2, "36" in the menu, gives
    // 3 stages.
    detector.hpfStages = static_cast<int> (plainValue (hpfSlopeParam, 3.0)) + 1;
    detector.lpfHz = lpfHz();
    detector.lpfStages = static_cast<int> (plainValue (lpfSlopeParam, 3.0)) + 1;
    detector.bellHz = bellHz();
    detector.bellGainDb = bellGainDb();
    detector.bellQ = bellQ();

    // The curve depends only on the detector's settings: it is built again when they change.
    const std::array<double, 11> key { sc.width, sc.height, detector.sampleRate, detector.hpfHz, (double) detector.hpfStages,
                                       detector.lpfHz, (double) detector.lpfStages, detector.bellHz, detector.bellGainDb,
                                       detector.bellQ, accuracy };
    // Whatever strokeDetectorCurve depends on must be in the key, or an outdated curve would stay
    // on show. Size and accuracy count too: resizing the graph or moving it to a screen with
    // another pixel scale rebuilds the path.
    if (! dashCachingEnabled || key != cachedDetectorCurve.key || cachedDetectorCurve.path.isEmpty())
    {
        graphpaint::strokeDetectorCurve (cachedDetectorCurve.path, detector, getWidth(), sc, accuracy);
        cachedDetectorCurve.key = key;
    }
    return cachedDetectorCurve.path;
}

void DetectorEqDisplay::paintDetector (juce::Graphics& g, const Scale& sc)
{
    const float accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();
    graphpaint::paintDetectorCurve (g, detectorCurve (sc, accuracy));

    const double gain = bellGainDb();
    graphpaint::BellHandle handle;
    handle.centre = { xForFrequency (bellHz(), sc.width), bellY (gain, sc.s) };
    handle.lit = dragTarget == bell || hoverTarget == bell || bellEditField != 0;
    handle.cellAlpha = bellCellAlpha;
    handle.editedCell = bellEditField;
    handle.cellTexts[0] = frequencyText (bellHz());
    // A negative number brings its own minus sign, so only zero and above get a plus: 2.5 gives
    // "+2.5 dB". bellCellText formats the same way; if the two differed, the text would change
    // when the box opens.
    handle.cellTexts[1] = (gain >= 0.0 ? "+" : "") + juce::String (gain, 1) + " dB";
    handle.cellTexts[2] = "Q " + juce::String (bellQ(), 2);
    graphpaint::paintBellHandle (g, handle, sc.s);
}

spectrumlayers::CurveFrame DetectorEqDisplay::interpolatedCurves()
{
    // The live layers move from the previous tick's curves to the last one's over one tick interval.
    spectrumlayers::CurveFrame curves;
    const double sinceTickMs = juce::Time::getMillisecondCounterHiRes() - lastTickMs;
    // Half an interval after the tick, t is 0.5, midway between the two curves. The clamp holds
    // the last curve when the next tick is late, instead of running past it.
    const float t = static_cast<float> (std::clamp (sinceTickMs / tickIntervalMs, 0.0, 1.0));
    if (t >= 1.0f)
        finalFramePainted = true;
    spectrumlayers::interpolate (inputCurve, inputCurvePrev, t, curves.input);
    spectrumlayers::interpolate (reductionCurve, reductionCurvePrev, t, curves.reduction);
    spectrumlayers::interpolate (scCurve, scCurvePrev, t, curves.sidechain);
    return curves;
}

spectrumlayers::LayerInputs DetectorEqDisplay::liveLayerInputs (const spectrumlayers::CurveFrame& curves,
                                                                 const DirectFrame* directFrame)
{
    spectrumlayers::LayerInputs layers;
    layers.frame = &curves;
    layers.analysisCount = analysisCountSeen;
    layers.analysisStepOct = analysisStepSeen;
    layers.hasHistory = hasHistory;
    layers.sidechainActive = scActive;
    layers.bell = { displaySampleRate(), bellHz(), bellGainDb(), bellQ() };
    layers.grid = &gridSnapshot;
    layers.outputGradient = &outputGradientLayer;
    layers.directFrame = directFrame;
    return layers;
}

void DetectorEqDisplay::paintThresholdLine (juce::Graphics& g, const Scale& sc)
{
    const bool lineLit = dragTarget == thresholdLine || hoverTarget == thresholdLine;
    const double threshold = thresholdDb(), tilt = tiltDbPerOct();
    // The line runs from 20 Hz at the left side to 20 kHz at the right, about 9.97 octaves, so a
    // tilt of -3 dB per octave amounts to about 29.9 dB between its ends.
    const juce::Line<float> line (0.0f, thresholdLineY (20.0, threshold, tilt, sc.u),
                                  sc.width, thresholdLineY (20000.0, threshold, tilt, sc.u));
    if (line.getLength() >= 0.1f)
        graphpaint::paintThresholdLine (g, thresholdDashes (line, lineLit ? 2.0f : 1.4f), lineLit);
}

graphpaint::FilterEdges DetectorEqDisplay::filterEdges (const Scale& sc) const
{
    const auto involves = [this] (Target which) { return dragTarget == which || hoverTarget == which; };
    const bool eitherEdge = involves (highPass) || involves (lowPass);
    const double hpf = hpfHz(), lpf = lpfHz();
    // The middle value turns true once an edge has left the end of the range: a high-pass at 20 Hz
    // gives false, at 25 Hz true. With the filters linked, hovering over or dragging either edge
    // lights both.
    return { { xForFrequency (hpf, sc.width), hpf > 21.0, involves (highPass) || (linkFilters && eitherEdge) },
             { xForFrequency (lpf, sc.width), lpf < 19500.0, involves (lowPass) || (linkFilters && eitherEdge) } };
}

void DetectorEqDisplay::paintEdgeReadouts (juce::Graphics& g, const Scale& sc)
{
    // The text box has a transparent background, so the painted readout must vanish while its edge
    // is being edited, or both texts would show. The stored alpha is left as it is.
    const graphpaint::EdgeReadout high { frequencyText (hpfHz()), freqReadoutBounds (highPass).toNearestInt(),
                                         editTarget == highPass ? 0.0f : hpfReadoutAlpha };
    const graphpaint::EdgeReadout low { frequencyText (lpfHz()), freqReadoutBounds (lowPass).toNearestInt(),
                                        editTarget == lowPass ? 0.0f : lpfReadoutAlpha };
    graphpaint::paintEdgeReadouts (g, high, low, sc.s);
}

void DetectorEqDisplay::paintThresholdReadout (juce::Graphics& g, const Scale& sc, const graphpaint::FilterEdges& edges)
{
    graphpaint::ThresholdReadout readout;
    readout.top = (int) thresholdReadoutRowTop();
    readout.rowHeight = (int) (12.0f * sc.s);
    readout.valueX = thresholdValueBounds().getX();
    readout.textBounds = thresholdReadoutTextBounds();
    readout.showValue = editTarget != thresholdLine;
    readout.valueText = readout.showValue ? juce::String (thresholdDb(), 1) : valueEditor.getText();
    readout.suffix = thresholdReadoutSuffix();
    readout.lit = dragTarget == thresholdLine || hoverTarget == thresholdLine;
    readout.backed = graphpaint::crossesText (edges.high, readout.textBounds)
                     || graphpaint::crossesText (edges.low, readout.textBounds);
    graphpaint::paintThresholdReadout (g, readout, sc.s);
}

void DetectorEqDisplay::paintReductionLine (juce::Graphics& g, const spectrumlayers::LayerInputs& layers, const Scale& sc)
{
    // The dB labels follow the line's new depth at the next paint.
    const float labelsReductionDb = maxReductionDb;
    maxReductionDb = spectrumlayers::paintReductionLine (g, layers, sc);
    // This frame's labels are already painted with the old depth, so only their column is marked
    // for another paint. Once the depth holds still the two values are equal and nothing more is
    // requested here.
    if (maxReductionDb != labelsReductionDb)
        repaint (graphpaint::levelLabelColumn (sc, getHeight()));
}
