/*
 * Checks that RightClickButton keeps left and right clicks apart and that BrandTab lets clicks
 * pass and scales its wordmark. Simulated clicks go through a real component tree, so hit testing
 * and coordinate conversion take part. The button tests count presses and collect the reported
 * right-click positions; the tab tests use a click counter behind the tab and a snapshot of its
 * pixels.
 */
#include "ui/BrandTab.h"
#include "ui/HouseStyle.h"
#include "ui/RightClickButton.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Each reported position is kept in a list, so a test can check both how often the callback
    // ran and where. The button's place at (100, 300) differs in x and y, which would expose
    // swapped or missing offsets.
    struct ButtonWindowTest : ::testing::Test
    {
        ButtonWindowTest()
        {
            button.setBounds (100, 300, 200, 40);
            background.addAndMakeVisible (button);
            window = std::make_unique<uitest::TestWindow> (background);
            button.onClick = [this] { ++clicks; };
            button.onRightClick = [this] (juce::Point<int> p) { rightClicks.push_back (p); };
        }
        ~ButtonWindowTest() override { window.reset(); }

        uitest::ClickCounter background;
        RightClickButton button { "" };
        std::unique_ptr<uitest::TestWindow> window;
        int clicks = 0;
        std::vector<juce::Point<int>> rightClicks;
    };
}

TEST_F (ButtonWindowTest, LeftClickPressesTheButton)
{
    window->click (button, { 20.0f, 20.0f });
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (rightClicks.empty());
}

TEST_F (ButtonWindowTest, RightClickIsReportedInTopLevelCoordinatesAndNeverPresses)
{
    window->click (button, { 20.0f, 10.0f }, uitest::TestWindow::right());
    EXPECT_EQ (clicks, 0);
    ASSERT_EQ (rightClicks.size(), 1u);
    // The button's position is added to the point inside it: 100 + 20 and 300 + 10.
    EXPECT_EQ (rightClicks[0], juce::Point<int> (120, 310));
}

TEST_F (ButtonWindowTest, RightDragAcrossTheButtonNeverPresses)
{
    window->move (button, { 20.0f, 10.0f });
    window->press (button, { 20.0f, 10.0f }, uitest::TestWindow::right());
    window->drag (button, { 30.0f, 12.0f }, uitest::TestWindow::right());
    // The release carries no right-button modifier, so the button must remember how the press
    // began. The whole gesture counts as one right click, not one per event.
    window->release (button, { 30.0f, 12.0f });
    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (rightClicks.size(), 1u);
}

TEST_F (ButtonWindowTest, ControlClickFollowsThePlatformsPopUpRule)
{
    // Control-click is a pop-up click where the platform says so (macOS).
    const juce::ModifierKeys controlClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    window->click (button, { 20.0f, 10.0f }, controlClick);
    // The expected result is asked from JUCE, so the test holds on each platform. Either way
    // exactly one of the two callbacks runs, once.
    const bool popup = controlClick.isPopupMenu();
    EXPECT_EQ (clicks, popup ? 0 : 1);
    EXPECT_EQ (rightClicks.size(), popup ? 1u : 0u);
}

TEST_F (ButtonWindowTest, RightClickThroughATransformedParentUsesTheTransform)
{
    juce::Component holder;
    holder.setBounds (0, 0, 400, 400);
    background.addAndMakeVisible (holder);
    // Adding the button to the holder takes it out of the background, since a JUCE component has
    // one parent at a time.
    holder.addAndMakeVisible (button);
    button.setBounds (10, 10, 100, 30);
    holder.setTransform (juce::AffineTransform::translation (50.0f, 20.0f));
    window->click (button, { 5.0f, 5.0f }, uitest::TestWindow::right());
    ASSERT_EQ (rightClicks.size(), 1u);
    // x is 5 + 10 + 50 = 65 and y is 5 + 10 + 20 = 35. Adding up the component positions without
    // the transform would give (15, 15).
    EXPECT_EQ (rightClicks[0], juce::Point<int> (65, 35));
}

TEST (BrandTab, ClicksGoThroughToTheGraph)
{
    uitest::ClickCounter background;
    BrandTab tab;
    tab.setBounds (185, 0, 220, 33);
    background.addAndMakeVisible (tab);
    // Declared last and so destroyed first, before the components it shows.
    uitest::TestWindow window (background);
    window.click (tab, { 110.0f, 16.0f });
    EXPECT_EQ (background.presses, 1);
}

TEST (BrandTab, WordmarkUsesTheHouseColoursAndScalesWithWidth)
{
    BrandTab tab;
    for (int width : { 220, 330 })
    {
        // Keeps the 220 : 33 shape: a width of 330 gives 49.5, rounded to 50. The ink must then be
        // wider than 198 and 297 pixels, so a wordmark of fixed size would fail at the larger
        // width.
        tab.setSize (width, juce::roundToInt ((float) width * 33.0f / 220.0f));
        const auto image = uitest::snapshot (tab);
        EXPECT_GT (uitest::countColour (image, kAmberSoft, 30), 0);
        const auto ink = uitest::inkBounds (image);
        EXPECT_GT (ink.getWidth(), width * 9 / 10);
        EXPECT_LE (ink.getBottom(), image.getHeight());
    }
}
