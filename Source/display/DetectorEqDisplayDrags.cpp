// Dragging the threshold line, the filter edges and the bias bell. Each drag
// is one change gesture per parameter it moves, from mouse-down to mouse-up;
// Shift slows a drag down, Alt+Shift turns a bell drag into a Q drag.

#include "DetectorEqDisplay.h"

#include "DisplayGeometry.h"
#include "DisplayValueRules.h"

#include <cmath>

using namespace displaygeometry;
using namespace valuerules;

namespace
{
    constexpr double kFineThresholdSpeed = 0.2;  // of the pointer's own speed
    // A pointer ratio of 16 becomes 2, because 16 to the power of 0.25 is 2.
    constexpr double kFineRatioExponent = 0.25;  // a fine drag moves a frequency by this power of the pointer's ratio
    constexpr double kFineBellGainSpeed = 0.25;  // of the pointer's own speed
    constexpr double kPixelsPerQDoubling = 90.0; // upwards
    constexpr double kSmallestRatioBaseHz = 1.0; // keeps a ratio's divisor away from zero

    void beginGesture (juce::RangedAudioParameter* p) { if (p != nullptr) p->beginChangeGesture(); }
    void endGesture (juce::RangedAudioParameter* p) { if (p != nullptr) p->endChangeGesture(); }

    // The pointer's frequency ratio, slowed down as a fine drag wants it.
    double fineRatio (double toHz, double fromHz)
    {
        return std::pow (toHz / std::max (fromHz, kSmallestRatioBaseHz), kFineRatioExponent);
    }
} // namespace

//==============================================================================
// Start and end

void DetectorEqDisplay::beginDrag (Target target, juce::Point<float> p)
{
    if (target == bell)
        beginBellDrag (p);
    else
        beginLineDrag (target, p);
}

// All three gestures open at once, since pressing or releasing Alt+Shift can switch between moving
// the bell and changing Q in mid-drag; mouseUp closes the same three.
void DetectorEqDisplay::beginBellDrag (juce::Point<float> p)
{
    dragTarget = bell;
    dragParam = nullptr;
    lastBellPos = p;
    qStartY = p.y;
    qStart = bellQ();
    fineActive = false;
    qDragActive = false;
    beginGesture (bellFreqParam);
    beginGesture (bellGainParam);
    beginGesture (bellQParam);
}

void DetectorEqDisplay::beginLineDrag (Target target, juce::Point<float> p)
{
    const bool isEdge = target == highPass || target == lowPass;
    dragTarget = target;
    dragParam = target == highPass ? hpfFreqParam : target == lowPass ? lpfFreqParam : thresholdParam;
    // Fixed for the whole drag, so mouseUp ends exactly the gestures begun here even if
    // linkFilters changes meanwhile.
    linkedDrag = isEdge && linkFilters;
    lastDragY = p.y;
    lastDragX = p.x;
    fineActive = false;
    if (isEdge)
        lastFilterTarget = target;

    if (linkedDrag)
    {
        // dragLinkedEdges works from these two start values on each move, so limits and rounding
        // do not add up along the way.
        linkStartHpfHz = hpfHz();
        linkStartLpfHz = lpfHz();
        beginGesture (hpfFreqParam);
        beginGesture (lpfFreqParam);
    }
    else
    {
        beginGesture (dragParam);
    }
}

void DetectorEqDisplay::mouseUp (const juce::MouseEvent&)
{
    // A release without a drag must not end a gesture that was never begun.
    if (dragTarget == none)
        return;

    if (dragTarget == bell)
    {
        endGesture (bellFreqParam);
        endGesture (bellGainParam);
        endGesture (bellQParam);
    }
    else if (linkedDrag)
    {
        endGesture (hpfFreqParam);
        endGesture (lpfFreqParam);
        linkedDrag = false;
    }
    else
    {
        endGesture (dragParam);
    }
    dragParam = nullptr;
    dragTarget = none;
    repaint();
}

//==============================================================================
// Moves

void DetectorEqDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const bool fine = e.mods.isShiftDown();
    switch (dragTarget)
    {
        case none:
            return;
        case thresholdLine:
            dragThresholdLine (e.position, fine);
            break;
        case highPass:
        case lowPass:
            if (linkedDrag)
                dragLinkedEdges (e.position.x, fine);
            else
                dragEdge (e.position.x, fine);
            break;
        case bell:
            if (fine && e.mods.isAltDown())
                dragBellQ (e.position.y);
            else
                dragBell (e.position, fine);
            // Updated after Q moves as well, so a fine bell drag that follows starts at the
            // current pointer and does not replay the distance travelled for Q.
            lastBellPos = e.position;
            break;
    }
    repaint();
}

double DetectorEqDisplay::frequencyAtX (float x) const
{
    return frequencyForX (x, static_cast<float> (getWidth()));
}

