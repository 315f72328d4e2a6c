/*
 * Checks the shared look of the plug-in's controls and menus by drawing into in-memory images and
 * reading pixels back. The style tests cover fonts, menu metrics, the card and the two-part strip
 * cell. The menu tests put a window for the plug-in and a real or fake menu window on the screen,
 * paint the menu background, and compare opacity inside and outside the plug-in's bounds. The
 * corner radius is process-wide state, so tests that need a given value set it through a scope
 * object declared first, which restores it last.
 */
#include "ui/HouseStyle.h"
#include "ui/KnobTextLookAndFeel.h"
#include "ui/MenuLookAndFeel.h"
#include "ui/ValueCellLookAndFeel.h"
#include "UiTestSupport.h"
#include "support/MenuWindows.h"

#include <gtest/gtest.h>

namespace
{
    // Restores the process-wide corner radius the editor layout owns.
    struct CornerRadiusScope
    {
        // The old radius is saved in the initialiser list, which runs before the body overwrites
        // the global.
        explicit CornerRadiusScope (float px) : saved (gHouseCornerPx) { gHouseCornerPx = px; }
        ~CornerRadiusScope() { gHouseCornerPx = saved; }
        float saved;
    };

    juce::Image paintCell (const juce::String& caption, const juce::String& value, float split,
                           juce::Rectangle<float> area = { 0.0f, 0.0f, 270.0f, 33.0f })
    {
        // The image starts fully transparent, so whatever ink is found later was drawn by the
        // cell. Pure red for the caption and pure lime for the value let each text's extent be
        // measured separately.
        juce::Image image (juce::Image::ARGB, 270, 33, true);
        juce::Graphics g (image);
        drawStripCell (g, area, caption, value, juce::Colours::red, juce::Colours::lime, 15.75f, split);
        return image;
    }
}

TEST (HouseStyle, FontFactoryGivesTheRequestedHeightAndStyle)
{
    EXPECT_FLOAT_EQ (uiFont (17.0f).getHeight(), 17.0f);
    EXPECT_FALSE (uiFont (17.0f).isBold());
    EXPECT_TRUE (uiFont (11.0f, true).isBold());
}

TEST (HouseStyle, MenuBorderFollowsTheCornerRadius)
{
    struct Case { float cornerPx; int border; };
    // Four of the borders are about 6/13 of the radius: 19.5 gives 9, 26 gives 12, and 33.3 gives
    // 15.4, so 15. At 9.75 the same ratio would give 4.5, but 6 is expected, so small windows keep
    // the border they have at 13.
    const Case cases[] = { { 13.0f, 6 }, { 19.5f, 9 }, { 9.75f, 6 }, { 26.0f, 12 }, { 33.3f, 15 } };

    MenuLookAndFeel menu;
    KnobTextLookAndFeel knob;
    ValueCellLookAndFeel cell;
    const juce::PopupMenu::Options options;
    for (const auto& c : cases)
    {
        CornerRadiusScope radius (c.cornerPx);
        SCOPED_TRACE (c.cornerPx);
        EXPECT_EQ (menu.getPopupMenuBorderSizeWithOptions (options), c.border);
        EXPECT_EQ (knob.getPopupMenuBorderSizeWithOptions (options), c.border);
        EXPECT_EQ (cell.getPopupMenuBorderSizeWithOptions (options), c.border);
    }
}

TEST (HouseStyle, MenusHaveNoNativeShadowAndTheHouseFont)
{
    MenuLookAndFeel menu;
    KnobTextLookAndFeel knob;
    ValueCellLookAndFeel cell;
    // The three classes differ, so each pointer is cast to the common base to form one list.
    for (juce::LookAndFeel_V4* lf : { (juce::LookAndFeel_V4*) &menu, (juce::LookAndFeel_V4*) &knob,
                                      (juce::LookAndFeel_V4*) &cell })
    {
        EXPECT_EQ (lf->getMenuWindowFlags(), 0);
        EXPECT_FLOAT_EQ (lf->getPopupMenuFont().getHeight(), 17.0f);
        EXPECT_EQ (lf->findColour (juce::PopupMenu::backgroundColourId), kBoxFillTranslucent);
        EXPECT_EQ (lf->findColour (juce::PopupMenu::highlightedBackgroundColourId), kHighlight);
    }
}

