/*
 * Paints rotary knobs with their value text inside the ring, and styles the text box, its editor
 * and the pop-up menu to match. getSliderLayout comes first: it measures the slider's texts, sizes
 * the text box and stores the line count in the slider's properties. getLabelFont reads that count
 * back through the label's parent slider, and both drawLabel and the type-in editor take their
 * font from it. Layout and ring share ringRadius, so the text box and the painted face stay in
 * proportion.
 */
#include "KnobTextLookAndFeel.h"

#include "ClickEditValueLabel.h"
#include "GlowKnobSlider.h"
#include "HouseStyle.h"
#include "MenuLookAndFeel.h"

namespace
{
    // Optional font size in pixels, set on the slider; when present it replaces the sizes derived
    // from the radius or the label height.
    const juce::Identifier stripFontPxProperty ("stripFontPx");
    // Written by getSliderLayout and read by getLabelFont, which takes a missing value as one
    // line.
    const juce::Identifier valueLinesProperty ("valueLines");

    // Half the shorter side less a 4 px margin: 100 x 120 gives 46. It goes negative when that
    // side is under 8 px, so callers must cope with that.
    float ringRadius (int width, int height)
    {
        return (float) juce::jmin (width, height) * 0.5f - 4.0f;
    }

    // Angles are in radians, clockwise from 12 o'clock. The final true starts a new sub-path,
    // without which the arc would have no start point of its own.
    juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return arc;
    }

    // A GlowKnobSlider decides for itself when it is lit; other sliders light up on hover or drag.
    bool isAccentLit (juce::Slider& slider)
    {
        if (auto* glow = dynamic_cast<GlowKnobSlider*> (&slider))
            return glow->isRingLit();
        return slider.isMouseOverOrDragging();
    }
}

KnobTextLookAndFeel::KnobTextLookAndFeel()
{
    setColour (juce::CaretComponent::caretColourId, kAmber);
    setColour (juce::TextEditor::highlightColourId, kHighlight);
    setColour (juce::TextEditor::highlightedTextColourId, kHighlightText);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setHouseMenuColours (*this);
}

// Empty on purpose: the base class would draw a frame around the type-in editor.
void KnobTextLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void KnobTextLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                              const juce::PopupMenu::Options& options)
{
    houseMenuBackground (g, width, height, options);
}

juce::Font KnobTextLookAndFeel::getPopupMenuFont()                                        { return uiFont (17.0f); }
// Zero leaves out the drop shadow flag that the base class sets for menu windows.
int KnobTextLookAndFeel::getMenuWindowFlags()                                             { return 0; }
int KnobTextLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) { return houseMenuBorderPx(); }

// The first match wins: stripFontPx, then half of a two-line box, then 0.6 of the label height. A
// two-line box 31 px high gives (31 - 1) / 2 = 15, which undoes the extra pixel added in
// getSliderLayout; a one-line box 25 px high also gives 15. kSmallestTextPx is the floor in each
// case.
juce::Font KnobTextLookAndFeel::getLabelFont (juce::Label& label)
{
    if (auto* slider = label.findParentComponentOfClass<juce::Slider>())
        if (const auto* stripFontPx = slider->getProperties().getVarPointer (stripFontPxProperty))
            return uiFont (juce::jmax (kSmallestTextPx, (float) static_cast<double> (*stripFontPx)));

    // A two-line box is twice a line high.
    if (auto* slider = label.findParentComponentOfClass<juce::Slider>())
        if (static_cast<int> (slider->getProperties().getWithDefault (valueLinesProperty, 1)) == 2)
            return uiFont (juce::jmax (kSmallestTextPx, (float) (label.getHeight() - 1) / 2.0f));
    return uiFont (juce::jmax (kSmallestTextPx, 0.6f * (float) label.getHeight()));
}

void KnobTextLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The open editor shows the text itself; painting here too would show it twice.
    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont (label);
    const auto colour = label.findColour (juce::Label::textColourId);
    const auto text = label.getText();
    const int height = label.getHeight();
    g.setFont (font);

    // Splits at the last space, so a number that contains spaces stays whole. With no space (-1)
    // or just a leading one (0) there is no number part, and the text is drawn in one colour.
    const int lastSpace = text.lastIndexOfChar (' ');
    if (lastSpace <= 0)
    {
        g.setColour (colour);
        g.drawText (text, 0, 0, label.getWidth(), height, juce::Justification::centred, false);
        return;
    }

    // "-24.0 dB": the number in the label colour, the unit in caption grey, the
    // whole block centred as one line.
    const auto number = text.substring (0, lastSpace);
    const auto unit = text.substring (lastSpace + 1);
    const float wholeWidth = glyphWidth (font, text);
    const float numberWidth = glyphWidth (font, number);
    const float unitWidth = glyphWidth (font, unit);

    // Where one line would reach the ring (a small knob), the unit goes under the number.
    if (wholeWidth > (float) label.getWidth() - 2.0f && (float) height >= 2.0f * font.getHeight())
    {
        const float lineHeight = font.getHeight();
        // Centres the pair of lines: a height of 31 with 15 px lines gives a top of 0.5, and the
        // unit starts at 15.5.
        const float top = 0.5f * ((float) height - 2.0f * lineHeight);
        g.setColour (colour);
        g.drawText (number, juce::Rectangle<float> (0.0f, top, (float) label.getWidth(), lineHeight), juce::Justification::centred, false);
        g.setColour (kStripCap);
        g.drawText (unit, juce::Rectangle<float> (0.0f, top + lineHeight, (float) label.getWidth(), lineHeight), juce::Justification::centred, false);
        return;
    }

    // Left edge of the centred block. The unit is placed back from the block's right end, so the
    // space keeps its natural width: in an 80 px label with widths 60, 38 and 18, the number
    // starts at 10 and the unit at 52, leaving a gap of 4.
    const float x0 = (float) label.getWidth() * 0.5f - wholeWidth * 0.5f;

    g.setColour (colour);
    g.drawText (number, juce::Rectangle<float> (x0, 0.0f, numberWidth + 1.0f, (float) height),
                juce::Justification::centredLeft, false);
    g.setColour (kStripCap);
    g.drawText (unit, juce::Rectangle<float> (x0 + wholeWidth - unitWidth, 0.0f, unitWidth + 1.0f, (float) height),
                juce::Justification::centredLeft, false);
}

juce::Slider::SliderLayout KnobTextLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const int w = slider.getWidth();
    const int h = slider.getHeight();
    const float radius = ringRadius (w, h);

    const auto* stripFontPx = slider.getProperties().getVarPointer (stripFontPxProperty);
    // Without stripFontPx a radius of 50 gives 16.5, hence a one-line box of round (24.75) = 25 px
    // and a font of 0.6 * 25 = 15. getLabelFont works the same font out again from the label
    // height, so change both together.
    const float fontPx = stripFontPx != nullptr ? (float) static_cast<double> (*stripFontPx) : 0.33f * radius;

    // The value stays inside the knob's face: a box as wide as the face's
    // chord, and two lines high when the widest value would not fit on one.
    const float fontHeight = juce::jmax (kSmallestTextPx, stripFontPx != nullptr ? fontPx : 0.6f * (float) juce::jmax (12, juce::roundToInt (1.5f * fontPx)));
    // The face radius used in drawRotarySlider, less 1 px to keep the text off the rim.
    const float faceRadius = 0.84f * radius - 1.0f;
    // Picks by character count among the current value, minimum and maximum; on a tie the earlier
    // one stays.
    const auto widestText = [&slider] {
        juce::String widest;
        for (double v : { slider.getValue(), slider.getMinimum(), slider.getMaximum() })
            if (const auto text = slider.getTextFromValue (v); text.length() > widest.length())
                widest = text;
        return widest;
    }();
    int boxWidth = juce::roundToInt (1.7f * radius);
    // The minimum of 30 wins over the slider's width: a slider 20 px wide still gets a 30 px box.
    boxWidth = boxWidth < 30 ? 30 : juce::jmin (boxWidth, w < 31 ? 30 : w);
    // Two lines need a space to break at. The 2 px margin matches the test in drawLabel.
    const bool twoLines = widestText.containsChar (' ')
                          && glyphWidth (uiFont (fontHeight), widestText) > (float) boxWidth - 2.0f;
    int boxHeight = juce::jmax (12, juce::roundToInt (1.5f * fontPx));
    slider.getProperties().set (valueLinesProperty, twoLines ? 2 : 1);
    if (twoLines)
    {
        // The extra pixel keeps rounding from making the box lower than two lines, which drawLabel
        // requires before it stacks them.
        boxHeight = juce::roundToInt (2.0f * fontHeight) + 1;
        const float half = 0.5f * (float) boxHeight;
        // Chord of the face at the box's top and bottom edges: with face radius 41 and height 31
        // it is 2 * sqrt (1681 - 240.25), cut to 75. A box taller than the face would give a
        // negative root, so the inner limit turns that into width 0.
        boxWidth = juce::jmin (boxWidth, (int) (2.0f * std::sqrt (juce::jmax (0.0f, faceRadius * faceRadius - half * half))));
    }

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, w, h };
    layout.textBoxBounds = { w / 2 - boxWidth / 2, h / 2 - boxHeight / 2, boxWidth, boxHeight };
    return layout;
}

void KnobTextLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const float radius = ringRadius (width, height);
    // Reached when the shorter side is under 20 px; nothing is painted and ringBounds keeps its
    // previous value.
    if (radius < 6.0f)
        return;

    const juce::Point<float> centre ((float) x + (float) width * 0.5f, (float) y + (float) height * 0.5f);

    if (auto* glow = dynamic_cast<GlowKnobSlider*> (&slider))
    {
        const float side = 2.0f * 1.02f * radius;
        // Published during painting, in the slider's own coordinates, so it is as recent as the
        // last paint. A radius of 50 gives a square of side 102.
        glow->ringBounds = juce::Rectangle<float> (side, side).withCentre (centre).toNearestInt();
    }

    auto accent = slider.findColour (juce::Slider::rotarySliderFillColourId);
    if (isAccentLit (slider))
        accent = accent.brighter (0.18f);

    const float faceRadius = 0.84f * radius;
    g.setGradientFill (juce::ColourGradient (kKnobFaceTop, centre.x, centre.y - faceRadius,
                                             kKnobFaceBottom, centre.x, centre.y + faceRadius, false));
    g.fillEllipse (juce::Rectangle<float> (2.0f * faceRadius, 2.0f * faceRadius).withCentre (centre));
    g.setColour (kBoxLine);
    g.drawEllipse (juce::Rectangle<float> (2.0f * faceRadius, 2.0f * faceRadius).withCentre (centre),
                   juce::jmax (1.0f, 0.03f * radius));

    // Midway between the face edge (0.84) and the full radius (1.0).
    const float trackRadius = 0.92f * radius;
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (arcPath (centre, trackRadius, rotaryStartAngle, rotaryEndAngle),
                  juce::PathStrokeType (juce::jmax (1.5f, 0.052f * radius),
                                        juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour (accent);
    // At the minimum there is no arc worth stroking; the dot below still marks the position.
    if (sliderPos > 0.001f)
        g.strokePath (arcPath (centre, trackRadius, rotaryStartAngle, angle),
                      juce::PathStrokeType (juce::jmax (2.0f, 0.06f * radius),
                                            juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    const float dotRadius = juce::jmax (2.0f, 0.065f * radius);
    // Angles run clockwise from the top and y grows downwards, hence sine for x and minus cosine
    // for y: angle 0 is the top, a quarter turn the right.
    const juce::Point<float> tip (centre.x + trackRadius * std::sin (angle), centre.y - trackRadius * std::cos (angle));
    g.fillEllipse (juce::Rectangle<float> (2.0f * dotRadius, 2.0f * dotRadius).withCentre (tip));
}

// The slider takes ownership of the returned label.
juce::Label* KnobTextLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new ClickEditValueLabel (slider);
    label->setJustificationType (juce::Justification::centred);
    // Editing starts on a double click, and losing the focus commits the typed text instead of
    // discarding it.
    label->setEditable (false, true, false);
    label->setWantsKeyboardFocus (true);
    label->setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::Label::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textWhenEditingColourId, kValGrey);
    label->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);

    // The label owns this callback, so its own pointer stays valid, but the look-and-feel must
    // outlive the label.
    label->onEditorShow = [this, label]
    {
        if (auto* editor = label->getCurrentTextEditor())
        {
            editor->setJustification (juce::Justification::centred);
            // The editor already holds text when this runs, so the font has to be applied to the
            // existing text as well.
            editor->applyFontToAllText (getLabelFont (*label));
            editor->setIndents (0, 0);
            editor->setBorder (juce::BorderSize<int> (0));
            // A little wider than the label, so the caret never pushes the text sideways.
            editor->setSize (label->getWidth() + 2, editor->getHeight());
        }
    };
    return label;
}
