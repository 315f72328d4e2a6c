#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The value text of a knob or value cell. Pressing and dragging on it turns the
// slider; a click without movement opens the text editor for typing a value.
class ClickEditValueLabel : public juce::Label
{
public:
    explicit ClickEditValueLabel (juce::Slider& ownerSlider);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The slider's own hover help, read when it is shown: the slider copies its
    // tooltip to the text only when the text is created, usually before the tip is set.
    juce::String getTooltip() override;

private:
    bool isOwnerLit() const;

    juce::Slider& owner;
    bool forwarding = false; // a press on the text is being handed to the slider until release
};
