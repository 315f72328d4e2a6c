#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The four value cells: a grey caption ending at the split, the value text from
// the split, and a small knob ring after the value.
class ValueCellLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ValueCellLookAndFeel();

    float fontPx = 0.0f;             // 0 or less: 0.4 x the cell height
    float captionFraction = 0.0f;    // where the caption ends, as a fraction of the width; 0 or less: the middle
    float valueWidthPx = -1.0f;      // 0 or less: measured from the slider's value texts
    float valueRightInsetPx = -1.0f; // below 0: the mini knob follows the value text

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    float captionFontPx (float cellHeight) const;
    void drawMiniKnob (juce::Graphics&, juce::Rectangle<int> knobArea, float sliderPos,
                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) const;
    void drawCaption (juce::Graphics&, juce::Rectangle<float> cell, float split, juce::Slider&) const;
};
