/*
 * Animates the live curves and decides how little of the graph to repaint. Visibility changes lead
 * to claimActive and applyGuiGating, which start or stop a display, so that the one claimed last
 * runs. While it runs, each timer tick takes the engine's peak holds, glides the curves towards
 * them and compares old and new curves to find the area that moved. Screen refreshes between ticks
 * repaint that area; a change in any other shown setting repaints everything. The tick's order
 * matters: old curves, layout and flags are saved before they are overwritten, because the glides,
 * the interpolation and the repaint area need them.
 */
#include "DetectorEqDisplay.h"

#include "CurveMotion.h"
#include "DisplayAnalysisBank.h"
#include "DisplayGeometry.h"
#include "PluginProcessor.h"
#include "SpectrumLayers.h"
#include "VBlankCompat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using duvodad::kMaxBands;

namespace
{
    constexpr int kTickMs = 33;
    // Morph lengths are counted in ticks: 18 ticks of 33 ms are about 0.6 s, 8 ticks about 0.26 s.
    constexpr int kLinkMorphTicks = 18;
    constexpr int kLayoutMorphTicks = 8;
    constexpr float kLowestShownDb = -80.0f;

    float takeAndReset (std::atomic<float>& hold, float resetValue) noexcept
    {
        // Reading and resetting are one atomic step; a separate load and store could wipe out a
        // peak written between the two.
        return hold.exchange (resetValue, std::memory_order_acq_rel);
    }

    float shownLevel (float db) noexcept
    {
        // The engine side uses -120 dB for "no signal", which lands on the -80 dB floor here; +3
        // dB lands on 0.
        return std::clamp (db, kLowestShownDb, 0.0f);
    }
} // namespace

//==============================================================================
// Activity among all open displays

void DetectorEqDisplay::claimActive (DetectorEqDisplay* display)
{
    if (display == nullptr)
        return;

    // Removing before adding moves a known display to the end of the list without listing it
    // twice; the last entry is the active one.
    s_active = display;
    s_instances.removeAllInstancesOf (display);
    s_instances.add (display);

    // The claimed display comes last, so a display that has to stop does so first. In the other
    // order, its stop could clear the analyserOn flag that the new one has just set, if both show
    // the same processor.
    for (auto* d : s_instances)
    {
        d->isActiveDisplay = (d == s_instances.getLast());
        d->applyGuiGating();
        d->repaint();
    }
}

void DetectorEqDisplay::applyGuiGating()
{
    // A display that has never been on screen follows isActiveDisplay like a visible one; one that
    // was shown and is now hidden stops even if it is still the active one.
    if (isShowing() || ! hasBeenShown)
    {
        // Without this early return, every visibility event would run startAnimating again and
        // skip the rings while they are in use.
        const bool wanted = isActiveDisplay;
        if (wanted == animating)
            return;
        animating = wanted;
        if (wanted)
        {
            startAnimating();
            return;
        }
    }
    else
    {
        if (! animating)
            return;
        animating = false;
    }
    stopAnimating();
}

void DetectorEqDisplay::startAnimating()
{
    auto& engine = processor.engine;
    // The rings are dealt with before the flag goes up, and the release store makes that order
    // visible to a thread that loads the flag with acquire.
    displayanalysis::skipRingsToWritePositions (engine);
    engine.analyserOn.store (true, std::memory_order_release);
    startTimer (kTickMs);
    followScreenRefresh (true);
}

// Repeating a call with the same argument changes nothing, so scheduleRepaints can call this on
// every tick; an existing attachment is kept and not rebuilt.
void DetectorEqDisplay::followScreenRefresh (bool shouldFollow)
{
    // The screen-refresh callbacks wake the message thread 60 times a second
    // or more; a still graph needs none of them.
    if (! shouldFollow)
        vblankAttachment = nullptr;
    else if (vblankAttachment == nullptr)
        vblankAttachment = makeVBlankAttachment (*this, [this] (double timestampSec) { handleVBlank (timestampSec); });
}

void DetectorEqDisplay::stopAnimating()
{
    processor.engine.analyserOn.store (false, std::memory_order_release);
    stopTimer();
}

void DetectorEqDisplay::visibilityChanged() { applyVisibilityRule(); }
void DetectorEqDisplay::parentHierarchyChanged() { applyVisibilityRule(); }