TEST (HouseStyle, ChromeIsATranslucentCardWithAnOpaqueOutline)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        drawHouseChrome (g, juce::Rectangle<int> (0, 0, 100, 60), 13.0f);
    }
    const auto centre = image.getPixelAt (50, 30);
    EXPECT_EQ (centre.getAlpha(), 0xbf);
    EXPECT_LE (uitest::colourDistance (centre, kBoxFill), 3);
    EXPECT_EQ (image.getPixelAt (50, 0).getAlpha(), 0xff); // outline centred on y = 0.5
    // The corner's arc has its centre near (13, 13). This pixel's centre is about 16 px from
    // there, beyond the 13 px radius, so nothing may be drawn on it.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);     // outside the rounded corner
}

TEST (HouseStyle, StripCellCaptionEndsAtTheSplitAndValueStartsThere)
{
    const float split = 140.0f;
    const auto image = paintCell ("OUTPUT", "-24.0 dB", split);
    const auto caption = uitest::boundsOfColour (image, juce::Colours::red, 60);
    const auto value = uitest::boundsOfColour (image, juce::Colours::lime, 60);
    ASSERT_FALSE (caption.isEmpty());
    ASSERT_FALSE (value.isEmpty());

    // The caption text is "OUTPUT: ", so its ink stops a space short of the split.
    const float spaceWidth = glyphWidth (uiFont (15.75f), " ");
    EXPECT_LE (caption.getRight(), (int) split);
    // The slack of 4 px beyond the space allows for the blank margin beside the last glyph and for
    // rounding to whole pixels.
    EXPECT_GE ((float) caption.getRight(), split - spaceWidth - 4.0f);
    EXPECT_GE (value.getX(), (int) split);
    EXPECT_LE (value.getX(), (int) split + 3);
}

TEST (HouseStyle, StripCellWithoutSplitDividesAtTheMiddle)
{
    // A negative split means none was given, so the cell divides at half its 270 px width, 135.
    const auto image = paintCell ("DEPTH", "100 %", -1.0f);
    const auto caption = uitest::boundsOfColour (image, juce::Colours::red, 60);
    const auto value = uitest::boundsOfColour (image, juce::Colours::lime, 60);
    EXPECT_LE (caption.getRight(), 135);
    EXPECT_GE (value.getX(), 135);
}

TEST (HouseStyle, StripCellWithOneTextCentresIt)
{
    for (const auto& [caption, value] : { std::pair<juce::String, juce::String> ("AUTO GAIN", ""),
                                          std::pair<juce::String, juce::String> ("", "PEAK") })
    {
        // The split of 10 would push a text far to the left or right of centre if it were obeyed.
        // Ink centred at 135 shows that a cell with a single text ignores it.
        const auto image = paintCell (caption, value, 10.0f);
        const auto ink = uitest::inkBounds (image);
        EXPECT_NEAR (ink.getCentreX(), 135, 1.5);
        EXPECT_NEAR (ink.getCentreY(), 16, 2.0);
    }
}

namespace
{
    // A plug-in window with one control that menus are attached to.
    struct MenuHost
    {
        MenuHost (juce::Rectangle<int> windowBounds, juce::Rectangle<int> targetBounds)
        {
            target.setBounds (targetBounds);
            content.addAndMakeVisible (target);
            window = std::make_unique<uitest::TestWindow> (content, windowBounds);
        }

        ~MenuHost()
        {
            // The menu is closed, and messages are pumped so it can go away, while its target and
            // the plug-in window still exist.
            juce::PopupMenu::dismissAllActiveMenus();
            uitest::pumpMessages (60);
            window.reset();
        }

