/*
 * Paints small icon buttons into transparent images and judges them by pixel colour and alpha, so
 * no window or mouse is needed. A helper calls the button's own paint method with the hover and
 * press flags given by hand and hands back the image, which the tests then compare, measure or
 * search for a palette colour. State such as enabled, toggled or active is set on the button
 * before painting, because each image shows just the state at that moment.
 */
#include "ui/CurveToggleButton.h"
#include "ui/HistoryButton.h"
#include "ui/HouseIcons.h"
#include "ui/HouseStyle.h"
#include "ui/PanelToggleButton.h"
#include "ui/StripButtonLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The casts are needed because juce::Button keeps paintButton protected, so the call must go
    // through the concrete class. A button of another type matches no branch and gives back a
    // fully transparent image. A new icon button class therefore needs its own branch here, or its
    // tests will find no ink.
    juce::Image paintButton (juce::Button& button, bool over = false, bool down = false)
    {
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        if (auto* history = dynamic_cast<HistoryButton*> (&button))
            history->paintButton (g, over, down);
        else if (auto* curve = dynamic_cast<CurveToggleButton*> (&button))
            curve->paintButton (g, over, down);
        else if (auto* panel = dynamic_cast<PanelToggleButton*> (&button))
            panel->paintButton (g, over, down);
        return image;
    }

    // Returns the strongest alpha in the image, from 0 for a blank one to 255. This reads the
    // opacity of an icon without knowing which pixels it covers.
    int maxAlpha (const juce::Image& image)
    {
        int m = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                m = juce::jmax (m, (int) image.getPixelAt (x, y).getAlpha());
        return m;
    }
}

TEST (HistoryButton, UndoIsTheMirrorImageOfRedo)
{
    HistoryButton undo ("undo", false), redo ("redo", true);
    undo.setSize (27, 27);
    redo.setSize (27, 27);
    const auto undoImage = paintButton (undo);
    const auto redoImage = paintButton (redo);

    // Column x of undo is compared with column 26 - x of redo, so column 0 meets column 26 and
    // column 13 meets itself. Dividing by the total ink turns the sum into a share of the icon,
    // and 3 percent leaves room for anti-aliasing.
    double difference = 0.0, ink = 0.0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x)
        {
            difference += std::abs ((int) undoImage.getPixelAt (x, y).getAlpha()
                                    - (int) redoImage.getPixelAt (26 - x, y).getAlpha());
            ink += undoImage.getPixelAt (x, y).getAlpha();
        }
    // Two blank images would also be perfect mirrors, and the ratio below would divide by zero, so
    // ink is required first.
    ASSERT_GT (ink, 0.0);
    EXPECT_LT (difference / ink, 0.03);

    // Not symmetric itself: the arrow head sits on one side.
    double selfDifference = 0.0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x)
            selfDifference += std::abs ((int) redoImage.getPixelAt (x, y).getAlpha()
                                        - (int) redoImage.getPixelAt (26 - x, y).getAlpha());
    // Without this, an icon that is its own mirror image would pass the check above even if both
    // buttons drew the same shape. Undo's ink serves as the divisor here too, since the mirrored
    // icons carry nearly the same amount.
    EXPECT_GT (selfDifference / ink, 0.2);
}

TEST (HistoryButton, DisabledIconIsFaded)
{
    HistoryButton redo ("redo", true);
    redo.setSize (27, 27);
    EXPECT_EQ (maxAlpha (paintButton (redo)), 0xff);
    redo.setEnabled (false);
    // 0x4c is 76, about 0.3 of 255. Hover is passed as true on purpose: a disabled button must
    // show no wash, and one of alpha 13 behind the icon would lift the peak to about 85, outside
    // the tolerance of 1.
    EXPECT_NEAR (maxAlpha (paintButton (redo, true, false)), 0x4c, 1);
}

TEST (HistoryButton, HoverLightsTheIconAndWashesTheButton)
{
    HistoryButton redo ("redo", true);
    redo.setSize (27, 27);
    EXPECT_GT (uitest::countColour (paintButton (redo), kStripCap, 8), 0);
    const auto hovered = paintButton (redo, true, false);
    EXPECT_GT (uitest::countColour (hovered, kValGrey, 8), 0);
    // Pixel (13, 1) is at the top middle, clear of the icon, so its alpha is that of the wash
    // alone: 13 of 255 (5 percent) on hover and 51 (20 percent) when pressed.
    EXPECT_EQ (hovered.getPixelAt (13, 1).getAlpha(), 0x0d);
    EXPECT_EQ (paintButton (redo, true, true).getPixelAt (13, 1).getAlpha(), 0x33);
}

