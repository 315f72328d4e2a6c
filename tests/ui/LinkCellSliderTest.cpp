/*
 * Drives a LinkCellSlider with simulated mouse input to check which parts of the cell react and
 * which let the click pass to what lies below. The look and feel splits the cell into caption,
 * value and knob areas, and the tests aim at the centres of those areas. A click counter behind
 * the cell shows whether a click fell through, while the cell's value and callbacks show what it
 * did with a click it kept.
 */
#include "KnobTestRig.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The OUTPUT cell at the default window size (270 x 33, font 15.75 px) over a
    // component standing in for the graph.
    struct LinkCellSliderTest : ::testing::Test
    {
        LinkCellSliderTest()
        {
            // Font size and caption share feed the layout, so they are set before the cell gets
            // its look and feel and its bounds.
            lookAndFeel.fontPx = 15.75f;
            lookAndFeel.captionFraction = 0.42f;
            uitest::setUpValueCell (cell, lookAndFeel, "OUTPUT");
            background.addAndMakeVisible (holder);
            holder.setBounds (40, 40, 300, 60);
            holder.setInterceptsMouseClicks (false, true); // like the editor: only the cell takes clicks
            holder.addAndMakeVisible (cell);
            cell.setBounds (10, 10, 270, 33);
            // The window comes last, when the tree of background, holder and cell is complete and
            // placed.
            window = std::make_unique<uitest::TestWindow> (background);
        }

        ~LinkCellSliderTest() override
        {
            // The window goes first, so that the component tree is no longer on show when the cell
            // drops its look and feel and the members are destroyed.
            window.reset();
            cell.setLookAndFeel (nullptr);
        }

        // The points are in the cell's own coordinates and are read from the areas at each call,
        // so they follow the current layout.
        juce::Point<float> captionPoint() const { return cell.captionArea.getCentre().toFloat(); }
        juce::Point<float> valuePoint() const   { return cell.valueArea.getCentre().toFloat(); }
        juce::Point<float> knobPoint() const    { return cell.knobArea.getCentre().toFloat(); }

        ValueCellLookAndFeel lookAndFeel;
        uitest::ClickCounter background;
        juce::Component holder;
        LinkCellSlider cell;
        std::unique_ptr<uitest::TestWindow> window;
    };
}

TEST_F (LinkCellSliderTest, LayoutSplitsTheCellIntoCaptionValueAndKnob)
{
    // split = rnd (270 x 0.42) = 113; the value box runs from the split to the knob.
    EXPECT_EQ (cell.captionArea, juce::Rectangle<int> (0, 0, 113, 33));
    EXPECT_EQ (cell.valueArea.getX(), 113);
    EXPECT_EQ (cell.valueArea.getHeight(), 33);
    EXPECT_EQ (uitest::valueLabelOf (cell)->getBounds(), cell.valueArea);

    // Mini knob: diameter rnd (0.92 x 15.75) = 14, padding rnd (0.22 x 15.75) = 3.
    EXPECT_EQ (cell.knobArea.getX(), cell.valueArea.getRight() - 3);
    EXPECT_EQ (cell.knobArea.getWidth(), 20);
    EXPECT_EQ (cell.knobArea.getY(), 33 / 2 - 7 - 3);
}

TEST_F (LinkCellSliderTest, CaptionClickFallsThroughToTheComponentBelow)
{
    // With no caption handler installed the cell refuses hits on its caption, so the press lands
    // on the background. The holder between them takes no clicks itself.
    window->click (cell, captionPoint());
    EXPECT_EQ (background.presses, 1);
    EXPECT_DOUBLE_EQ (cell.getValue(), 0.0);
}

