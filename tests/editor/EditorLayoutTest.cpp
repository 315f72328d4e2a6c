/*
 * Pins the pixel rectangles and font sizes that the editorlayout functions return for a given
 * window width. The functions are called directly with plain numbers, so no editor, window or
 * screen takes part. Literal coordinates fix the geometry at widths 1440 and 720, while the other
 * tests check relations that must hold between results, such as constant gaps or a common shift. A
 * deliberate change to the layout therefore has to be carried into the literals at both sizes.
 */
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

using namespace editorlayout;
using Rect = juce::Rectangle<int>;

namespace
{
    // Caption width first, then value width, in the order cellCaptionFraction takes them. Every
    // layoutKnobArea call here passes this same pair, so differences between results come from the
    // window width or the reveal alone.
    const CellTextWidths kAnyWidths { 90.0f, 60.0f };

    struct LayoutCase
    {
        int width;
        float reveal;
    };

    // Turns a rectangle into text that a failed expectation can print.
    std::string describe (const Rect& r)
    {
        return r.toString().toStdString();
    }
}

// The reference geometry at the default size 1440 x 810 (scale 1.5).
TEST (EditorLayout, TopBarAtDefaultSize)
{
    // The preset name touches both of its arrows: 1092 + 24 = 1116 and 1116 + 213 = 1329. The four
    // square buttons to the left stand 6 pixels apart, for example 957 + 27 + 6 = 990.
    const auto bar = layoutTopBar (1440);
    EXPECT_EQ (bar.prevPreset, Rect (1092, 6, 24, 27));
    EXPECT_EQ (bar.presetName, Rect (1116, 6, 213, 27));
    EXPECT_EQ (bar.nextPreset, Rect (1329, 6, 24, 27));
    EXPECT_EQ (bar.slotA, Rect (1365, 6, 30, 27));
    EXPECT_EQ (bar.slotB, Rect (1395, 6, 30, 27));
    EXPECT_EQ (bar.help, Rect (1056, 6, 27, 27));
    EXPECT_EQ (bar.curveToggle, Rect (1023, 6, 27, 27));
    EXPECT_EQ (bar.redo, Rect (990, 6, 27, 27));
    EXPECT_EQ (bar.undo, Rect (957, 6, 27, 27));
}

TEST (EditorLayout, EdgesAtDefaultSize)
{
    // The tab is centred: (1440 - 330) / 2 = 555. The resizer ends exactly in the window's corner:
    // 1401 + 39 = 1440 and 771 + 39 = 810.
    EXPECT_EQ (brandTabBounds (1440), Rect (555, 0, 330, 50));
    EXPECT_EQ (cornerResizerBounds (1440, 810), Rect (1401, 771, 39, 39));

    const auto strip = layoutBottomStrip (1440);
    EXPECT_EQ (strip[0], Rect (2, 767, 356, 41));
    EXPECT_EQ (strip[1], Rect (362, 767, 356, 41));
    EXPECT_EQ (strip[2], Rect (722, 767, 356, 41));
    EXPECT_EQ (strip[3], Rect (1082, 767, 356, 41));
}