        // Shows a real house menu attached to the target and returns its window.
        juce::Component* showMenu (MenuLookAndFeel& lookAndFeel)
        {
            juce::PopupMenu menu;
            // The open menu goes on using the caller's look-and-feel, which must therefore outlive
            // this host, whose destructor closes the menu.
            menu.setLookAndFeel (&lookAndFeel);
            menu.addSectionHeader ("Presets");
            // The long name makes the menu wide, which the test with the narrow window relies on
            // to reach past its edge.
            menu.addItem (1, "A preset with a rather long name", true, true);
            menu.addItem (2, "Another preset");
            menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target));

            auto* menuWindow = menuwindows::waitForMenuWindow();
            return menuWindow;
        }

        juce::Component content;
        juce::Component target;
        std::unique_ptr<uitest::TestWindow> window;
    };

    // A desktop window standing in for a menu's own window.
    struct FakeMenuWindow : juce::Component
    {
        explicit FakeMenuWindow (juce::Rectangle<int> screenBounds)
        {
            uitest::ignoreXErrors();
            // The background painter is told the menu's size but not its position, so that has to
            // come from the desktop. The fake therefore carries the name JUCE gives its menu
            // windows, and the tests paint with the same size as its bounds.
            setName ("menu");
            setBounds (screenBounds);
            addToDesktop (0);
        }
        ~FakeMenuWindow() override { removeFromDesktop(); }

        // As a member, it is constructed before the window goes on the desktop and destroyed after
        // the window has left it.
        uitest::ScreenLock screenLock;
    };

    // The background as a window system that composes translucent windows gets it.
    juce::Image paintMenuBackground (int width, int height, const juce::PopupMenu::Options& options,
                                     bool windowsCanBeTranslucent = true)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        houseMenuBackground (g, width, height, options, windowsCanBeTranslucent);
        return image;
    }
}

TEST (HouseMenu, MenuInsideThePluginWindowIsTranslucentEverywhere)
{
    CornerRadiusScope radius (19.5f);
    MenuHost host ({ 60, 60, 640, 400 }, { 20, 20, 120, 24 });
    // The plug-in window covers x 60 to 700 and y 60 to 460. This menu spans 100 to 400 and 110 to
    // 310, so it lies wholly inside.
    FakeMenuWindow menu ({ 100, 110, 300, 200 });
    const auto image = paintMenuBackground (300, 200, juce::PopupMenu::Options().withTargetComponent (&host.target));

    for (auto p : { juce::Point<int> (150, 100), juce::Point<int> (20, 20), juce::Point<int> (280, 180) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0xbf) << p.toString();
}

TEST (HouseMenu, PartHangingOverOtherWindowsIsOpaque)
{
    CornerRadiusScope radius (19.5f);
    MenuHost host ({ 60, 60, 640, 400 }, { 20, 20, 120, 24 });
    // The plug-in window ends at screen x 700 and y 460.
    FakeMenuWindow menu ({ 600, 360, 300, 200 });
    const auto image = paintMenuBackground (300, 200, juce::PopupMenu::Options().withTargetComponent (&host.target));

    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0xbf);   // screen (650, 410): over the plug-in
    EXPECT_EQ (image.getPixelAt (150, 50).getAlpha(), 0xff);  // screen (750, 410): beside it
    EXPECT_EQ (image.getPixelAt (50, 150).getAlpha(), 0xff);  // screen (650, 510): below it
    // Screen (750, 510) is past both edges at once, so the diagonal region must be filled too.
    EXPECT_LE (uitest::colourDistance (image.getPixelAt (150, 150), kBoxFill), 2);
    // This corner is at screen (601, 559), below the plug-in, so the opaque part must follow the
    // rounded outline as well.
    EXPECT_EQ (image.getPixelAt (1, 199).getAlpha(), 0);      // the rounded corner stays clear
}