// The question mark is drawn through the look and feel's text method alone, so no button
// background gets into its ink bounds. The two icons are compared by top and bottom edge, and the
// curve must also be centred on column 13 of 27.
TEST (CurveToggleButton, IconHasTheHeightOfTheQuestionMark)
{
    CurveToggleButton curve ("curveToggle");
    curve.setSize (27, 27);
    const auto icon = uitest::inkBounds (paintButton (curve));

    juce::TextButton help ("?");
    StripButtonLookAndFeel strip;
    help.setLookAndFeel (&strip);
    help.setSize (27, 27);
    juce::Image helpImage (juce::Image::ARGB, 27, 27, true);
    {
        // The inner scope ends the Graphics object before the image is measured, so all drawing
        // has reached the pixels.
        juce::Graphics g (helpImage);
        strip.drawButtonText (g, help, false, false);
    }
    // The strip object is declared after the button and so destroyed before it. The button must
    // let go of it first.
    help.setLookAndFeel (nullptr);
    const auto glyph = uitest::inkBounds (helpImage);

    EXPECT_NEAR (icon.getY(), glyph.getY(), 1);
    EXPECT_NEAR (icon.getBottom(), glyph.getBottom(), 1);
    EXPECT_NEAR (icon.getCentreX(), 13, 1);
}

TEST (CurveToggleButton, LitInBlueWhileTheCurvesAreShown)
{
    CurveToggleButton curve ("curveToggle");
    curve.setSize (27, 27);
    EXPECT_GT (uitest::countColour (paintButton (curve), kStripCap, 8), 0);
    EXPECT_GT (uitest::countColour (paintButton (curve, true, false), kValGrey, 8), 0);
    // The toggle state selects the colour pair: grey tones while off, blue tones while on, each
    // with a brighter one for hover. No notification is needed, as the next paint reads the state
    // directly.
    curve.setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (uitest::countColour (paintButton (curve), kBlue, 8), 0);
    EXPECT_GT (uitest::countColour (paintButton (curve, true, false), kBlueHi, 8), 0);
}

TEST (PanelToggleButton, ChevronPointsTheWayThePanelMoves)
{
    struct Case { bool horizontal, active; juce::Point<float> tipDirection; };
    const Case cases[] = {
        { true, false, { 1.0f, 0.0f } },  // Advanced closed: points right
        { true, true, { -1.0f, 0.0f } },  // Advanced open: points left
        { false, false, { 0.0f, 1.0f } }, // box shown: points down
        { false, true, { 0.0f, -1.0f } }, // box hidden: points up
    };

    for (const auto& c : cases)
    {
        PanelToggleButton toggle ("panelToggle");
        toggle.setSize (24, 24);
        toggle.horizontal = c.horizontal;
        toggle.active = c.active;
        const auto image = paintButton (toggle);

        // e = 1.5 x 8 / sqrt 2 = 8.49, o = 4.24: the tip is o from the centre.
        const juce::Point<float> centre (12.0f, 12.0f);
        // For a chevron pointing right the tip is at x 16.24, pixel 16, and the tail at 7.76,
        // pixel 7, both on row 12. The tail point lies in the open side of the chevron, so it must
        // be fully transparent. A chevron facing the wrong way fails both checks.
        const auto tip = centre + c.tipDirection * 4.24f;
        const auto tail = centre - c.tipDirection * 4.24f;
        // Names the failing case by its two flags, for example "10" for horizontal and not active.
        SCOPED_TRACE (juce::String ((int) c.horizontal) + juce::String ((int) c.active));
        EXPECT_GT (image.getPixelAt ((int) tip.x, (int) tip.y).getAlpha(), 100);
        EXPECT_EQ (image.getPixelAt ((int) tail.x, (int) tail.y).getAlpha(), 0);
    }
}

TEST (PanelToggleButton, HoverLightsTheChevron)
{
    PanelToggleButton toggle ("panelToggle");
    toggle.setSize (24, 24);
    EXPECT_GT (uitest::countColour (paintButton (toggle), kStripCap, 10), 0);
    EXPECT_GT (uitest::countColour (paintButton (toggle, true, false), kValGrey, 10), 0);
}
