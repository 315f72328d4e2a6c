// The editor in a real window, driven by the X server's own pointer, wheel and
// keyboard: type-in boxes opened from pop-up menus, hover help over the value
// texts and a wheel gesture that keeps its target.

#include "EditorTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "support/ScreenPixels.h"
#include "ui/HouseStyle.h"
#include "ui/UiTestSupport.h"

using editortest::plainValue;
using editortest::setPlainValue;

namespace
{
    constexpr int kWindowWidth = 960, kWindowHeight = 540;

    // The open pop-up menu's window, if any.
    juce::Component* openMenuWindow()
    {
        // A JUCE menu is its own desktop window, found here by its component name. The pointer is
        // good just while the menu is open, so callers fetch it again instead of keeping it.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                return c;
        return nullptr;
    }

    // Index of the first top-level item with this text (separators count).
    int itemIndexOf (const juce::PopupMenu& menu, const juce::String& text)
    {
        int index = 0;
        // The result is also used as a child index in the menu's window, which is why separators
        // have to be counted. With two items of the same text the first one wins; -1 means there
        // is none.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next(); ++index)
            if (it.getItem().text == text)
                return index;
        return -1;
    }

    // Runs a processor and its editor in a real window for each test. The helpers turn frequencies
    // and levels into points on the graph, move the real pointer there, and pump the message loop
    // between steps so that the editor can react before anything is read back.
    class EditorDesktop : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Made first and released last, so it covers the whole life of the processor and the
            // editor, including whatever they do while being destroyed.
            home = std::make_unique<editortest::ScopedHome>();
            processor = std::make_unique<DUVodADAudioProcessor>();
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            editor = std::make_unique<DUVodADAudioProcessorEditor> (*processor);
            access = std::make_unique<EditorTestAccess> (*editor);
            window = std::make_unique<uitest::TestWindow> (*editor, juce::Rectangle<int> (200, 150, kWindowWidth, kWindowHeight));
            // Skipping in SetUp leaves out the test body, but TearDown still runs. All members
            // exist by this point, so it takes the same way down as after a full test.
            if (! uitest::XTestPointer::instance().available())
                GTEST_SKIP() << "needs the X server's test extension";
        }

        void TearDown() override
        {
            // The order matters. Menus are dismissed first and get time to close while their owner
            // still exists; then the window goes before the editor it shows, and the editor before
            // the processor it refers to. Messages are pumped once more before the processor is
            // destroyed.
            juce::PopupMenu::dismissAllActiveMenus();
            uitest::pumpMessages (60);
            window.reset();
            access.reset();
            editor.reset();
            uitest::pumpMessages (10);
            processor.reset();
            home.reset();
        }

        DetectorEqDisplay& display() { return access->display(); }
        float graphWidth() { return (float) display().getWidth(); }
        float graphHeight() { return (float) display().getHeight(); }
        // Worked out from the graph's present size at each call, so the points stay right if the
        // layout changes during a test.
        float xOf (double hz) { return displaygeometry::xForFrequency (hz, graphWidth()); }
        float scaleS() { return displaygeometry::Scale::of (graphWidth(), graphHeight()).s; }

        // Right-clicks the graph, waits for the menu and picks the item with this
        // text with the real pointer.
        void chooseFromGraphMenu (juce::Point<float> onGraph, const juce::PopupMenu& sameMenu, const juce::String& item)
        {
            // The caller builds sameMenu itself, from the same function and in the same state as
            // the menu that this click opens. It serves for looking up the item's place and is
            // never shown.
            window->click (display(), onGraph, uitest::TestWindow::right());
            pickMenuItem (sameMenu, item);
        }

        void pickMenuItem (const juce::PopupMenu& sameMenu, const juce::String& item)
        {
            // A failed ASSERT leaves just this helper, and the calling test goes on. That is why
            // the tests check the result, such as a visible box, before they type.
            ASSERT_TRUE (uitest::pumpUntil ([] { return openMenuWindow() != nullptr; }));
            auto* menuWindow = openMenuWindow();
            // The text is looked up in the caller's copy and the index used on the live window,
            // which holds one child per entry in the same order. If the copy were built in another
            // state, the wrong row could be clicked.
            const int index = itemIndexOf (sameMenu, item);
            ASSERT_GE (index, 0) << item;
            ASSERT_LT (index, menuWindow->getNumChildComponents());
            auto* row = menuWindow->getChildComponent (index);

            // The menu ignores a release that comes too soon after it opened.
            uitest::pumpMessages (150);
            auto& pointer = uitest::XTestPointer::instance();
            const auto centre = row->getScreenBounds().getCentre();
            // Stops one pixel to the left first, so the final move is a real movement inside the
            // row even if the pointer already stood at its centre.
            pointer.moveTo (centre.translated (-1, 0));
            uitest::pumpMessages (40);
            pointer.moveTo (centre);
            uitest::pumpMessages (60);
            // Press and release are pumped separately, so the menu handles the press before the
            // release arrives.
            pointer.button (1, true);
            uitest::pumpMessages (30);
            pointer.button (1, false);
            ASSERT_TRUE (uitest::pumpUntil ([] { return openMenuWindow() == nullptr; })) << "the menu closed";
            uitest::pumpMessages (120); // the result callback and the window system's focus events
        }

        double parameter (const char* id) { return plainValue (*processor, id); }

        std::unique_ptr<editortest::ScopedHome> home;
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DUVodADAudioProcessorEditor> editor;
        std::unique_ptr<EditorTestAccess> access;
        std::unique_ptr<uitest::TestWindow> window;
    };
} // namespace

