/*
 * Checks how KnobTextLookAndFeel draws and lays out a rotary knob with its value text inside the
 * ring. The tests call its drawing, font and layout methods directly and compare the results with
 * worked numbers. Two helpers render a label or a knob into a transparent image, so that the ink
 * found there comes from the method under test. The knob's stripFontPx property is the input that
 * ties font size and text box height together.
 */
#include "KnobTestRig.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The label is 160 pixels wide, which is why the tests expect centred text at x = 80. Its text
    // colour is set to kValGrey so that the number can be told apart from a unit drawn in
    // kStripCap.
    juce::Image paintLabel (KnobTextLookAndFeel& lookAndFeel, const juce::String& text)
    {
        juce::Label label;
        label.setLookAndFeel (&lookAndFeel);
        label.setColour (juce::Label::textColourId, kValGrey);
        label.setSize (160, 30);
        label.setText (text, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 160, 30, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawLabel (g, label);
        }
        label.setLookAndFeel (nullptr);
        return image;
    }

    // The position is passed in by hand as a share of the sweep and need not match the knob's
    // value, which sits at 0.6 of its range. The angles span 1.6 pi, or 288 degrees, from lower
    // left to lower right, with 0.5 pointing straight up.
    juce::Image paintKnob (KnobTextLookAndFeel& lookAndFeel, int w, int h, float pos)
    {
        juce::Slider knob;
        uitest::setUpBigKnob (knob, lookAndFeel);
        knob.setSize (w, h);
        // Keeps the image at least one pixel wide and high even if a case gives a size of zero.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawRotarySlider (g, 0, 0, w, h, pos, juce::MathConstants<float>::pi * 1.2f,
                                          juce::MathConstants<float>::pi * 2.8f, knob);
        }
        knob.setLookAndFeel (nullptr);
        return image;
    }
}

TEST (KnobTextLookAndFeel, UnitAfterTheLastSpaceIsGreyAndFollowsTheNumber)
{
    KnobTextLookAndFeel lookAndFeel;
    const auto image = paintLabel (lookAndFeel, "-24.0 dB");
    const auto number = uitest::boundsOfColour (image, kValGrey, 12);
    const auto unit = uitest::boundsOfColour (image, kStripCap, 12);
    ASSERT_FALSE (number.isEmpty());
    ASSERT_FALSE (unit.isEmpty());
    EXPECT_LT (number.getRight(), unit.getX());

    // Number and unit together are centred as one line of text.
    const auto ink = uitest::inkBounds (image);
    EXPECT_NEAR (ink.getCentreX(), 80, 1.5);
}

TEST (KnobTextLookAndFeel, TextWithoutSpaceIsCentredInOneColour)
{
    KnobTextLookAndFeel lookAndFeel;
    // The second text does contain a space, but with nothing before it. There is then no number to
    // split off, so the text keeps one colour.
    for (const auto* text : { "STEREO", " 12ms" })
    {
        const auto image = paintLabel (lookAndFeel, text);
        SCOPED_TRACE (text);
        EXPECT_GT (uitest::countColour (image, kValGrey, 12), 0);
        EXPECT_EQ (uitest::countColour (image, kStripCap, 12), 0);
        EXPECT_NEAR (uitest::inkBounds (image).getCentreX(), 80, 1.5);
    }
}

TEST (KnobTextLookAndFeel, LabelFontComesFromTheKnobsStripFontProperty)
{
    KnobTextLookAndFeel lookAndFeel;
    GlowKnobSlider knob;
    uitest::setUpBigKnob (knob, lookAndFeel);
    knob.setSize (178, 101);
    auto* label = uitest::valueLabelOf (knob);
    ASSERT_NE (label, nullptr);

    // The label has no font setting of its own here; the size is looked up on the knob that holds
    // it. A change of the property takes effect at the next call, without a new layout.
    knob.getProperties().set ("stripFontPx", 16.4);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (*label).getHeight(), 16.4f);
    // Never under the smallest text size.
    knob.getProperties().set ("stripFontPx", 5.0);
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (*label).getHeight(), kSmallestTextPx);
    knob.getProperties().remove ("stripFontPx");
    // Without the property the font is 0.6 of the label's height, for example 13.8 for a label 23
    // pixels high, again with the smallest text size as the lower limit.
    EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (*label).getHeight(), juce::jmax (kSmallestTextPx, 0.6f * (float) label->getHeight()));
    knob.setLookAndFeel (nullptr);
}

