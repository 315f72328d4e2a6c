#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A big knob that lights up only while the pointer is on its ring, not on the
// empty corners of its square.
class GlowKnobSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    juce::Rectangle<int> ringBounds; // square around the ring, written by the look-and-feel's paint
    bool ringHover = false;          // lit state last seen by mouseMove

    // A button is down on the knob (or its text), or the pointer is over it and
    // inside its ring square (anywhere over it before the ring was first drawn).
    bool isRingLit() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    bool isOnRing (juce::Point<int> localPoint) const;
};