void DetectorEqDisplay::dragThresholdLine (juce::Point<float> p, bool fine)
{
    const double u = dragScale (static_cast<float> (getWidth()));
    double value;
    if (fine)
    {
        if (! fineActive)
        {
            // Fine mode starts from the present threshold, so pressing Shift causes no jump.
            fineBase = thresholdDb();
            fineActive = true;
        }
        // Each event adds a fifth of its own movement: 10 pixels count as 2. The running value is
        // clamped, so pulling on past the limit builds up nothing that would have to be undone on
        // the way back.
        fineBase = clampThresholdDb (fineBase + levelChangeForDy (p.y - lastDragY, u) * kFineThresholdSpeed);
        value = fineBase;
    }
    else
    {
        // The tilted line goes through the pointer wherever it was grabbed.
        fineActive = false;
        value = clampThresholdDb (thresholdAtLineY (frequencyAtX (p.x), p.y, tiltDbPerOct(), u));
    }
    writePlainValue (thresholdParam, value);
    // Kept up to date in normal drags too; the first fine step then measures from the last event
    // and not from the mouse-down.
    lastDragY = p.y;
}

void DetectorEqDisplay::dragLinkedEdges (float x, bool fine)
{
    // Both edges move by the pointer's ratio from where the drag started, so
    // the pair keeps its spacing; each stops at the ends on its own.
    const double startHz = dragTarget == highPass ? linkStartHpfHz : linkStartLpfHz;
    const double pointerHz = frequencyAtX (x);
    // With edges at 100 and 8000 Hz, dragging the high-pass to 200 Hz gives a ratio of 2 and asks
    // for 200 and 16000 Hz. A fine drag needs the pointer at 1600 Hz for the same ratio.
    const double ratio = fine ? fineRatio (pointerHz, startHz) : pointerHz / std::max (startHz, kSmallestRatioBaseHz);
    writePlainValue (hpfFreqParam, clampHz (linkStartHpfHz * ratio));
    writePlainValue (lpfFreqParam, clampHz (linkStartLpfHz * ratio));
}

void DetectorEqDisplay::dragEdge (float x, bool fine)
{
    double value;
    if (fine)
    {
        if (! fineActive)
        {
            fineBase = dragTarget == highPass ? hpfHz() : lpfHz();
            fineActive = true;
        }
        // The ratio is taken from one event to the next, and fineBase carries the result forward.
        value = fineBase * fineRatio (frequencyAtX (x), frequencyAtX (lastDragX));
    }
    else
    {
        fineActive = false;
        value = frequencyAtX (x);
    }
    // Each edge is limited against the other one's current frequency. Storing the limited value in
    // fineBase lets a fine drag turn back from the limit at once.
    value = dragTarget == highPass ? limitHighPassHz (value, lpfHz()) : limitLowPassHz (value, hpfHz());
    if (fine)
        fineBase = value;
    writePlainValue (dragParam, value);
    lastDragX = x;
}

void DetectorEqDisplay::dragBellQ (float y)
{
    // The first Q move takes the current Q and pointer height as its base, so switching over in
    // mid-drag does not jump.
    if (! qDragActive)
    {
        qStart = bellQ();
        qStartY = y;
        qDragActive = true;
    }
    fineActive = false;
    // Upwards is a falling y: 90 pixels up doubles Q, 180 pixels make it four times as large, 90
    // down halve it.
    writePlainValue (bellQParam, clampQ (qStart * std::exp2 ((y - qStartY) / -kPixelsPerQDoubling)));
}

void DetectorEqDisplay::dragBell (juce::Point<float> p, bool fine)
{
    // Ends the Q part of the drag, so the next one takes a new base.
    qDragActive = false;
    const float s = Scale::of (static_cast<float> (getWidth()), static_cast<float> (getHeight())).s;
    double hz, gain;
    if (fine)
    {
        if (! fineActive)
        {
            fineBase = bellHz();
            fineBellGain = bellGainDb();
            fineActive = true;
        }
        hz = clampHz (fineBase * fineRatio (frequencyAtX (p.x), frequencyAtX (lastBellPos.x)));
        gain = clampBellGainDb (bellGainChangeForDy (p.y - lastBellPos.y, s) * kFineBellGainSpeed + fineBellGain);
        fineBase = hz;
        fineBellGain = gain;
    }
    else
    {
        fineActive = false;
        // Without Shift, the bell goes to the pointer itself, not by the distance moved.
        hz = frequencyAtX (p.x);
        gain = bellGainForY (p.y, s);
    }
    // These clamps matter for the normal drag, whose values come straight from the pointer; fine
    // values are already clamped.
    writePlainValue (bellFreqParam, clampHz (hz));
    writePlainValue (bellGainParam, clampBellGainDb (gain));
}
