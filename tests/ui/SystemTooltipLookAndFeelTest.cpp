/*
 * Checks the size, placement and colours of tooltips. Most tests call the look and feel directly
 * with a pointer position and an editor area, while one goes through a real juce::TooltipWindow to
 * show that JUCE applies the same placement. The size comes from the wrapped text, the side from
 * the half of the editor the pointer is in.
 */
#include "ui/HouseStyle.h"
#include "ui/SystemTooltipLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String kShortTip = "Release - how fast a band recovers after the signal drops.";
    const juce::String kLongTip = "Mid/Side - which lane the dynamics act on. MID processes the centre and leaves the "
                                  "sides dry, STEREO (50%) processes both, SIDE the reverse.";

    const juce::Rectangle<int> kEditorArea (0, 0, 1440, 810);

    struct Placement
    {
        juce::Point<int> pointer;
        bool expectLeft;  // tip lies left of the pointer
        bool expectAbove; // tip lies above the pointer
    };
}

TEST (SystemTooltipLookAndFeel, TipSizeIsTheWrappedTextPlusPadding)
{
    SystemTooltipLookAndFeel lookAndFeel;
    const auto layout = SystemTooltipLookAndFeel::layoutTip (kLongTip, juce::Colours::black);
    const auto bounds = lookAndFeel.getTooltipBounds (kLongTip, { 100, 100 }, kEditorArea);
    // The padding is 11 pixels left and right and 8 above and below. The text size is rounded up
    // first, so that a fraction of a pixel cannot cut off the last glyph or line.
    EXPECT_EQ (bounds.getWidth(), (int) std::ceil (layout.getWidth()) + 22);
    EXPECT_EQ (bounds.getHeight(), (int) std::ceil (layout.getHeight()) + 16);
    // Lines wrap at 430 pixels or less. Requiring more than one line makes sure the long text
    // really exercises the wrapping.
    EXPECT_LE (layout.getWidth(), 430.0f);
    EXPECT_GT (layout.getNumLines(), 1);
}

TEST (SystemTooltipLookAndFeel, TipFacesTheMiddleAndStaysInside)
{
    SystemTooltipLookAndFeel lookAndFeel;
    // The last two cases sit on either side of the middle, (720, 405). The middle itself still
    // counts as the left and upper half, so the tip goes right and down to (744, 411); one pixel
    // further it flips to the left and above.
    const Placement cases[] = {
        { { 100, 100 }, false, false },
        { { 1400, 100 }, true, false },
        { { 100, 790 }, false, true },
        { { 1435, 805 }, true, true },
        { { 721, 406 }, true, true },
        { { 720, 405 }, false, false },
    };

    for (const auto& c : cases)
    {
        for (const auto& tip : { kShortTip, kLongTip })
        {
            const auto b = lookAndFeel.getTooltipBounds (tip, c.pointer, kEditorArea);
            SCOPED_TRACE (c.pointer.toString() + " -> " + b.toString());
            EXPECT_TRUE (kEditorArea.contains (b));
            if (c.expectLeft)
                EXPECT_LE (b.getRight(), c.pointer.x - 12);
            else
                EXPECT_EQ (b.getX(), c.pointer.x + 24);
            if (c.expectAbove)
                EXPECT_LE (b.getBottom(), c.pointer.y - 6);
            else
                EXPECT_EQ (b.getY(), c.pointer.y + 6);
        }
    }
}

TEST (SystemTooltipLookAndFeel, RealTooltipWindowNearTheCornerFlipsAndStaysInTheEditor)
{
    SystemTooltipLookAndFeel lookAndFeel;
    juce::Component editor;
    editor.setSize (1440, 810);
    // With a parent given, the tooltip is a child of the editor, so its bounds can be compared
    // with the editor's local area. The editor sits at the origin, so screen and editor positions
    // agree.
    juce::TooltipWindow tooltipWindow (&editor, 0);
    tooltipWindow.setLookAndFeel (&lookAndFeel);

    // Shows the tip at once, without waiting for a mouse or a timer. The pointer is in the lower
    // right, so the tip must end at x 1418 and y 794 at the latest.
    tooltipWindow.displayTip ({ 1430, 800 }, kLongTip);
    const auto b = tooltipWindow.getBounds();
    EXPECT_TRUE (tooltipWindow.isVisible());
    EXPECT_TRUE (editor.getLocalBounds().contains (b));
    EXPECT_LE (b.getRight(), 1430 - 12);
    EXPECT_LE (b.getBottom(), 800 - 6);

    tooltipWindow.hideTip();
    // Detaches the look and feel while both objects still exist.
    tooltipWindow.setLookAndFeel (nullptr);
}

TEST (SystemTooltipLookAndFeel, DrawsDarkTextOnWhiteWithAGreyOutline)
{
    SystemTooltipLookAndFeel lookAndFeel;
    const auto bounds = lookAndFeel.getTooltipBounds (kShortTip, { 0, 0 }, kEditorArea);
    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, kShortTip, bounds.getWidth(), bounds.getHeight());
    }
    // Opposite corners are sampled to show that the outline reaches the full width and height. The
    // point at x = 5 lies in the left padding, where there is background but no text.
    EXPECT_EQ (image.getPixelAt (0, 0), kTipOutline);
    EXPECT_EQ (image.getPixelAt (5, bounds.getHeight() / 2), kTipBackground);
    EXPECT_EQ (image.getPixelAt (bounds.getWidth() - 1, bounds.getHeight() - 1), kTipOutline);

    const auto text = uitest::boundsOfColour (image, kTipText, 40);
    ASSERT_FALSE (text.isEmpty());
    // The text has to keep clear of the same 11 and 8 pixel padding that went into the tip's size.
    EXPECT_GE (text.getX(), 11);
    EXPECT_GE (text.getY(), 8);
    EXPECT_LE (text.getRight(), bounds.getWidth() - 11);
}