void DetectorEqDisplay::applyVisibilityRule()
{
    if (isShowing())
    {
        hasBeenShown = true;
        // Only the step from hidden to shown claims activity. Otherwise a mere change of parent
        // would take it away from the display that claimed it later.
        if (! wasShowing)
        {
            // A display that comes on screen takes over.
            wasShowing = true;
            claimActive (this);
        }
        else
        {
            applyGuiGating();
        }
        return;
    }
    // Cleared so that the next time on screen counts as a new arrival and claims activity again.
    wasShowing = false;
    applyGuiGating();
}

void DetectorEqDisplay::handleVBlank (double timestampSec)
{
    if (! isTimerRunning())
        return;

    const double dt = timestampSec - lastVblankSec;
    lastVblankSec = timestampSec;
    // Gaps of 50 ms or more, and steps that do not go forward, are no refresh period and are left
    // out. The first usable gap is taken whole, later ones by a tenth: from 16.7 ms, a gap of 8.3
    // ms moves the estimate to about 15.9 ms.
    if (dt > 0.0 && dt < 0.05)
        vblankPeriodSec = vblankPeriodSec <= 0.0 ? dt : vblankPeriodSec + (dt - vblankPeriodSec) * 0.1;

    ++vblankCounter;
    // With a divisor of 2, every second callback gets past the modulo below; the divisor must not
    // be 0.
    const auto divisor = static_cast<uint32_t> (curvemotion::refreshDivisor (vblankPeriodSec));
    // Between ticks only the live layers move, and only until they reach the tick's values.
    if (vblankCounter % divisor != 0)
        return;
    if (! finalFramePainted)
        pendingRegion.add (movingRegion);
    repaintPendingRegion();
}

void DetectorEqDisplay::repaintPendingRegion()
{
    // Each rectangle is repainted by itself, so two small areas far apart do not invalidate
    // everything between them. Clearing afterwards makes a second call do nothing.
    for (const auto& area : pendingRegion)
        repaint (area);
    pendingRegion.clear();
}

//==============================================================================
// The animation tick

struct DetectorEqDisplay::LayoutChange
{
    bool changed = false;
    // The state before this tick; timerCallback sets hasHistory to true before the curves are
    // updated.
    bool hadHistory = false;
    int count = 0;         // analysis bands
    double step = 0.125;   // analysis spacing, octaves
    int oldCount = 1;
    double oldStep = 0.125;
    // Copies, because the curves are rewritten in place while they are resampled: a band may need
    // an old neighbour that has already been overwritten. Filled only if the layout changed and
    // there is history.
    float oldInput[kMaxBands] {};
    float oldReduction[kMaxBands] {};
    float oldSidechain[kMaxBands] {};
};

// Compares the engine's layout with the one of the previous tick, so it has to run before
// timerCallback updates analysisCountSeen and analysisStepSeen.
DetectorEqDisplay::LayoutChange DetectorEqDisplay::takeLayout()
{
    const auto& engine = processor.engine;
    LayoutChange layout;
    layout.hadHistory = hasHistory;
    layout.count = std::clamp (engine.analysisBandCount.load (std::memory_order_acquire), 0, kMaxBands);
    layout.step = engine.analysisSpacingApplied > 0.0 ? engine.analysisSpacingApplied : engine.lastGridSpacingOct;
    // The first tick counts as a change too. Spacings are compared with a tiny tolerance, so
    // rounding noise does not start a morph.
    layout.changed = layout.count != analysisCountSeen || ! layout.hadHistory
                     || std::abs (layout.step - analysisStepSeen) > 1.0e-9;
    // At least 1, so that resampling always has an old band to read, even after a tick with no
    // bands.
    layout.oldCount = std::max (analysisCountSeen, 1);
    layout.oldStep = analysisStepSeen > 0.0 ? analysisStepSeen : layout.step;

    if (layout.changed && layout.hadHistory)
    {
        std::memcpy (layout.oldInput, inputCurve, sizeof (inputCurve));
        std::memcpy (layout.oldReduction, reductionCurve, sizeof (reductionCurve));
        std::memcpy (layout.oldSidechain, scCurve, sizeof (scCurve));
    }
    return layout;
}