TEST (HouseMenu, MenuWithoutTargetIsTranslucent)
{
    FakeMenuWindow menu ({ 900, 600, 300, 200 });
    const auto image = paintMenuBackground (300, 200, juce::PopupMenu::Options());
    EXPECT_EQ (image.getPixelAt (150, 100).getAlpha(), 0xbf);
}

TEST (HouseMenu, WithoutTranslucentWindowsTheWholeCardIsOpaqueAndSquare)
{
    CornerRadiusScope radius (19.5f);
    MenuHost host ({ 60, 60, 640, 400 }, { 20, 20, 120, 24 });
    FakeMenuWindow menu ({ 600, 360, 300, 200 });
    const auto image = paintMenuBackground (300, 200, juce::PopupMenu::Options().withTargetComponent (&host.target), false);

    const auto fill = kFadeBlack.overlaidWith (kBoxFillTranslucent);
    EXPECT_EQ (houseMenuOpaqueFill(), fill);
    // In turn: over the plug-in, beside it, past both of its edges, and just inside the card's
    // left outline. All four must match, because the plug-in's bounds no longer matter here.
    for (auto p : { juce::Point<int> (50, 50), juce::Point<int> (150, 50), juce::Point<int> (250, 150), juce::Point<int> (2, 100) })
    {
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0xff) << p.toString();
        EXPECT_LE (uitest::colourDistance (image.getPixelAt (p.x, p.y), fill), 1) << p.toString();
    }
    // With square corners the outline reaches the outermost pixels, so even these carry the line
    // colour at full opacity.
    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (299, 0), juce::Point<int> (0, 199), juce::Point<int> (299, 199) })
    {
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 0xff) << corner.toString();
        EXPECT_LE (uitest::colourDistance (image.getPixelAt (corner.x, corner.y), kBoxLine), 1) << corner.toString();
    }
}

TEST (HouseMenu, RealMenuFindsItsOwnWindowAndTurnsOpaqueOutsideThePlugin)
{
    CornerRadiusScope radius (19.5f);
    // Declared before the host so that it is destroyed after it, once the menu is closed.
    MenuLookAndFeel lookAndFeel;
    // A narrow window: the menu below its target reaches past its right edge.
    MenuHost host ({ 50, 50, 150, 400 }, { 0, 10, 150, 24 });
    auto* menuWindow = host.showMenu (lookAndFeel);
    ASSERT_NE (menuWindow, nullptr);

    const auto windowRight = host.window->content.getScreenBounds().getRight();
    const auto menuBounds = menuWindow->getScreenBounds();
    // At least 30 px of menu must lie on each side of the window's edge. The samples below sit 10
    // px from that edge, which leaves them more than 20 px from the menu's ends and so clear of
    // the 19.5 px corners.
    ASSERT_LT (menuBounds.getX() + 30, windowRight);
    ASSERT_GT (menuBounds.getRight() - 30, windowRight);

    // A point of the top border, where no item is drawn.
    const auto image = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds(), true, 1.0f);
    // Subtracting the menu's left edge turns a screen x into a snapshot x. At this radius the
    // border is 9 px high, so y = 4 falls within it.
    const auto over = image.getPixelAt (windowRight - 10 - menuBounds.getX(), 4);
    const auto beside = image.getPixelAt (windowRight + 10 - menuBounds.getX(), 4);

    EXPECT_EQ (beside.getAlpha(), 0xff);
    if (! juce::Desktop::canUseSemiTransparentWindows())
    {
        // Without a compositor the framework backs the window with white, so
        // the whole card is drawn opaque, in its colour over the graph.
        EXPECT_LE (uitest::colourDistance (beside, houseMenuOpaqueFill()), 2);
        EXPECT_EQ (over.getAlpha(), 0xff);
        EXPECT_LE (uitest::colourDistance (over, houseMenuOpaqueFill()), 2);
    }
    else
    {
        EXPECT_LE (uitest::colourDistance (beside, kBoxFill), 2);
        EXPECT_EQ (over.getAlpha(), 0xbf);
    }
}
