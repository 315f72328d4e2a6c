#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The three big knobs: a shaded face inside a track ring, the value arc and a
// pointer dot in the accent colour, and the value text (number light, unit grey)
// centred inside the ring.
class KnobTextLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KnobTextLookAndFeel();

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};
