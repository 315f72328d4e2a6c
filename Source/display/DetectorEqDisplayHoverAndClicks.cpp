// The graph under the pointer: hover feedback and cursors, what a click or a
// double-click does, and the hover help.

#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "DisplayValueRules.h"

#include <cmath>

using namespace displaygeometry;
using namespace valuerules;

namespace
{
    // hoverReadout's values.
    constexpr int kNoReadout = 0, kHighPassReadout = 1, kLowPassReadout = 2, kThresholdReadout = 3;

    // A bell cell takes a click only while it is visible enough to be seen.
    constexpr float kClickableCellAlpha = 0.05f;

    // The bell's double-click resets one thing at a time, each only when it is off its reset value.
    constexpr double kQResetTolerance = 0.001;
    // A bell 0.3 Hz away from the reset frequency already counts as reset, so that double-click
    // moves on to the amount instead of writing the same frequency again.
    constexpr double kFrequencyResetToleranceHz = 0.5;

    // Ctrl with the left button counts as a menu click too. It is also a left press, so mouseDown
    // has to ask this before it opens an editor or starts a drag.
    bool isPopupClick (const juce::MouseEvent& e)
    {
        return e.mods.isRightButtonDown() || (e.mods.isCtrlDown() && e.mods.isLeftButtonDown());
    }

    // The readout wins over the target: a readout box can overlap a line, and a click there opens
    // an editor rather than starting a drag, so the hand is shown and not a resize arrow.
    juce::MouseCursor::StandardCursorType cursorFor (DetectorEqDisplay::Target target, int readout)
    {
        if (readout != kNoReadout)
            return juce::MouseCursor::PointingHandCursor;
        switch (target)
        {
            case DetectorEqDisplay::highPass:
            case DetectorEqDisplay::lowPass:       return juce::MouseCursor::LeftRightResizeCursor;
            case DetectorEqDisplay::thresholdLine: return juce::MouseCursor::UpDownResizeCursor;
            case DetectorEqDisplay::bell:          return juce::MouseCursor::UpDownLeftRightResizeCursor;
            case DetectorEqDisplay::none:          break;
        }
        return juce::MouseCursor::NormalCursor;
    }
} // namespace

//==============================================================================
// Hover

int DetectorEqDisplay::readoutAt (juce::Point<float> p) const
{
    // The first hit wins, so where two boxes overlap the high-pass readout is preferred to the
    // low-pass one, and the threshold readout comes last.
    if (boxContains (freqReadoutBounds (highPass), p))
        return kHighPassReadout;
    if (boxContains (freqReadoutBounds (lowPass), p))
        return kLowPassReadout;
    if (boxContains (freqReadoutBounds (thresholdLine), p))
        return kThresholdReadout;
    return kNoReadout;
}

// Repaints only when the target or the readout under the pointer changes, so moving within one
// target costs two hit tests and no redraw.
void DetectorEqDisplay::mouseMove (const juce::MouseEvent& e)
{
    if (! isActiveDisplay)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }

    const int readout = readoutAt (e.position);
    const auto target = targetAt (e.position);
    // Sticky on purpose: leaving the edge does not clear it, so the last filter pointed at is
    // still known when the pointer is elsewhere. It is set before the early return below.
    if (target == highPass || target == lowPass)
        lastFilterTarget = target;

    if (target == hoverTarget && readout == hoverReadout)
        return;

    hoverTarget = target;
    hoverReadout = readout;
    setMouseCursor (cursorFor (target, readout));
    repaint();
}