void DetectorEqDisplay::updateInputCurve (const LayoutChange& layout, const float* analyserPeaks, const float* detectorPeaks)
{
    const int gridCount = gridSnapshot.count;
    // A grid without a spacing borrows the analysis spacing, which keeps the division below away
    // from zero and maps band k to grid band k.
    const double gridSpacing = gridSnapshot.spacingOct > 0.0 ? gridSnapshot.spacingOct : layout.step;

    for (int k = 0; k < layout.count; ++k)
    {
        float target = -120.0f;
        // With the external sidechain active, the input curve comes from the analyser; otherwise
        // from the nearest detector grid band. Band 6 at 0.125 octaves is 0.75 octaves up, which
        // is index 3 on a grid of 0.25. Bands beyond the grid take its last value.
        if (scActive)
            target = analyserPeaks[k];
        else if (gridCount > 0)
            target = detectorPeaks[std::clamp (static_cast<int> (std::lround (k * layout.step / gridSpacing)), 0, gridCount - 1)];
        target = shownLevel (target);

        // With nothing to glide from, the first tick puts the curve straight on its target.
        if (! layout.hadHistory)
        {
            inputCurve[k] = target;
            continue;
        }
        // After a layout change, index k stands for another frequency, so the glide starts from
        // the old curve's value at the matching position instead of from the old band k.
        const float start = layout.changed
                                ? curvemotion::resample (layout.oldInput, layout.oldCount,
                                                         curvemotion::oldLayoutPosition (k, layout.step, layout.oldStep))
                                : inputCurve[k];
        inputCurve[k] = curvemotion::glide (start, target, morphFrames > 0);
    }
}

void DetectorEqDisplay::updateReductionCurve (const LayoutChange& layout, const float* reductionPeaks)
{
    const int gridCount = gridSnapshot.count;
    const double gridSpacing = gridSnapshot.spacingOct;
    const int oldGridCount = gridCountSeen > 0 ? gridCountSeen : gridCount;
    // The reduction curve lives on the detector grid, so its old positions use the grid's own
    // spacing, not the analysis spacing. The lower bound keeps the divisor above zero.
    const double oldGridStep = std::max (gridStepSeen > 0.0 ? gridStepSeen : gridSpacing, 1.0e-6);

    for (int b = 0; b < kMaxBands; ++b)
    {
        // All kMaxBands are updated, so bands that drop out of the grid glide back to 0 dB instead
        // of keeping their last reduction.
        const float target = b < gridCount ? reductionPeaks[b] : 0.0f;
        if (! layout.hadHistory)
        {
            reductionCurve[b] = target;
            continue;
        }
        const float start = layout.changed
                                ? curvemotion::resample (layout.oldReduction, oldGridCount,
                                                         curvemotion::oldLayoutPosition (b, gridSpacing, oldGridStep))
                                : reductionCurve[b];
        reductionCurve[b] = curvemotion::glide (start, target, morphFrames > 0);
    }
    gridCountSeen = gridCount;
    gridStepSeen = gridSpacing;
}

void DetectorEqDisplay::updateSidechainCurve (const LayoutChange& layout, bool hadHistory)
{
    auto& engine = processor.engine;
    if (scActive)
    {
        for (int k = 0; k < layout.count; ++k)
        {
            const float target = shownLevel (takeAndReset (engine.scAnalyzerPeakDb[k], -120.0f));
            // While the sidechain is off, scCurve keeps old values. When it comes on, the curve
            // jumps to the fresh levels instead of gliding from those.
            if (! scActivePrev || ! hadHistory)
            {
                scCurve[k] = target;
                continue;
            }
            const float start = layout.changed
                                    ? curvemotion::resample (layout.oldSidechain, layout.oldCount,
                                                             curvemotion::oldLayoutPosition (k, layout.step, layout.oldStep))
                                    : scCurve[k];
            scCurve[k] = curvemotion::glide (start, target, false);
        }
    }
    scActivePrev = scActive;
}