TEST (EditorLayout, ControlBoxAtDefaultSizeClosedAndOpen)
{
    // Holds just the x positions, because tops, widths and heights must be the same whether the
    // panel is closed or open.
    struct Expected
    {
        float reveal;
        int knobPanelX, firstColumnX, boxToggleX, advancedToggleX, advancedPanelX, cellX;
    };
    // Each x in the open row is 153 less than in the closed row, which is 102 units at scale 1.5.
    // Closed, the knob panel alone is centred: (1440 - 672) / 2 = 384. Open, the knob and advanced
    // panels are centred together: they span 231 to 843 + 366 = 1209, whose middle is 720.
    const Expected cases[] = {
        { 0.0f, 384, 441, 426, 990, 996, 1044 },
        { 1.0f, 231, 288, 273, 837, 843, 891 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.reveal);
        const auto area = layoutKnobArea (1440, c.reveal, kAnyWidths);
        EXPECT_EQ (area.knobPanel, Rect (c.knobPanelX, 555, 672, 213));
        for (int i = 0; i < 3; ++i)
        {
            // Columns are 178 wide with a gap of 12, hence the step of 190. Each knob starts where
            // its caption ends: 599 + 24 = 623.
            const int x = c.firstColumnX + 190 * i;
            EXPECT_EQ (area.captions[(size_t) i], Rect (x, 599, 178, 24)) << i;
            EXPECT_EQ (area.knobs[(size_t) i], Rect (x, 623, 178, 101)) << i;
        }
        EXPECT_EQ (area.boxToggle, Rect (c.boxToggleX, 702, 24, 24));
        EXPECT_EQ (area.advancedToggle, Rect (c.advancedToggleX, 702, 24, 24));
        EXPECT_EQ (area.advancedPanel, Rect (c.advancedPanelX, 555, 366, 213));
        // The four cells stack without gaps, 33 pixels apart, and sit centred in the advanced
        // panel: (366 - 270) / 2 = 48, and 996 + 48 = 1044.
        EXPECT_EQ (area.outputCell, Rect (c.cellX, 595, 270, 33));
        EXPECT_EQ (area.depthCell, Rect (c.cellX, 628, 270, 33));
        EXPECT_EQ (area.linkCell, Rect (c.cellX, 661, 270, 33));
        EXPECT_EQ (area.msCell, Rect (c.cellX, 694, 270, 33));
        EXPECT_FLOAT_EQ (area.captionPx, 16.4f);
        EXPECT_FLOAT_EQ (area.cellFontPx, 15.75f);
        EXPECT_FLOAT_EQ (area.panelInset, 36.0f);
    }
}

// The minimum size 720 x 405 (scale 0.75), where half-unit products round to even.
TEST (EditorLayout, EverythingAtMinimumSize)
{
    // The preset name shows the rounding: 213 pixels at scale 1.5 are 142 units, and 142 x 0.75 =
    // 106.5 gives 106, while a button's 18 units give 13.5 and so 14.
    const auto bar = layoutTopBar (720);
    EXPECT_EQ (bar.prevPreset, Rect (546, 3, 12, 14));
    EXPECT_EQ (bar.presetName, Rect (558, 3, 106, 14));
    EXPECT_EQ (bar.nextPreset, Rect (664, 3, 12, 14));
    EXPECT_EQ (bar.slotA, Rect (682, 3, 15, 14));
    EXPECT_EQ (bar.slotB, Rect (697, 3, 15, 14));
    EXPECT_EQ (bar.help, Rect (528, 3, 14, 14));
    EXPECT_EQ (bar.curveToggle, Rect (512, 3, 14, 14));
    EXPECT_EQ (bar.redo, Rect (495, 3, 14, 14));
    EXPECT_EQ (bar.undo, Rect (478, 3, 14, 14));

    EXPECT_EQ (brandTabBounds (720), Rect (278, 0, 165, 25));
    EXPECT_EQ (cornerResizerBounds (720, 405), Rect (701, 386, 19, 19));

    const auto strip = layoutBottomStrip (720);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (strip[(size_t) i], Rect (2 + 180 * i, 384, 176, 18)) << i;

    const auto area = layoutKnobArea (720, 0.0f, kAnyWidths);
    EXPECT_EQ (area.knobPanel, Rect (192, 278, 336, 106));
    // Written out because halving the default geometry does not give these values: the columns
    // step by 94, not 95, and are 88 wide, not 89.
    const int columnX[] = { 221, 315, 409 };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (area.captions[i], Rect (columnX[i], 300, 88, 12)) << i;
        EXPECT_EQ (area.knobs[i], Rect (columnX[i], 312, 88, 50)) << i;
    }
    EXPECT_EQ (area.boxToggle, Rect (213, 351, 12, 12));
    EXPECT_EQ (area.advancedToggle, Rect (495, 351, 12, 12));
    EXPECT_EQ (area.advancedPanel, Rect (498, 278, 183, 106));
    EXPECT_EQ (area.outputCell, Rect (522, 298, 135, 16));
    EXPECT_EQ (area.depthCell, Rect (522, 314, 135, 16));
    EXPECT_EQ (area.linkCell, Rect (522, 330, 135, 16));
    EXPECT_EQ (area.msCell, Rect (522, 346, 135, 16));
    // The caption size does not follow the scale in proportion either, as half of 16.4 would be
    // 8.2.
    EXPECT_NEAR (area.captionPx, 7.2f, 1e-5f);
}