//==============================================================================
// Type-in boxes opened from menus take the keyboard

namespace
{
    // One way from a menu item to a parameter: the item to pick, the text to type and the value
    // that must arrive. The typed text may use shorthand, as "2k" for 2000.
    struct GraphMenuRoute
    {
        const char* name;
        const char* item;
        const char* typed;
        const char* parameterId;
        double expected;
    };

    // Makes GoogleTest print the case's name in its messages instead of the raw bytes of the
    // struct.
    void PrintTo (const GraphMenuRoute& route, std::ostream* os) { *os << route.name; }

    class GraphMenuTypeIn : public EditorDesktop, public ::testing::WithParamInterface<GraphMenuRoute>
    {
    };
} // namespace

TEST_P (GraphMenuTypeIn, TypedValueReachesTheParameter)
{
    const auto& route = GetParam();
    // Known starting values put the edge at 100 Hz and the bell at 1 kHz and 0 dB, where the
    // points below expect them. They also differ from the typed values, so an entry that never
    // arrives can't pass.
    setPlainValue (*processor, paramids::threshold, -30.0f);
    setPlainValue (*processor, paramids::scHpfFreq, 100.0f);
    setPlainValue (*processor, paramids::scBellFreq, 1000.0f);
    setPlainValue (*processor, paramids::scBellGain, 0.0f);
    display().showCurves = true;
    uitest::pumpMessages (60);

    // Compares as juce::String because both sides are plain character pointers, and == on those
    // would compare addresses.
    const bool onEdge = juce::String (route.parameterId) == paramids::scHpfFreq;
    // The edge is grabbed on its line at 22 % of the graph's height, the bell at its own handle,
    // which sits at the height for 0 dB.
    const juce::Point<float> target = onEdge ? juce::Point<float> (xOf (100.0), 0.22f * graphHeight())
                                             : juce::Point<float> (xOf (1000.0), displaygeometry::bellY (0.0, scaleS()));
    // Guards the click: if the layout moves and the point hits something else, the test stops here
    // instead of failing later in the wrong menu.
    ASSERT_EQ (display().targetAt (target), onEdge ? DetectorEqDisplay::highPass : DetectorEqDisplay::bell);
    const auto menu = onEdge ? display().lineMenu (DetectorEqDisplay::highPass) : display().bellMenu();

    chooseFromGraphMenu (target, menu, route.item);
    ASSERT_TRUE (display().valueEditor.isVisible());
    // On the graph itself the Up key raises the threshold. Any change from here on means the key
    // went past the box.
    const double thresholdBefore = parameter (paramids::threshold);

    // The false leaves the entry open, so the Up key arrives while the box still has the keyboard.
    // The empty type call with true then finishes it.
    window->type (route.typed, false);
    uitest::XTestPointer::instance().tapKey (0xff52); // Up: the box keeps it, the threshold stays
    uitest::pumpMessages (30);
    window->type ("", true);

    // Allows 1 % plus 0.01, which is 20.01 Hz around 2000 Hz and 0.07 dB around 6 dB. The fixed
    // part keeps the limit useful for small values.
    EXPECT_NEAR (parameter (route.parameterId), route.expected, 0.01 * std::abs (route.expected) + 0.01);
    EXPECT_EQ (parameter (paramids::threshold), thresholdBefore);
    EXPECT_FALSE (display().valueEditor.isVisible());
}