TEST (KnobTextLookAndFeel, TextBoxIsCentredInsideTheRing)
{
    struct Case { int w, h; double stripFontPx; juce::Rectangle<int> box; };
    // The height is 1.5 times the font size: 1.5 x 16.4 = 24.6 gives 25. The position comes from
    // whole-number halves: for 178 x 101 with a box of 79 x 23, x is 89 - 39 = 50 and y is 50 - 11
    // = 39. In the 20 pixel wide case the box keeps its 30 pixels and so starts at 10 - 15 = -5,
    // outside the knob.
    const Case cases[] = {
        { 178, 101, 0.0, { 50, 39, 79, 23 } },   // R 46.5: width rnd (79.05), font 15.3 -> height 23
        { 178, 101, 16.4, { 50, 38, 79, 25 } },  // the editor's caption size at scale 1.5
        { 119, 67, 10.9, { 59 - 25, 33 - 8, 50, 16 } },  // R 29.5: width 50, height rnd (16.35)
        { 30, 20, 0.0, { 0, 4, 30, 12 } },      // below 30 pixels the box stays 30 wide
        { 20, 100, 0.0, { -5, 44, 30, 12 } },
    };

    KnobTextLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        juce::Slider knob;
        knob.setSize (c.w, c.h);
        if (c.stripFontPx > 0.0)
            knob.getProperties().set ("stripFontPx", c.stripFontPx);
        const auto layout = lookAndFeel.getSliderLayout (knob);
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        // The ring gets the whole component, since the text box lies over it and takes no space
        // away.
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, c.w, c.h));
        EXPECT_EQ (layout.textBoxBounds, c.box);
    }
}

TEST (KnobTextLookAndFeel, KnobBelowTwentyPixelsDrawsNoRing)
{
    struct Case { int w, h; bool drawn; };
    // The smaller side decides: 19 x 60 and 60 x 19 stay blank although one side is long enough,
    // while 20 x 20 is already drawn.
    const Case cases[] = { { 19, 19, false }, { 19, 60, false }, { 60, 19, false }, { 20, 20, true }, { 178, 101, true } };

    KnobTextLookAndFeel lookAndFeel;
    for (const auto& c : cases)
    {
        const auto image = paintKnob (lookAndFeel, c.w, c.h, 0.5f);
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        EXPECT_EQ (uitest::sumAlpha (image) > 0.0, c.drawn);
    }
}

TEST (KnobTextLookAndFeel, PointerDotIsDrawnAtTheMinimumWithoutAValueArc)
{
    KnobTextLookAndFeel lookAndFeel;
    const auto atMinimum = paintKnob (lookAndFeel, 178, 101, 0.0f);
    const auto atMiddle = paintKnob (lookAndFeel, 178, 101, 0.5f);

    // R 46.5: the dot (radius 3.0) sits on the track at the start angle, lower left.
    const auto dot = uitest::boundsOfColour (atMinimum, kAmber, 30);
    ASSERT_FALSE (dot.isEmpty());
    // A radius of 3.0 makes the dot 6 pixels wide, and the rest allows for anti-aliased edges. A
    // value arc at the minimum would stretch the amber bounds past this limit.
    EXPECT_LE (dot.getWidth(), 8);
    const float angle = juce::MathConstants<float>::pi * 1.2f;
    // JUCE measures rotary angles clockwise from twelve o'clock, hence sine for x and minus cosine
    // for y. With the track at 0.92 x 46.5 = 42.78 from the centre, the dot is expected near
    // (63.9, 85.1).
    EXPECT_NEAR (dot.getCentreX(), 89.0f + 0.92f * 46.5f * std::sin (angle), 2.0f);
    EXPECT_NEAR (dot.getCentreY(), 50.5f - 0.92f * 46.5f * std::cos (angle), 2.0f);

    EXPECT_GT (uitest::countColour (atMiddle, kAmber, 30), 10 * uitest::countColour (atMinimum, kAmber, 30));
}

TEST (KnobTextLookAndFeel, FaceIsShadedFromTopToBottom)
{
    KnobTextLookAndFeel lookAndFeel;
    const auto image = paintKnob (lookAndFeel, 178, 101, 0.5f);
    // Both samples lie 30 pixels from the centre, inside the track. The pointer is near y = 8 at
    // this position, and the value text is not drawn by this method, so neither covers the face
    // here.
    const auto top = image.getPixelAt (89, 50 - 30);
    const auto bottom = image.getPixelAt (89, 50 + 30);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    EXPECT_LE (uitest::colourDistance (image.getPixelAt (89, 50), kKnobFaceTop.interpolatedWith (kKnobFaceBottom, 0.5f)), 4);
}
