/*
 * Shared set-up for the slider tests: it gives a knob or a value cell its range, text format and
 * look and feel, and finds the value label inside a slider. The look and feel is passed by
 * reference and stays owned by the caller, so it has to outlive its use by the slider or be
 * detached first.
 */
#pragma once

#include "ui/ClickEditValueLabel.h"
#include "ui/GlowKnobSlider.h"
#include "ui/HouseStyle.h"
#include "ui/KnobTextLookAndFeel.h"
#include "ui/LinkCellSlider.h"
#include "ui/ValueCellLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
    // A big knob set up the way the editor sets up THRESHOLD.
    inline void setUpBigKnob (juce::Slider& knob, juce::LookAndFeel& lookAndFeel)
    {
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
        knob.setColour (juce::Slider::rotarySliderFillColourId, kAmber);
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, kGridLine);
        knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        knob.setRange (-60.0, 0.0, 0.1);
        knob.setNumDecimalPlacesToDisplay (1);
        knob.setTextValueSuffix (" dB");
        // The range has to be set before this, because a slider clamps its value: within JUCE's
        // default range of 0 to 10, -24 would become 0.
        knob.setValue (-24.0, juce::dontSendNotification);
        knob.setLookAndFeel (&lookAndFeel);
    }

    // A value cell set up the way the editor sets up OUTPUT.
    inline void setUpValueCell (LinkCellSlider& cell, ValueCellLookAndFeel& lookAndFeel, const juce::String& name)
    {
        cell.setName (name);
        cell.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        cell.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, 20);
        cell.setRange (-24.0, 24.0, 0.1);
        cell.setNumDecimalPlacesToDisplay (1);
        cell.setTextValueSuffix (" dB");
        // Zero is the middle of the range, so a test can see an unwanted change in either
        // direction.
        cell.setValue (0.0, juce::dontSendNotification);
        cell.setLookAndFeel (&lookAndFeel);
    }

    // Searches the direct children and returns the first match, or nullptr if there is none. The
    // slider owns the label and may rebuild it when its look and feel changes, so fetch the
    // pointer again after such a change.
    template <typename Slider>
    ClickEditValueLabel* valueLabelOf (Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<ClickEditValueLabel*> (child))
                return label;
        return nullptr;
    }
}