INSTANTIATE_TEST_SUITE_P (Routes, GraphMenuTypeIn, ::testing::Values (
    GraphMenuRoute { "BellFrequency", "Edit Frequency...", "2k", paramids::scBellFreq, 2000.0 },
    GraphMenuRoute { "BellGain", "Edit Gain...", "6", paramids::scBellGain, 6.0 },
    GraphMenuRoute { "BellQ", "Edit Q...", "2.5", paramids::scBellQ, 2.5 },
    GraphMenuRoute { "EdgeFrequency", "Edit Frequency...", "250", paramids::scHpfFreq, 250.0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (EditorDesktop, BoxOpenedFromAMenuClosesOnAClickElsewhere)
{
    setPlainValue (*processor, paramids::scHpfFreq, 100.0f);
    uitest::pumpMessages (60);
    const juce::Point<float> edge (xOf (100.0), 0.22f * graphHeight());
    chooseFromGraphMenu (edge, display().lineMenu (DetectorEqDisplay::highPass), "Edit Frequency...");
    ASSERT_TRUE (display().valueEditor.isVisible());
    // The entry is left unfinished on purpose, so that the click elsewhere is what commits it.
    window->type ("300", false);

    auto& knob = access->attackKnob();
    // Aims three pixels inside the top of the ring, on a control outside the graph, so the box
    // loses the keyboard to another component.
    window->click (knob, { (float) knob.ringBounds.getCentreX(), (float) knob.ringBounds.getY() + 3.0f });
    uitest::pumpMessages (60);

    EXPECT_FALSE (display().valueEditor.isVisible());
    EXPECT_NEAR (parameter (paramids::scHpfFreq), 300.0, 1.0) << "leaving the box commits what was typed";
}

TEST_F (EditorDesktop, SaveAsFromThePresetMenuTakesTheTypedName)
{
    juce::StringArray names;
    // Built before the click, so that it lists the same items as the menu the button is about to
    // open.
    const auto menu = editor->createPresetMenu (names);
    window->click (access->presetButton(), access->presetButton().getLocalBounds().getCentre().toFloat());
    pickMenuItem (menu, "Save As...");
    ASSERT_NE (access->namePanel(), nullptr);

    // Without a second argument the text is also confirmed, unlike the calls that pass false. The
    // name must then show up in two places, as a file and as the processor's current preset.
    window->type ("typed name");
    EXPECT_TRUE (PresetManager::presetFile ("typed name").existsAsFile());
    EXPECT_EQ (processor->presetManager.currentName, "typed name");
}

//==============================================================================
// Hover help over the value texts

namespace
{
    // The order matters: isAdvancedCell takes depth and whatever follows it as part of the
    // advanced panel. A new control on the main panel has to go before depth.
    enum class ValueControl { threshold, attack, release, depth, midSide, output, stereoLink };

    struct HoverCase
    {
        const char* name;
        ValueControl control;
    };

    void PrintTo (const HoverCase& c, std::ostream* os) { *os << c.name; }

    class ValueTextHoverHelp : public EditorDesktop, public ::testing::WithParamInterface<HoverCase>
    {
    protected:
        juce::Slider& slider (ValueControl c)
        {
            switch (c)
            {
                case ValueControl::threshold:  return access->thresholdKnob();
                case ValueControl::attack:     return access->attackKnob();
                case ValueControl::release:    return access->releaseKnob();
                case ValueControl::depth:      return access->depthCell();
                case ValueControl::midSide:    return access->msCell();
                case ValueControl::output:     return access->outputCell();
                case ValueControl::stereoLink: return access->linkCell();
            }
            // Reached just for a value outside the enumeration; it gives the compiler a return on
            // each path.
            return access->thresholdKnob();
        }

        static bool isAdvancedCell (ValueControl c) { return c >= ValueControl::depth; }
    };
} // namespace

TEST_P (ValueTextHoverHelp, ShowsTheControlsTip)
{
    const auto control = GetParam().control;
    auto& help = access->helpButton();
    // Hover help has to be switched on first, and the assertion below stops the test if the click
    // missed the button.
    window->click (help, help.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (access->hoverHelpOn());
    // These cells are in the panel that starts closed. It is opened with a real click, and
    // settleReveal then ends the animation, so that the pointer is aimed at the cell's final
    // place.
    if (isAdvancedCell (control))
    {
        auto& toggle = access->advancedToggle();
        window->click (toggle, toggle.getLocalBounds().getCentre().toFloat());
        access->settleReveal();
        uitest::pumpMessages (60);
    }

    auto& target = slider (control);
    // A JUCE slider shows its value in a child label. That label is a component of its own and
    // lies under the pointer in place of the slider, so it needs a tip too. With several labels
    // the last one would be taken.
    juce::Label* valueText = nullptr;
    for (auto* child : target.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            valueText = label;
    ASSERT_NE (valueText, nullptr);
    ASSERT_TRUE (valueText->isShowing());
    ASSERT_TRUE (target.getTooltip().isNotEmpty());

    window->move (*valueText, valueText->getLocalBounds().getCentre().toFloat());
    // Makes sure the pointer is really over the label. Over the slider body the tip would appear
    // anyway and the test would prove nothing.
    ASSERT_EQ (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse(), valueText);

    auto* tips = access->tooltipWindow();
    ASSERT_NE (tips, nullptr);
    // Tips come after a delay, so this waits up to three seconds for the window instead of
    // checking once.
    ASSERT_TRUE (uitest::pumpUntil ([tips] { return tips->isVisible(); }, 3000)) << "a tip appears over the value text";
    EXPECT_EQ (tips->getTipFor (*valueText), target.getTooltip());

    // The window shown is the one laid out for this tip.
    auto& laf = dynamic_cast<juce::TooltipWindow::LookAndFeelMethods&> (tips->getLookAndFeel());
    // Asks the same look and feel for the bounds it would give this text at the present pointer
    // position. Only width and height are compared: they depend on the text, and a window left at
    // the size of an earlier tip would differ.
    const auto expected = laf.getTooltipBounds (target.getTooltip(), juce::Desktop::getMousePosition(),
                                                juce::Desktop::getInstance().getDisplays().getDisplayForPoint (juce::Desktop::getMousePosition())->userArea);
    EXPECT_EQ (tips->getScreenBounds().getWidth(), expected.getWidth());
    EXPECT_EQ (tips->getScreenBounds().getHeight(), expected.getHeight());
}

INSTANTIATE_TEST_SUITE_P (Controls, ValueTextHoverHelp, ::testing::Values (
    HoverCase { "Threshold", ValueControl::threshold },
    HoverCase { "Attack", ValueControl::attack },
    HoverCase { "Release", ValueControl::release },
    HoverCase { "Depth", ValueControl::depth },
    HoverCase { "MidSide", ValueControl::midSide },
    HoverCase { "Output", ValueControl::output },
    HoverCase { "StereoLink", ValueControl::stereoLink }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// The wheel

TEST_F (EditorDesktop, AWheelGestureKeepsItsTargetWhileThePointerStandsStill)
{
    // The line's position is computed below from these same two values, -30 dB for the threshold
    // and 0 dB for the bell, so they have to be in place before the point is worked out.
    setPlainValue (*processor, paramids::threshold, -30.0f);
    setPlainValue (*processor, paramids::scBellGain, 0.0f);
    uitest::pumpMessages (60);

    // Over the threshold line, clear of the knob box and the readouts.
    const float x = xOf (200.0);
    const float yLine = displaygeometry::thresholdLineY (200.0, -30.0, 0.0, displaygeometry::Scale::of (graphWidth(), graphHeight()).u);
    const juce::Point<float> onLine (x, std::round (yLine)); // on a whole pixel
    ASSERT_EQ (display().targetAt (onLine), DetectorEqDisplay::thresholdLine);

    window->move (display(), onLine);
    // Eight steps of 0.5 dB make 4 dB, from -30 to -26. The line moves away from under the pointer
    // on the way, so the full 4 dB arrive just if the target chosen at the first step is kept.
    window->wheel (8);
    EXPECT_NEAR (parameter (paramids::threshold), -26.0, 0.001) << "eight steps of 0.5 dB";
    ASSERT_NE (display().targetAt (onLine), DetectorEqDisplay::thresholdLine) << "the line has left the pointer";

    // Once the pointer moves the gesture ends: over empty graph the wheel moves nothing.
    window->move (display(), onLine.translated (0.0f, 1.0f));
    // The pointer has moved by a single pixel, which is enough to have the target looked up again.
    // The line is no longer there, so these two steps must leave -26 dB alone.
    window->wheel (2);
    EXPECT_NEAR (parameter (paramids::threshold), -26.0, 0.001);
}

//==============================================================================
// What the preset bar says

namespace
{
    // Adds edits made with the real keyboard and pointer, and helpers that read the preset
    // button's text. Changes made this way take the same route through the editor as a user's.
    class PresetBarState : public EditorDesktop
    {
    protected:
        // Gives the graph the keyboard with a click on empty graph, then nudges
        // the threshold with the real Up key.
        void nudgeThresholdUp (int presses = 1)
        {
            const juce::Point<float> empty (xOf (3000.0), 0.12f * graphHeight());
            // The click should give the graph the keyboard and nothing else. On a handle or a line
            // it could start an edit of its own and spoil the count of threshold steps.
            ASSERT_EQ (display().targetAt (empty), DetectorEqDisplay::none);
            window->click (display(), empty);
            for (int i = 0; i < presses; ++i)
            {
                // Each press raises the threshold by 0.5 dB, so two presses take -30 to -29 dB.
                uitest::XTestPointer::instance().tapKey (0xff52);
                uitest::pumpMessages (20);
            }
        }

        // Drags the threshold line up by a few pixels with the real pointer.
        void dragThresholdUp()
        {
            const float x = xOf (200.0);
            const auto u = displaygeometry::Scale::of (graphWidth(), graphHeight()).u;
            // Starts from the threshold as it is now, so the helper works again after earlier
            // edits. Rounded because the pointer can stand just on whole pixels.
            const juce::Point<float> onLine (x, std::round (displaygeometry::thresholdLineY (200.0, parameter (paramids::threshold), 0.0, u)));
            ASSERT_EQ (display().targetAt (onLine), DetectorEqDisplay::thresholdLine);
            const double before = parameter (paramids::threshold);
            window->move (display(), onLine);
            window->press (display(), onLine);
            // Four moves of 4 pixels each, ending 16 pixels up. The release happens at that same
            // last point and adds no further movement.
            for (int step = 1; step <= 4; ++step)
                window->drag (display(), onLine.translated (0.0f, -4.0f * (float) step));
            window->release (display(), onLine.translated (0.0f, -16.0f));
            // Demands a clear change of more than 0.5 dB, so that a later check of the modified
            // mark doesn't rest on an edit that never happened.
            ASSERT_GT (parameter (paramids::threshold), before + 0.5);
        }

        void clickButton (juce::Component& button)
        {
            window->click (button, button.getLocalBounds().getCentre().toFloat());
            uitest::pumpMessages (40); // the bar is refreshed asynchronously
        }

        void chooseFromPresetMenu (const juce::String& item)
        {
            juce::StringArray names;
            // Built anew for each choice, because saving adds the preset to the menu and moves the
            // items that follow it. An older copy would give the wrong row.
            const auto menu = editor->createPresetMenu (names);
            clickButton (access->presetButton());
            pickMenuItem (menu, item);
        }

        juce::String barText() { return access->presetButton().getButtonText(); }
        // The mark is a star at the end of the button's text, so a preset whose own name ends in a
        // star would read as modified.
        bool barShowsModified() { return barText().endsWith ("*"); }
        // The bar is refreshed later than the edit, so this polls until the mark has the wanted
        // state. It returns false when the time runs out, and the test reports that.
        bool waitForMarker (bool shown) { return uitest::pumpUntil ([&] { return barShowsModified() == shown; }); }
    };
} // namespace

TEST_F (PresetBarState, UndoingAnABSwitchLightsTheSlotWhoseSettingsReturn)
{
    // Slot A holds -30 dB. B starts from the same value and is raised to -29, so from here on the
    // threshold alone tells which slot's settings are active.
    setPlainValue (*processor, paramids::threshold, -30.0f);
    clickButton (access->slotBButton());
    nudgeThresholdUp (2); // B: -29 dB
    clickButton (access->slotAButton());
    ASSERT_NEAR (parameter (paramids::threshold), -30.0, 0.001);
    ASSERT_TRUE (access->slotAButton().getToggleState());

    // The last step to undo is the switch back to A. Undoing it must bring back B's -29 dB and
    // also light B's button; restoring the values alone would leave A lit over B's settings.
    clickButton (access->undoButton());
    uitest::pumpMessages (40);
    EXPECT_NEAR (parameter (paramids::threshold), -29.0, 0.001);
    EXPECT_TRUE (access->slotBButton().getToggleState());
    EXPECT_FALSE (access->slotAButton().getToggleState());

    clickButton (access->redoButton());
    uitest::pumpMessages (40);
    EXPECT_NEAR (parameter (paramids::threshold), -30.0, 0.001);
    EXPECT_TRUE (access->slotAButton().getToggleState());
    EXPECT_FALSE (access->slotBButton().getToggleState());

    // Switching again after the undo and redo still swaps the right settings.
    clickButton (access->slotBButton());
    EXPECT_NEAR (parameter (paramids::threshold), -29.0, 0.001);
    EXPECT_TRUE (access->slotBButton().getToggleState());
}

TEST_F (PresetBarState, ModifiedMarkFollowsTheFirstEditAndGoesOnSaveResetAndLoad)
{
    setPlainValue (*processor, paramids::threshold, -30.0f); // Up has room to move it
    uitest::pumpMessages (60);
    // Gives the bar a known name without a mark, the baseline that the later checks go back to.
    chooseFromPresetMenu ("Save As...");
    window->type ("first");
    ASSERT_EQ (barText(), "first");

    dragThresholdUp();
    EXPECT_TRUE (waitForMarker (true)) << "an edit after the save marks the preset";

    chooseFromPresetMenu ("Save");
    EXPECT_TRUE (waitForMarker (false)) << "saving clears the mark";
    EXPECT_EQ (barText(), "first");

    // A second edit sets the mark again. Without it the bar would already be clean after the save,
    // and the reset check would pass without a reset.
    dragThresholdUp();
    EXPECT_TRUE (waitForMarker (true));
    chooseFromPresetMenu ("Reset to Default");
    EXPECT_TRUE (waitForMarker (false)) << "a reset clears the mark";

    // This edit is made on the parameter itself and not with the pointer, and the mark has to
    // follow it as well. It also gives the load below something to clear.
    setPlainValue (*processor, paramids::threshold, -30.0f);
    EXPECT_TRUE (waitForMarker (true));
    chooseFromPresetMenu ("first");
    EXPECT_TRUE (waitForMarker (false)) << "loading clears the mark";
    EXPECT_EQ (barText(), "first");
}

//==============================================================================
// How the menus look on this window system

namespace
{
    double relativeLuminance (juce::Colour c)
    {
        // Turns an 8-bit channel into linear light, with the straight part of the sRGB curve near
        // black. The three weights below add up to 1, so white gives 1 and black 0.
        auto channel = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        // The lighter colour always goes on top, so the order of the arguments doesn't matter.
        // Black on white gives 1.05 / 0.05 = 21, two equal colours give 1.
        const double la = relativeLuminance (a), lb = relativeLuminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    // The pixel of an area farthest from a background colour (a text's full colour).
    juce::Colour farthestFrom (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
    {
        // Starts at the background itself, which is also the result for an empty area. The
        // smoothed edges of letters lie between text and background colour, so the farthest pixel
        // is one from the middle of a stroke.
        juce::Colour best = background;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (uitest::colourDistance (image.getPixelAt (x, y), background) > uitest::colourDistance (best, background))
                    best = image.getPixelAt (x, y);
        return best;
    }

    // Columns and rows of an area holding pixels far from the background.
    juce::Rectangle<int> inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int threshold = 90)
    {
        // The starting values make the first pixel found set all four limits. If none is found, x1
        // stays at -1 and the result is an empty rectangle.
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (uitest::colourDistance (image.getPixelAt (x, y), background) > threshold)
                {
                    x0 = juce::jmin (x0, x); y0 = juce::jmin (y0, y);
                    x1 = juce::jmax (x1, x); y1 = juce::jmax (y1, y);
                }
        // Both ends are inclusive, hence the + 1: ink in column 5 alone gives 5 - 5 + 1 = 1 pixel
        // of width.
        return x1 < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    // Compares what the screen really shows. Menus are grabbed from the X server and not painted
    // into an image, so the effects of the window and its background are in the picture.
    class MenuLook : public EditorDesktop
    {
    protected:
        // The open menu's window as the screen shows it, also written for review.
        juce::Image grabMenu (juce::Component& menuWindow, const juce::String& fileName)
        {
            // Paint what is pending now, then let the X server show it.
            uitest::pumpMessages (40);
            if (auto* peer = menuWindow.getPeer())
                peer->performAnyPendingRepaintsNow();
            uitest::pumpMessages (60);
            // The grab covers exactly the window's bounds, so the row bounds inside the window can
            // be used directly as image coordinates.
            auto image = screenpixels::grab (menuWindow.getScreenBounds());
            juce::PNGImageFormat png;
            auto file = editortest::outputFolder().getChildFile (fileName);
            // A JUCE FileOutputStream opens an existing file at its end. Without deleting it
            // first, the new picture would be written behind the old one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            png.writeImageToStream (image, out);
            return image;
        }

        juce::Rectangle<int> rowOf (juce::Component& menuWindow, const juce::PopupMenu& menu, const juce::String& text)
        {
            // The text has to be an item of this menu: the index goes straight to the child lookup
            // and the result is used without a check.
            return menuWindow.getChildComponent (itemIndexOf (menu, text))->getBounds();
        }

        juce::Component* openEdgeMenu (juce::PopupMenu& menuOut)
        {
            setPlainValue (*processor, paramids::scHpfFreq, 100.0f);
            uitest::pumpMessages (60);
            // The copy is taken after the high-pass frequency is set and just before the click, so
            // that it matches the menu that opens. Callers use it to find rows by their text.
            menuOut = display().lineMenu (DetectorEqDisplay::highPass);
            window->click (display(), { xOf (100.0), 0.22f * graphHeight() }, uitest::TestWindow::right());
            uitest::pumpUntil ([] { return openMenuWindow() != nullptr; });
            // Null if no menu came up in time; callers assert on it before they use the window.
            return openMenuWindow();
        }

        // Puts the pointer on a row and returns the screen grab with it highlighted.
        juce::Image hover (juce::Component& menuWindow, juce::Rectangle<int> row, const juce::String& fileName)
        {
            auto& pointer = uitest::XTestPointer::instance();
            const auto centre = menuWindow.localPointToGlobal (row.getCentre());
            // As when picking an item, the pointer arrives from one pixel to the left, so the row
            // gets a real mouse move and lights up.
            pointer.moveTo (centre.translated (-1, 0));
            uitest::pumpMessages (40);
            pointer.moveTo (centre);
            uitest::pumpMessages (120);
            return grabMenu (menuWindow, fileName);
        }
    };
} // namespace

TEST_F (MenuLook, WithoutTranslucentWindowsTheCardIsOpaqueAndSquare)
{
    // With translucent windows the card may have another shape and colour at its edge, so these
    // pixel checks apply just where the window system can't blend.
    if (juce::Desktop::canUseSemiTransparentWindows())
        GTEST_SKIP() << "the window system composes translucent menus";

    juce::PopupMenu menu;
    auto* menuWindow = openEdgeMenu (menu);
    ASSERT_NE (menuWindow, nullptr);
    const auto image = grabMenu (*menuWindow, "menu-edge.png");
    ASSERT_TRUE (image.isValid());
    const int w = image.getWidth(), h = image.getHeight();

    // The four outermost pixels must have the outline's colour. With rounded corners they would
    // lie outside the outline and show something else.
    for (auto corner : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, 0), juce::Point<int> (0, h - 1), juce::Point<int> (w - 1, h - 1) })
        EXPECT_LE (uitest::colourDistance (image.getPixelAt (corner.x, corner.y), kBoxLine), 3) << "square outline at " << corner.toString();

    // The border strip above the first item: the card colour it has over the graph.
    const auto fill = kFadeBlack.overlaidWith (kBoxFillTranslucent);
    for (auto p : { juce::Point<int> (w / 2, 2), juce::Point<int> (3, h / 2), juce::Point<int> (w - 4, h - 3), juce::Point<int> (12, 3) })
        EXPECT_LE (uitest::colourDistance (image.getPixelAt (p.x, p.y), fill), 3) << p.toString();
}

TEST_F (MenuLook, LinkFiltersLinesUpWithTheOtherItems)
{
    juce::PopupMenu menu;
    auto* menuWindow = openEdgeMenu (menu);
    ASSERT_NE (menuWindow, nullptr);
    const auto linkRow = rowOf (*menuWindow, menu, "Link Filters");
    // Despite its name this is the row of "Show Curves", an ordinary item that serves as the model
    // for the link row.
    const auto resetRow = rowOf (*menuWindow, menu, "Show Curves");
    const auto editRow = rowOf (*menuWindow, menu, "Edit Frequency...");

    // Text: same left edge, same ink height ("Link F" and "Show C" both reach
    // ascender height and neither descends).
    const auto plain = grabMenu (*menuWindow, "menu-edge-rows.png");
    // Taken two pixels below the top edge in the middle, in the strip above the first item, where
    // neither text nor highlight can be.
    const auto background = plain.getPixelAt (plain.getWidth() / 2, 2);
    // Looks at the first 60 pixels of the row, enough for the start of the text, and keeps
    // whatever stands further right out of the measurement.
    const auto linkInk = inkIn (plain, linkRow.withWidth (juce::jmin (linkRow.getWidth(), 60)), background);
    const auto resetInk = inkIn (plain, resetRow.withWidth (juce::jmin (resetRow.getWidth(), 60)), background);
    ASSERT_FALSE (linkInk.isEmpty());
    ASSERT_FALSE (resetInk.isEmpty());
    EXPECT_EQ (linkInk.getX(), resetInk.getX()) << "same left edge";
    // Each height is taken relative to its own row, since the two rows lie at different places in
    // the menu.
    EXPECT_EQ (linkInk.getY() - linkRow.getY(), resetInk.getY() - resetRow.getY()) << "same cap line";
    EXPECT_NEAR (linkInk.getHeight(), resetInk.getHeight(), 1) << "same font size (round letters overshoot by a pixel)";

    // Left of the padlock the row is exactly a standard item with this text.
    juce::Image reference (juce::Image::RGB, linkRow.getWidth(), linkRow.getHeight(), false);
    {
        juce::Graphics g (reference);
        g.fillAll (background);
        // Draws a plain item with the same text through the menu's own look and feel,
        // unhighlighted and on the same background, as the picture the link row has to match.
        juce::PopupMenu::Item standard ("Link Filters");
        menuWindow->getLookAndFeel().drawPopupMenuItemWithOptions (g, reference.getBounds(), false, standard, juce::PopupMenu::Options());
    }
    // (The menu's outline runs through the row's first column.)
    const auto referenceInk = inkIn (reference, reference.getBounds().withTrimmedLeft (2), background, 40);
    // Ends one pixel past the reference text, so that the padlock isn't counted as ink, and skips
    // two columns for the outline. Subtracting the row's position turns menu coordinates into row
    // coordinates, the ones the reference uses. The lower limit of 40 also takes in fainter edge
    // pixels.
    const auto rowInk = inkIn (plain, linkRow.withWidth (referenceInk.getRight() + 1).withTrimmedLeft (2), background, 40)
                        - linkRow.getPosition();
    EXPECT_EQ (rowInk, referenceInk) << "same font and place as a standard item";
    EXPECT_LE (uitest::colourDistance (farthestFrom (plain, linkRow.withWidth (referenceInk.getRight() + 1).withTrimmedLeft (2), background),
                                       farthestFrom (reference, reference.getBounds(), background)), 6) << "same colour";

    // Highlight: the same span of the row in the same colour.
    const auto linkLit = hover (*menuWindow, linkRow, "menu-edge-link-highlighted.png");
    // The pointer moves from one row to the other, so each picture has its own row lit, and each
    // span is searched for inside that row.
    const auto editLit = hover (*menuWindow, editRow, "menu-edge-edit-highlighted.png");
    const auto linkSpan = uitest::boundsOfColour (linkLit, kHighlight, 4, linkRow);
    const auto editSpan = uitest::boundsOfColour (editLit, kHighlight, 4, editRow);
    ASSERT_FALSE (linkSpan.isEmpty());
    ASSERT_FALSE (editSpan.isEmpty());
    EXPECT_EQ (linkSpan.getX(), editSpan.getX());
    EXPECT_EQ (linkSpan.getRight(), editSpan.getRight());
    // Heights are compared but not the vertical positions, because the two rows stand at different
    // places in the menu.
    EXPECT_EQ (linkSpan.getHeight(), editSpan.getHeight());
}

TEST_F (MenuLook, ThePresetsHeaderIsLegible)
{
    // The preset is saved before the menu is built, so both the copy and the live menu list it.
    ASSERT_TRUE (processor->presetManager.savePreset ("one"));
    juce::StringArray names;
    const auto menu = editor->createPresetMenu (names);
    window->click (access->presetButton(), access->presetButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (uitest::pumpUntil ([] { return openMenuWindow() != nullptr; }));
    auto* menuWindow = openMenuWindow();
    const auto image = grabMenu (*menuWindow, "menu-presets.png");
    const auto background = image.getPixelAt (image.getWidth() / 2, 2);
    const auto header = rowOf (*menuWindow, menu, "Presets");
    const auto text = farthestFrom (image, header, background);
    // 4.5 to 1 is the usual WCAG minimum for normal text. The text's strongest pixel is used, so
    // thin, smoothed letters don't lower the result.
    EXPECT_GE (contrast (text, background), 4.5) << text.toDisplayString (false) << " on " << background.toDisplayString (false);
}
