/*
 * Lays out and paints a cell made of caption, value text and mini knob. getSliderLayout sets the
 * text box and, for a LinkCellSlider, also writes the knob, value and caption areas into the
 * slider. The slider's hit test and drawRotarySlider both read those areas, so the layout has to
 * run before the knob can appear. The value text is left to the label from createSliderTextBox,
 * while drawRotarySlider paints the rest.
 */
#include "ValueCellLookAndFeel.h"

#include "ClickEditValueLabel.h"
#include "HouseStyle.h"
#include "LinkCellSlider.h"
#include "MenuLookAndFeel.h"

namespace
{
    // Set on the slider; when true, the value arc grows from the middle of the range instead of
    // its start.
    const juce::Identifier bipolarKnobProperty ("bipolarKnob");

    // Above this angle (radians) between origin and value the mini knob shows a value arc.
    constexpr float kMinimumArcAngle = 0.012f;

    juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }

    // Measures the texts of the minimum, maximum and midpoint in pixels. The current value is left
    // out, so the knob does not shift as the value changes.
    float widestValueText (juce::Slider& slider, const juce::Font& font)
    {
        const double minimum = slider.getMinimum();
        const double maximum = slider.getMaximum();
        float widest = 0.0f;
        for (double value : { minimum, juce::jmax (minimum, maximum), (minimum + maximum) * 0.5 })
            widest = juce::jmax (widest, glyphWidth (font, slider.getTextFromValue (value)));
        return widest;
    }
}

ValueCellLookAndFeel::ValueCellLookAndFeel()
{
    setColour (juce::CaretComponent::caretColourId, kAmber);
    setColour (juce::TextEditor::highlightColourId, kHighlight);
    setColour (juce::TextEditor::highlightedTextColourId, kHighlightText);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setHouseMenuColours (*this);
}

// Left empty so that the base class draws no frame around the editor.
void ValueCellLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void ValueCellLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                               const juce::PopupMenu::Options& options)
{
    houseMenuBackground (g, width, height, options);
}

juce::Font ValueCellLookAndFeel::getPopupMenuFont()                                        { return uiFont (17.0f); }
int ValueCellLookAndFeel::getMenuWindowFlags()                                             { return 0; }
int ValueCellLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) { return houseMenuBorderPx(); }

float ValueCellLookAndFeel::captionFontPx (float cellHeight) const
{
    // A positive fontPx wins; otherwise the size follows the height, so 40 px gives 16 and 15 px
    // gives the minimum of 8.
    return fontPx > 0.0f ? fontPx : juce::jmax (8.0f, 0.4f * cellHeight);
}

juce::Font ValueCellLookAndFeel::getLabelFont (juce::Label& label)
{
    return uiFont (captionFontPx ((float) label.getHeight()));
}

juce::Slider::SliderLayout ValueCellLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth();
    const int h = slider.getHeight();
    const auto font = uiFont (captionFontPx ((float) h));
    const float fontHeight = font.getHeight();

    // Where the caption side ends and the value begins; without a positive captionFraction that is
    // the middle of the cell.
    const int split = captionFraction > 0.0f ? juce::roundToInt ((float) w * captionFraction) : w / 2;
    const float valueWidth = valueWidthPx > 0.0f ? valueWidthPx : widestValueText (slider, font);
    const int knobDiameter = juce::roundToInt (0.92f * fontHeight);
    // A zero or positive inset fixes the knob from the right edge: width 200, inset 10 and
    // diameter 15 give 175. Otherwise the knob follows the text: split 100, text 40 and font
    // height 16 give 100 + round (48.8) = 149.
    const int valueEnd = valueRightInsetPx >= 0.0f
                             ? w - (juce::roundToInt (valueRightInsetPx) + knobDiameter)
                             : split + juce::roundToInt (valueWidth + 0.55f * fontHeight);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    // Comes to valueEnd - split, here 149 - 100 = 49, with both ends held at the cell's right edge
    // so that the box neither sticks out nor gets a negative width.
    layout.textBoxBounds = { split, 0, juce::jmax (0, juce::jmax (0, w - split) - juce::jmax (0, w - valueEnd)), h };

    if (auto* cell = dynamic_cast<LinkCellSlider*> (&slider))
    {
        // The hint needs the lower part of the cell, so the text box keeps the upper 62 percent:
        // 25 of 40 px.
        if (cell->hint.isNotEmpty())
            layout.textBoxBounds.setHeight (juce::jmax (0, juce::roundToInt (0.62f * (float) h)));

        // Widens the area that takes the mouse beyond the drawn knob. Font height 16 gives a pad
        // of 4 and a side of 15 + 8 = 23, so the area starts 4 px before valueEnd and overlaps the
        // text box by that much.
        const int pad = juce::roundToInt (0.22f * fontHeight);
        const int knobSide = juce::jmax (0, knobDiameter + 2 * pad);
        cell->knobArea = { valueEnd - pad, h / 2 - knobDiameter / 2 - pad, knobSide, knobSide };
        cell->valueArea = layout.textBoxBounds;
        cell->captionArea = { 0, 0, juce::jmax (0, split), h };
    }
    return layout;
}

void ValueCellLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float split = (float) x + (float) width * (captionFraction > 0.0f ? captionFraction : 0.5f);
    // Kept in one constant so that the layer is begun and ended as a pair. The layer fades the
    // knob and caption as a whole, where separate alphas would show through at overlaps.
    const bool dimmed = ! slider.isEnabled();
    if (dimmed)
        g.beginTransparencyLayer (0.38f);

    // Other slider types, and cells not laid out yet, get the caption alone.
    if (auto* cell = dynamic_cast<LinkCellSlider*> (&slider))
        if (cell->knobArea.getWidth() >= 1 && cell->knobArea.getHeight() >= 1)
            drawMiniKnob (g, cell->knobArea, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);

    drawCaption (g, juce::Rectangle<int> (x, y, width, height).toFloat(), split, slider);

    if (dimmed)
        g.endTransparencyLayer();
}

void ValueCellLookAndFeel::drawMiniKnob (juce::Graphics& g, juce::Rectangle<int> knobArea, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) const
{
    const juce::Point<float> centre ((float) (knobArea.getX() + knobArea.getWidth() / 2),
                                     (float) (knobArea.getY() + knobArea.getHeight() / 2));
    // Takes off about the padding that the layout added: a side of 23 gives 11.5 - 4.6 = 6.9.
    const float radius = 0.5f * (float) juce::jmin (knobArea.getWidth(), knobArea.getHeight())
                         - 0.2f * (float) knobArea.getWidth();
    const bool hover = slider.isMouseOverOrDragging();
    const float thickness = juce::jmax (1.4f, 0.24f * radius);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt);

    g.setColour (hover ? kBoxLine.brighter (0.35f) : kBoxLine);
    g.strokePath (arcPath (centre, radius, rotaryStartAngle, rotaryEndAngle), stroke);

    const bool bipolar = (bool) slider.getProperties().getWithDefault (bipolarKnobProperty, false);
    // The arc's resting end. With angles from 4 to 8 a bipolar knob starts at 6, any other at 4.
    const float origin = bipolar ? rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * 0.5f : rotaryStartAngle;
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    if (std::abs (angle - origin) > kMinimumArcAngle)
    {
        g.setColour (hover ? kAmber.brighter (0.25f) : kAmber);
        // Sorted because a bipolar value can lie on either side of the origin: at sliderPos 0.25
        // the angle is 5 and the arc runs from 5 to 6.
        g.strokePath (arcPath (centre, radius, juce::jmin (angle, origin), juce::jmax (angle, origin)), stroke);
    }

    // Follows the stroke width, with a minimum that keeps the dot visible on small knobs.
    const float dotRadius = juce::jmax (1.3f, 0.7f * thickness);
    const juce::Point<float> tip (centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle));
    g.setColour (hover ? kAmber.brighter (0.45f) : kAmber);
    g.fillEllipse (juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (tip));
}

void ValueCellLookAndFeel::drawCaption (juce::Graphics& g, juce::Rectangle<float> cell, float split,
                                        juce::Slider& slider) const
{
    const auto name = slider.getName();
    auto* linkCell = dynamic_cast<LinkCellSlider*> (&slider);

    // The value itself is painted by the text box; a single space keeps the caption split.
    if (linkCell == nullptr || linkCell->hint.isEmpty())
    {
        drawStripCell (g, cell, name, " ", kStripCap, kValGrey, fontPx, split);
        return;
    }

    const float h = cell.getHeight();
    // Same 62 percent as the text box in getSliderLayout, so that caption and value share one
    // band; change both together.
    drawStripCell (g, cell.withHeight ((float) juce::jmax (0, juce::roundToInt (0.62f * h))),
                   name, " ", kStripCap, kValGrey, fontPx, split);

    const auto captionFont = uiFont (captionFontPx (h));
    // Measured with the colon and space so that the hint can start that far left of the split:
    // split 100 and width 60 put it at 40.
    const float captionWidth = glyphWidth (captionFont, name + ": ");
    g.setFont (uiFont (juce::jmax (6.5f, 0.66f * captionFont.getHeight())));
    g.setColour (kCapGrey);
    // In a cell 40 px high the hint starts 22 px down and is 17 px high. Too long a text ends in
    // an ellipsis.
    g.drawText (linkCell->hint,
                juce::roundToInt (split - captionWidth), juce::roundToInt (cell.getY() + 0.54f * h),
                juce::roundToInt (cell.getWidth()), juce::roundToInt (0.42f * h),
                juce::Justification::centredLeft, true);
}

// The slider owns the returned label.
juce::Label* ValueCellLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new ClickEditValueLabel (slider);
    label->setJustificationType (juce::Justification::centredLeft);
    // Without a border the text starts right at the split.
    label->setBorderSize (juce::BorderSize<int> (0));
    // A double click opens the editor, and losing the focus keeps what was typed.
    label->setEditable (false, true, false);
    label->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    label->setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    label->setColour (juce::Label::textColourId, kValGrey);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textWhenEditingColourId, kValGrey);

    // Runs each time an editor opens, as the label creates a new one for each edit. It holds a
    // pointer to this look-and-feel, which must therefore outlive the label.
    label->onEditorShow = [this, label]
    {
        if (auto* editor = label->getCurrentTextEditor())
        {
            editor->setJustification (juce::Justification::centredLeft);
            editor->applyFontToAllText (getLabelFont (*label));
            // With no indents or border the text stays where the label showed it.
            editor->setIndents (0, 0);
            editor->setBorder (juce::BorderSize<int> (0));
        }
    };
    return label;
}
