#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A value cell: caption, value text and mini knob side by side. Only the value
// text and the mini knob take the mouse; a click on the caption reaches whatever
// lies below the cell unless a caption handler is installed.
class LinkCellSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    std::function<void (juce::Point<int>)> onRightClick;            // position in top-level coordinates
    std::function<void (const juce::MouseEvent&)> onCaptionClick;
    juce::String hint;                                              // small text under the caption

    // Written by the look-and-feel's layout.
    juce::Rectangle<int> knobArea, valueArea, captionArea;

    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // A press handled here (pop-up or caption click): its drag and release stay
    // away from the slider, which would otherwise replay its last drag.
    bool pressHandledHere = false;
};