void DetectorEqDisplay::updateReadoutVisibility()
{
    // A linked drag moves both edges, so both readouts show whichever edge was grabbed.
    const bool highVisible = dragTarget == highPass || hoverReadout == 1 || editTarget == highPass || linkedDrag;
    const bool lowVisible = dragTarget == lowPass || hoverReadout == 2 || editTarget == lowPass || linkedDrag;
    hpfReadoutAlpha = curvemotion::fadeToward (hpfReadoutAlpha, highVisible);
    lpfReadoutAlpha = curvemotion::fadeToward (lpfReadoutAlpha, lowVisible);

    // The pointer is read on each tick, so the cells fade in and out even when no mouse event
    // arrives.
    const auto mouse = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    const auto scale = displaygeometry::Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float xBell = displaygeometry::xForFrequency (bellHz(), scale.width);
    const float yBell = displaygeometry::bellY (bellGainDb(), scale.s);
    const bool bellGrabbed = dragTarget == bell || hoverTarget == bell;
    for (int cell = 1; cell <= 3; ++cell)
    {
        const bool overCell = showCurves && displaygeometry::boxContains (displaygeometry::bellCell (cell, xBell, yBell, scale.s), mouse);
        auto& alpha = bellCellAlpha[cell - 1];
        alpha = curvemotion::fadeToward (alpha, overCell || bellEditField == cell || bellGrabbed);
    }
}

std::vector<double> DetectorEqDisplay::currentShownSettings() const
{
    const auto flag = [] (bool b) { return b ? 1.0 : 0.0; };
    // Whatever the graph shows besides the live curves belongs in this list; a change in something
    // left out would not trigger the full repaint. The fading alphas are in it, so a running fade
    // repaints the whole graph on each tick.
    std::vector<double> settings {
        (double) getWidth(), (double) getHeight(), processor.getSampleRate(),
        hpfHz(), lpfHz(), plainValue (hpfSlopeParam, 3.0), plainValue (lpfSlopeParam, 3.0),
        thresholdDb(), tiltDbPerOct(), bellHz(), bellGainDb(), bellQ(),
        flag (showCurves), flag (linkFilters), flag (bandOverlay), flag (isActiveDisplay),
        flag (scMissing), flag (scActive), flag (hasHistory),
        (double) dragTarget, (double) hoverTarget, (double) editTarget, (double) bellEditField,
        hpfReadoutAlpha, lpfReadoutAlpha, bellCellAlpha[0], bellCellAlpha[1], bellCellAlpha[2],
        (double) analysisCountSeen, analysisStepSeen,
        (double) gridSnapshot.count, gridSnapshot.spacingOct, gridSnapshot.fs,
        (double) valueEditor.getText().hashCode64()
    };
    return settings;
}

juce::RectangleList<int> DetectorEqDisplay::liveLayersRegion (bool sidechainWasActive) const
{
    spectrumlayers::CurveFrame before, after;
    std::memcpy (before.input, inputCurvePrev, sizeof (before.input));
    std::memcpy (before.reduction, reductionCurvePrev, sizeof (before.reduction));
    std::memcpy (before.sidechain, scCurvePrev, sizeof (before.sidechain));
    std::memcpy (after.input, inputCurve, sizeof (after.input));
    std::memcpy (after.reduction, reductionCurve, sizeof (after.reduction));
    std::memcpy (after.sidechain, scCurve, sizeof (after.sidechain));

    const double fs = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    spectrumlayers::LayerInputs layers;
    layers.analysisCount = analysisCountSeen;
    layers.analysisStepOct = analysisStepSeen;
    layers.hasHistory = hasHistory;
    layers.bell = { fs, bellHz(), bellGainDb(), bellQ() };
    layers.grid = &gridSnapshot;

    // Both sides share layout, bell and grid and differ only in curves and sidechain flag. A new
    // analysis layout is covered by the full repaint, as its count and step are among the shown
    // settings.
    auto beforeLayers = layers, afterLayers = layers;
    beforeLayers.frame = &before;
    beforeLayers.sidechainActive = sidechainWasActive;
    afterLayers.frame = &after;
    afterLayers.sidechainActive = scActive;
    const auto scale = displaygeometry::Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    return spectrumlayers::changedRegion (beforeLayers, afterLayers, scale);
}

void DetectorEqDisplay::scheduleRepaints (bool sidechainWasActive)
{
    // Anything a screen refresh did not come round to paint is painted now.
    repaintPendingRegion();
    previousMovingRegion = movingRegion;
    movingRegion = liveLayersRegion (sidechainWasActive);
    finalFramePainted = movingRegion.isEmpty();
    followScreenRefresh (! movingRegion.isEmpty());

    auto settings = currentShownSettings();
    if (settings != shownSettings)
    {
        shownSettings = std::move (settings);
        repaint();
        // The full repaint covers the moved areas too, so pendingRegion can stay empty.
        return;
    }

    // What moved during the previous tick may not have been painted at its end
    // yet. While the curves move, the next screen refresh paints it with them,
    // so a tick adds no frame of its own.
    pendingRegion = movingRegion;
    pendingRegion.add (previousMovingRegion);
    // Once the curves rest, no attachment is left to flush the region, so the area of the last
    // movement is painted right here.
    if (vblankAttachment == nullptr)
        repaintPendingRegion();
}

