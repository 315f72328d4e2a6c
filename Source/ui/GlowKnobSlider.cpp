/*
 * Compares the pointer with the ring square to decide whether the knob is lit.
 */
#include "GlowKnobSlider.h"

bool GlowKnobSlider::isOnRing (juce::Point<int> localPoint) const
{
    return ringBounds.isEmpty() || ringBounds.contains (localPoint);
}

bool GlowKnobSlider::isRingLit() const
{
    // Passing true counts child components too, so a button held on a child keeps the ring lit.
    return isMouseButtonDown (true) || (isMouseOver (true) && isOnRing (getMouseXYRelative()));
}

void GlowKnobSlider::mouseMove (const juce::MouseEvent& e)
{
    juce::Slider::mouseMove (e);

    const bool inside = isMouseButtonDown (true)
                        || (isMouseOver (true) && isOnRing (e.getEventRelativeTo (this).getPosition()));
    // Repainting only on a change keeps moves within one state cheap.
    if (inside != ringHover)
    {
        ringHover = inside;
        repaint();
    }
}

void GlowKnobSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    ringHover = false;
    repaint();
}
