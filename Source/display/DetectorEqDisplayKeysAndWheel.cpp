// Steps by wheel and arrow keys: the threshold, a filter edge or the bell's
// gain moves by a fixed step (a finer one with Shift), one gesture per step.

#include "DetectorEqDisplay.h"

#include "DisplayValueRules.h"

#include <cmath>

using namespace valuerules;

namespace
{
    struct Step
    {
        double normal, fine;
        double size (bool isFine) const { return isFine ? fine : normal; }
    };

    constexpr Step kThresholdStepDb { 0.5, 0.1 };
    constexpr Step kEdgeStepOctaves { 0.1, 0.02 };
    constexpr Step kBellGainStepDb { 1.0, 0.2 };

    constexpr float kFullyShown = 1.0f; // an edge's readout alpha: it flashes up and fades

    // A wheel movement counts as |deltaY| times this many steps, and as one at least.
    constexpr double kStepsPerWheelUnit = 3.0;

    // Signed step count of a wheel movement (up raises the value); 0 for none.
    double wheelSteps (const juce::MouseWheelDetails& wheel)
    {
        const double dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
        if (dy == 0.0)
            return 0.0;
        return (dy > 0.0 ? 1.0 : -1.0) * std::max (std::abs (dy) * kStepsPerWheelUnit, 1.0);
    }
} // namespace

void DetectorEqDisplay::nudge (Target target, double steps, bool fine)
{
    switch (target)
    {
        case thresholdLine:
            writeAsGesture (thresholdParam, clampThresholdDb (thresholdDb() + steps * kThresholdStepDb.size (fine)));
            break;
        case highPass:
            writeAsGesture (hpfFreqParam, limitHighPassHz (hpfHz() * std::exp2 (steps * kEdgeStepOctaves.size (fine)), lpfHz()));
            hpfReadoutAlpha = kFullyShown;
            break;
        case lowPass:
            writeAsGesture (lpfFreqParam, limitLowPassHz (lpfHz() * std::exp2 (steps * kEdgeStepOctaves.size (fine)), hpfHz()));
            lpfReadoutAlpha = kFullyShown;
            break;
        case bell:
            writeAsGesture (bellGainParam, clampBellGainDb (bellGainDb() + steps * kBellGainStepDb.size (fine)));
            break;
        case none:
            return;
    }
    repaint();
}

//==============================================================================
// Wheel

DetectorEqDisplay::Target DetectorEqDisplay::wheelTargetFor (const juce::MouseEvent& e)
{
    // Each step moves the line or bell away from a still pointer: a gesture that
    // started over a target keeps it until the pointer moves.
    auto target = none;
    if (isActiveDisplay && editTarget == none)
        target = wheelTarget != none && e.position == wheelPosition ? wheelTarget : targetAt (e.position);
    wheelTarget = target;
    wheelPosition = e.position;
    return target;
}

void DetectorEqDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto target = wheelTargetFor (e);
    if (target == none)
    {
        juce::Component::mouseWheelMove (e, wheel); // the parent scrolls
        return;
    }

    const double steps = wheelSteps (wheel);
    if (steps != 0.0)
        nudge (target, steps, e.mods.isShiftDown());
}

//==============================================================================
// Keys

bool DetectorEqDisplay::keyPressed (const juce::KeyPress& key)
{
    if (! isActiveDisplay)
        return false;

    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const auto edge = lastFilterTarget == lowPass ? lowPass : highPass;
        nudge (edge, code == juce::KeyPress::rightKey ? 1.0 : -1.0, fine);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        nudge (thresholdLine, code == juce::KeyPress::upKey ? 1.0 : -1.0, fine);
        return true;
    }
    return false;
}