TEST_F (LinkCellSliderTest, CaptionClickReachesAnInstalledCaptionHandler)
{
    int captionClicks = 0;
    // Installing the handler is what makes the caption part of the hit area. The same click that
    // fell through before now stays in the cell.
    cell.onCaptionClick = [&] (const juce::MouseEvent&) { ++captionClicks; };
    window->move (cell, captionPoint());
    EXPECT_EQ (cell.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    window->click (cell, captionPoint());
    EXPECT_EQ (captionClicks, 1);
    EXPECT_EQ (background.presses, 0);
}

TEST_F (LinkCellSliderTest, ValueAndKnobAreasAreHit)
{
    for (auto point : { valuePoint(), knobPoint() })
    {
        window->click (cell, point);
        EXPECT_EQ (background.presses, 0);
        // Asks for the component at the same spot after converting it to the window content's
        // coordinates, which checks the hit test itself besides the delivered click.
        EXPECT_EQ (window->content.getComponentAt (window->content.getLocalPoint (&cell, point).roundToInt()) == &background,
                   false);
        // A click on the value opens its (modal) text editor; close it so the
        // next point is reached by the pointer and not swallowed by the editor.
        uitest::valueLabelOf (cell)->hideEditor (true);
    }
}

TEST_F (LinkCellSliderTest, DisabledCellIsNotHitAnywhere)
{
    cell.setEnabled (false);
    for (auto point : { captionPoint(), valuePoint(), knobPoint() })
        window->click (cell, point);
    // JUCE's default hit test ignores the enabled state, so a disabled component would still
    // swallow clicks. The cell has to refuse them itself, and each of the three points must reach
    // the background.
    EXPECT_EQ (background.presses, 3);
}

TEST_F (LinkCellSliderTest, CellInADisabledParentIsNotHit)
{
    // The cell's own flag stays on here. JUCE counts a component as enabled only if its parents
    // are too, and the hit test must follow that combined state.
    holder.setEnabled (false);
    window->click (cell, valuePoint());
    EXPECT_EQ (background.presses, 1);
}

TEST_F (LinkCellSliderTest, DraggingTheKnobChangesTheValue)
{
    const auto start = knobPoint();
    window->move (cell, start);
    window->press (cell, start);
    // The pointer travels 30 pixels upwards in steps of 5, which raises the value. The check asks
    // for more than 1 dB, ten of the 0.1 steps, and leaves the exact drag sensitivity open.
    for (int step = 1; step <= 6; ++step)
        window->drag (cell, start.translated (0.0f, -5.0f * (float) step));
    window->release (cell, start.translated (0.0f, -30.0f));
    EXPECT_GT (cell.getValue(), 1.0);
}

TEST_F (LinkCellSliderTest, RightClickOnTheKnobReportsTopLevelPositionAndKeepsTheValue)
{
    juce::Point<int> reported { -1, -1 };
    int reports = 0;
    cell.onRightClick = [&] (juce::Point<int> p) { reported = p; ++reports; };

    window->click (cell, knobPoint(), uitest::TestWindow::right());

    EXPECT_EQ (reports, 1);
    // The holder is at (40, 40) and the cell at (10, 10) within it, so the reported point is the
    // knob point moved by (50, 50).
    EXPECT_EQ (reported, background.getLocalPoint (&cell, knobPoint().roundToInt()));
    EXPECT_DOUBLE_EQ (cell.getValue(), 0.0);
    EXPECT_EQ (background.presses, 0);
}

// A left drag leaves its start point and value behind in the slider. Doing one first proves that a
// following right drag does not pick up that old state and move the value.
TEST_F (LinkCellSliderTest, RightDragAfterALeftDragKeepsTheValue)
{
    const auto start = knobPoint();
    window->move (cell, start);
    window->press (cell, start);
    window->drag (cell, start.translated (0.0f, -20.0f));
    window->release (cell, start.translated (0.0f, -20.0f));
    const double afterLeftDrag = cell.getValue();

    window->move (cell, start);
    window->press (cell, start, uitest::TestWindow::right());
    for (int step = 1; step <= 6; ++step)
        window->drag (cell, start.translated (0.0f, -5.0f * (float) step), uitest::TestWindow::right());
    window->release (cell, start.translated (0.0f, -30.0f));
    EXPECT_DOUBLE_EQ (cell.getValue(), afterLeftDrag);
}

TEST_F (LinkCellSliderTest, RightClickOnTheValueTextOpensTheEditorAndKeepsTheValue)
{
    // The value text belongs to its label, so a right click there opens the editor just as a left
    // click does.
    window->click (cell, valuePoint(), uitest::TestWindow::right());
    auto* label = uitest::valueLabelOf (cell);
    EXPECT_TRUE (label->isBeingEdited());
    EXPECT_DOUBLE_EQ (cell.getValue(), 0.0);
}

TEST (LinkCellSliderHitTest, CellWithoutLayoutIsHitEverywhere)
{
    // No look and feel has filled in the three areas yet. The cell must then accept hits over its
    // full size, here from near the first pixel to the last one at (99, 19).
    LinkCellSlider cell;
    cell.setSize (100, 20);
    EXPECT_TRUE (cell.hitTest (1, 1));
    EXPECT_TRUE (cell.hitTest (99, 19));
}