// Opening the panel slides the whole group left by 102 units.
TEST (EditorLayout, OpenGroupIsClosedGroupShiftedLeft)
{
    for (int width : { 720, 960, 1440, 1920, 2560 })
    {
        const auto s = uiScale (width);
        const auto closed = layoutKnobArea (width, 0.0f, kAnyWidths);
        const auto open = layoutKnobArea (width, 1.0f, kAnyWidths);
        const int shift = rnd (102.0f * s);
        SCOPED_TRACE (width);
        // Edges and shift are rounded separately, so they may differ by a pixel: at width 720 the
        // shift is 76.5 before rounding.
        EXPECT_NEAR (open.advancedPanel.getX(), closed.advancedPanel.getX() - shift, 1);
        EXPECT_NEAR (open.outputCell.getX(), closed.outputCell.getX() - shift, 1);
        // With x set to 0 on both sides, this compares top, width and height, which the slide must
        // not alter.
        EXPECT_EQ (open.advancedPanel.withX (0), closed.advancedPanel.withX (0));
        EXPECT_EQ (open.msCell.withX (0), closed.msCell.withX (0));
    }
}

// Half-way through the animation the group sits half-way between its end points.
TEST (EditorLayout, GroupMovesWithTheReveal)
{
    const auto closed = layoutKnobArea (1440, 0.0f, kAnyWidths);
    const auto half = layoutKnobArea (1440, 0.5f, kAnyWidths);
    const auto open = layoutKnobArea (1440, 1.0f, kAnyWidths);
    EXPECT_FLOAT_EQ (half.groupOrigin, 229.0f);
    // Strict comparisons, so a panel that jumps straight to either end point fails.
    EXPECT_GT (half.knobPanel.getX(), open.knobPanel.getX());
    EXPECT_LT (half.knobPanel.getX(), closed.knobPanel.getX());
}

TEST (EditorLayout, StripKeepsItsMarginsAtEveryWidth)
{
    // The odd step brings in widths that four boxes cannot share evenly: at 757, taking off the
    // margins and three gaps leaves 741 pixels.
    for (int width = 720; width <= 2560; width += 37)
    {
        const auto strip = layoutBottomStrip (width);
        SCOPED_TRACE (width);
        EXPECT_EQ (strip[0].getX(), 2);
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ (strip[i].getX() - strip[i - 1].getRight(), 4) << describe (strip[i]);
        // An upper bound instead of an equality, which leaves room for pixels lost to rounding on
        // the right.
        EXPECT_LE (strip[3].getRight(), width - 2);
    }
}

TEST (EditorLayout, CellCaptionFractionCentresCaptionAndValue)
{
    struct Case
    {
        int cellWidth, rowHeight;
        float captionWidth, valueWidth, expected;
    };
    // The result is kept between 0.15 and 0.85. In the first case the spare room is 270 - 90 -
    // 79.404 = 100.596, half of it goes before the caption, and the fraction is about 0.52. In the
    // second, 260 / 270 = 0.96 is held at 0.85.
    const Case cases[] = {
        // (max (0, (270 - 90 - (33 x 0.4 x 1.47 + 60)) / 2) + 90) / 270
        { 270, 33, 90.0f, 60.0f, (50.298f + 90.0f) / 270.0f },
        { 270, 33, 260.0f, 60.0f, 0.85f },  // caption wider than the cell
        { 270, 33, 0.0f, 300.0f, 0.15f },   // no room at all
        { 0, 33, 10.0f, 10.0f, 0.85f },     // an empty cell does not divide by zero
    };
    for (const auto& c : cases)
        EXPECT_NEAR (cellCaptionFraction (c.cellWidth, c.rowHeight, { c.captionWidth, c.valueWidth }), c.expected, 1e-4f);
}
