#include "KnobTestRig.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct ValueCellLookAndFeelTest : ::testing::Test
    {
        ValueCellLookAndFeelTest()
        {
            lookAndFeel.fontPx = 15.75f;
            uitest::setUpValueCell (cell, lookAndFeel, "OUTPUT");
            cell.setSize (270, 33);
        }
        ~ValueCellLookAndFeelTest() override { cell.setLookAndFeel (nullptr); }

        // The cell's own painting (caption and mini knob), without its value text.
        juce::Image paintCellOnly()
        {
            juce::Image image (juce::Image::ARGB, cell.getWidth(), cell.getHeight(), true);
            juce::Graphics g (image);
            cell.paint (g);
            return image;
        }

        ValueCellLookAndFeel lookAndFeel;
        LinkCellSlider cell;
    };
}

TEST_F (ValueCellLookAndFeelTest, CaptionFractionZeroSplitsAtTheMiddle)
{
    for (int width : { 270, 271, 180 })
    {
        cell.setSize (width, 33);
        EXPECT_EQ (lookAndFeel.getSliderLayout (cell).textBoxBounds.getX(), width / 2);
        EXPECT_EQ (cell.captionArea, juce::Rectangle<int> (0, 0, width / 2, 33));
    }
}

TEST_F (ValueCellLookAndFeelTest, ValueRunsFromTheSplitToTheMiniKnob)
{
    lookAndFeel.captionFraction = 0.42f;
    lookAndFeel.valueWidthPx = 60.0f;
    cell.setSize (270, 33);
    // split rnd (113.4) = 113; end = 113 + rnd (60 + 0.55 x 15.75) = 182.
    EXPECT_EQ (lookAndFeel.getSliderLayout (cell).textBoxBounds, juce::Rectangle<int> (113, 0, 69, 33));

    // A right inset pins the mini knob to the cell's right edge instead.
    lookAndFeel.valueRightInsetPx = 4.0f;
    EXPECT_EQ (lookAndFeel.getSliderLayout (cell).textBoxBounds, juce::Rectangle<int> (113, 0, 270 - 4 - 14 - 113, 33));
}

TEST_F (ValueCellLookAndFeelTest, MeasuredValueWidthCoversTheWidestValueText)
{
    lookAndFeel.captionFraction = 0.5f;
    const auto font = uiFont (15.75f);
    const float widest = juce::jmax (glyphWidth (font, cell.getTextFromValue (-24.0)),
                                     glyphWidth (font, cell.getTextFromValue (24.0)),
                                     glyphWidth (font, cell.getTextFromValue (0.0)));
    EXPECT_EQ (lookAndFeel.getSliderLayout (cell).textBoxBounds.getWidth(),
               juce::roundToInt (widest + 0.55f * font.getHeight()));
}

TEST_F (ValueCellLookAndFeelTest, HintShortensTheValueToTheUpperPart)
{
    cell.hint = "unlink stereo to isolate";
    EXPECT_EQ (lookAndFeel.getSliderLayout (cell).textBoxBounds.getHeight(), juce::roundToInt (0.62f * 33.0f));
    EXPECT_EQ (cell.valueArea.getHeight(), 20);

    // The hint text sits in the lower part of the cell, in the hint grey
    // (without the caption, whose grey is close to the hint's).
    cell.setName ({});
    const auto hintInk = uitest::boundsOfColour (paintCellOnly(), kCapGrey, 30);
    ASSERT_FALSE (hintInk.isEmpty());
    EXPECT_GE (hintInk.getY(), 17);
}

TEST_F (ValueCellLookAndFeelTest, DisabledCellDrawsAtThirtyEightPercent)
{
    cell.setValue (12.0, juce::dontSendNotification);
    const double enabled = uitest::sumAlpha (paintCellOnly());
    cell.setEnabled (false);
    const double disabled = uitest::sumAlpha (paintCellOnly());
    ASSERT_GT (enabled, 0.0);
    EXPECT_NEAR (disabled / enabled, 0.38, 0.01);
}

TEST_F (ValueCellLookAndFeelTest, BipolarCellAtItsCentreShowsOnlyThePointer)
{
    cell.getProperties().set ("bipolarKnob", true);

    // Pixel area covered by the amber accent (the track and captions are grey).
    const auto amberArea = [this] (double value)
    {
        cell.setValue (value, juce::dontSendNotification);
        const auto image = paintCellOnly();
        double area = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto px = image.getPixelAt (x, y);
                if ((int) px.getRed() - (int) px.getBlue() > 60)
                    area += px.getFloatAlpha();
            }
        return area;
    };

    // Mini knob r = 0.5 x 20 - 0.2 x 20 = 6, stroke 1.44, dot radius 1.3.
    const double dotArea = juce::MathConstants<double>::pi * 1.3 * 1.3;
    const double atCentre = amberArea (0.0);
    EXPECT_NEAR (atCentre, dotArea, 1.5);

    // A quarter of the way to the end the arc covers 6 x 0.2 x 1.6 pi x 1.44 pixels more.
    const double arcArea = 6.0 * 0.2 * 1.6 * juce::MathConstants<double>::pi * 1.44;
    EXPECT_NEAR (amberArea (9.6), dotArea + arcArea, 2.5);
    EXPECT_NEAR (amberArea (-9.6), dotArea + arcArea, 2.5);

    // A unipolar cell at the same value draws the arc from the start: half the sweep.
    cell.getProperties().set ("bipolarKnob", false);
    EXPECT_GT (amberArea (0.0), dotArea + 2.0 * arcArea);
}

TEST_F (ValueCellLookAndFeelTest, CaptionIsTheCellNameInCaptionGrey)
{
    lookAndFeel.captionFraction = 0.42f;
    const auto caption = uitest::boundsOfColour (paintCellOnly(), kStripCap, 12);
    ASSERT_FALSE (caption.isEmpty());
    EXPECT_LE (caption.getRight(), 113);
}