void DetectorEqDisplay::mouseExit (const juce::MouseEvent&)
{
    // With nothing highlighted there is no state to undo, so the repaint is skipped.
    if (hoverTarget == none && hoverReadout == kNoReadout)
        return;
    hoverTarget = none;
    hoverReadout = kNoReadout;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

//==============================================================================
// Clicks

void DetectorEqDisplay::mouseDown (const juce::MouseEvent& e)
{
    // The order of the tests decides what a press means: resume a paused display, then close an
    // open editor, then a menu, then a type-in box, and a drag only when none of those took it.
    if (! isActiveDisplay)
    {
        claimActive (this); // a click on a paused display only resumes it
        return;
    }

    // At most one job per press: a click that closes the editor does not also start a drag or open
    // another box under the pointer.
    if (editTarget != none || bellEditField != 0)
    {
        commitFreqEdit();
        return;
    }

    const auto target = targetAt (e.position);
    if (isPopupClick (e))
    {
        openMenuFor (target, e.getScreenPosition());
        return;
    }

    // The bell's cells are asked first, and || stops at the first that opens, so one press cannot
    // open two editors.
    if (openBellCellEditorAt (e.position) || openReadoutEditorAt (e.position))
        return;

    // The second press of a double-click starts no drag; the pair is left to mouseDoubleClick,
    // which writes the reset value.
    const bool secondClickOfADoubleClick = e.getNumberOfClicks() >= 2;
    if (target != none && ! secondClickOfADoubleClick)
        beginDrag (target, e.position);
}

void DetectorEqDisplay::openMenuFor (Target target, juce::Point<int> screenPosition)
{
    switch (target)
    {
        case bell:          showBellMenu (screenPosition); break;
        case thresholdLine: showThresholdMenu (screenPosition); break;
        case highPass:
        case lowPass:       showLineMenu (target, screenPosition); break;
        case none:          break;
    }
}

// Returns true when an editor was opened, which tells mouseDown that the press is used up. With
// the curves hidden the cells take no clicks.
bool DetectorEqDisplay::openBellCellEditorAt (juce::Point<float> p)
{
    if (! showCurves)
        return false;

    // The cells travel with the bell, so their boxes are worked out from its present frequency and
    // gain at each press.
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    const float xBell = xForFrequency (bellHz(), scale.width);
    const float yBell = bellY (bellGainDb(), scale.s);
    // Cells count from 1 but bellCellAlpha from 0, hence cell - 1: cell 2 is clickable while
    // bellCellAlpha[1] is above 0.05.
    for (int cell = kBellFrequencyCell; cell <= kBellCellCount; ++cell)
        if (boxContains (bellCell (cell, xBell, yBell, scale.s), p) && bellCellAlpha[cell - 1] > kClickableCellAlpha)
        {
            showBellEditor (cell);
            return true;
        }
    return false;
}

bool DetectorEqDisplay::openReadoutEditorAt (juce::Point<float> p)
{
    // The boxes take a click whether or not their readout is showing.
    for (auto readout : { highPass, lowPass, thresholdLine })
        if (boxContains (freqReadoutBounds (readout), p))
        {
            showFreqEditor (readout);
            return true;
        }
    return false;
}

void DetectorEqDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! isActiveDisplay)
        return;

    // A filter edge is reset by sending it to the end of the frequency range, the high-pass to the
    // lowest and the low-pass to the highest.
    switch (targetAt (e.position))
    {
        case thresholdLine: writeAsGesture (thresholdParam, kResetThresholdDb); break;
        case highPass:      writeAsGesture (hpfFreqParam, kMinHz); break;
        case lowPass:       writeAsGesture (lpfFreqParam, kMaxHz); break;
        case bell:          resetBellOneStep(); break;
        case none:          break;
    }
    repaint();
}

// Each call writes exactly one parameter. With Q, frequency and amount all changed it takes three
// calls to clear the bell; with Q and frequency already at their reset values the first call
// clears the amount.
void DetectorEqDisplay::resetBellOneStep()
{
    // Q first, then frequency, then amount.
    if (std::abs (bellQ() - kBellResetQ) > kQResetTolerance)
        writeAsGesture (bellQParam, kBellResetQ);
    else if (std::abs (bellHz() - kBellResetHz) > kFrequencyResetToleranceHz)
        writeAsGesture (bellFreqParam, kBellResetHz);
    else
        writeAsGesture (bellGainParam, kBellResetGainDb);
}

//==============================================================================
// Hover help

juce::String DetectorEqDisplay::getTooltip()
{
    // No mouse event is passed in, so the pointer's screen position is fetched and converted to
    // this component's coordinates; a null source component means screen space.
    const auto p = getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    const auto scale = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight()));

    // Small boxes are tested before the lines and the bell, so a readout lying over a line shows
    // its own help.
    if (boxContains (bandOverlayHotArea (scale.s), p))
        return "BANDS - overlay the detection-band centres at the current Resolution"
               " (Show Band Centres, in the right-click menu of the threshold line or a filter edge)";
    if (boxContains (freqReadoutBounds (thresholdLine), p))
        return "Threshold readout - click to type a value";
    if (boxContains (freqReadoutBounds (highPass), p) || boxContains (freqReadoutBounds (lowPass), p))
        return "Filter readout - click to type a frequency";

    switch (targetAt (p))
    {
        case highPass:
            return "Detector high-pass - drag or scroll (Shift = fine), Left/Right keys nudge, double-click = off, right-click for slope + link";
        case lowPass:
            return "Detector low-pass - drag or scroll (Shift = fine), Left/Right keys nudge, double-click = off, right-click for slope + link";
        case thresholdLine:
            return "Threshold - drag or scroll to set (Shift = fine), Up/Down keys nudge, double-click = 0 dB, right-click for tilt + gain-reduction character";
        case bell:
            return "Bias bell (modulator) - drag = frequency + amount, Alt+Shift = Q, scroll = amount, double-click resets Q then frequency then amount";
        case none:
            break;
    }
    return {};
}