void DetectorEqDisplay::timerCallback()
{
    auto& engine = processor.engine;
    // Taken before scActive is updated below, so that the repaint area includes a sidechain curve
    // that has just vanished.
    const bool sidechainWasActive = scActive;

    // The previous values, for the interpolation in paint.
    std::memcpy (inputCurvePrev, inputCurve, sizeof (inputCurve));
    std::memcpy (scCurvePrev, scCurve, sizeof (scCurve));
    std::memcpy (reductionCurvePrev, reductionCurve, sizeof (reductionCurve));

    // The measured tick interval paces that interpolation.
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The clamp keeps a stall from stretching the interpolation: a gap of 250 ms counts as 100 ms.
    if (lastTickMs > 0.0)
        tickIntervalMs = std::clamp (now - lastTickMs, 10.0, 100.0);
    lastTickMs = now;

    if (engine.analyserOn.load (std::memory_order_acquire))
        displayanalysis::runStep (engine);

    gridSnapshot.readFrom (engine);

    const LayoutChange layout = takeLayout();
    const bool hadHistory = layout.hadHistory;

    // Curves glide instead of jumping when the link mode or the layout changes.
    const int linked = plainValue (linkModeParam, 0.0) > 0.5 ? 1 : 0;
    // -9 marks that no tick has run yet, so opening the display does not look like a change of
    // link mode.
    if (lastLinkState != -9 && lastLinkState != linked)
        morphFrames = kLinkMorphTicks;
    lastLinkState = linked;
    // A layout change never shortens a running morph: with 15 ticks left it stays at 15, with 3
    // left it goes up to 8.
    if (layout.changed)
        morphFrames = std::max (morphFrames, kLayoutMorphTicks);

    analysisCountSeen = layout.count;
    analysisStepSeen = layout.step;
    hasHistory = true;

    // The engine's peaks; each maximum is reported once.
    float analyserPeaks[kMaxBands], reductionPeaks[kMaxBands], detectorPeaks[kMaxBands];
    // Read again because the engine may have changed its count since takeLayout; bands it no
    // longer has read as silence.
    const int engineBands = std::clamp (engine.analysisBandCount.load (std::memory_order_acquire), 0, kMaxBands);
    for (int k = 0; k < layout.count; ++k)
        analyserPeaks[k] = k < engineBands ? takeAndReset (engine.analyzerPeakDb[k], -120.0f) : -120.0f;
    // Both holds are emptied even when the sidechain feeds the input curve, so no old maximum is
    // waiting when the detector peaks are used again.
    for (int b = 0; b < gridSnapshot.count; ++b)
    {
        reductionPeaks[b] = takeAndReset (engine.grHoldDb[b], 0.0f);
        detectorPeaks[b] = takeAndReset (engine.detLevelHoldDb[b], -120.0f);
    }

    const bool connected = engine.extScInUse.load (std::memory_order_acquire);
    const bool extScOn = plainValue (extScParam, 0.0) > 0.5;
    scActive = extScOn && connected;
    scMissing = extScOn && ! connected;

    updateInputCurve (layout, analyserPeaks, detectorPeaks);
    updateReductionCurve (layout, reductionPeaks);
    updateSidechainCurve (layout, hadHistory);

    updateReadoutVisibility();

    // Counted down after the curves are updated, so a morph of 18 covers 18 ticks, including the
    // one that set it.
    if (morphFrames > 0)
        --morphFrames;

    // No interpolation across a layout change.
    if (layout.changed)
    {
        std::memcpy (inputCurvePrev, inputCurve, sizeof (inputCurve));
        std::memcpy (scCurvePrev, scCurve, sizeof (scCurve));
        std::memcpy (reductionCurvePrev, reductionCurve, sizeof (reductionCurve));
    }

    // Runs before the repaint decision, so settings it changes are still seen in this tick.
    if (onAnimationTick)
        onAnimationTick();
    scheduleRepaints (sidechainWasActive);
}
