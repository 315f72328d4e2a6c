// The gallery: the real plug-in editor in a real window on the virtual screen,
// inside the window as every host shows it (so it paints through its own
// compositor, as it does for users), driven by the X server's own pointer and
// keyboard into the states a user
// reaches (panels open, menus and tooltips shown, switches lit, values being
// typed), read back from the screen and compared with its reference picture in
// tests/reference-images (gallery-*.png). Every picture is also written to the
// build's test-output folder for review.
//
// Nothing moves in these pictures: no audio runs, so the graph is idle; each
// picture waits until the Advanced panel's slide and the control box's fade
// have settled; a text being typed has its blinking caret hidden.

#include "editor/EditorTestSupport.h"
#include "support/MenuWindows.h"
#include "support/ReferenceImage.h"
#include "support/ScreenPixels.h"
#include "ui/KnobTestRig.h"
#include "ui/UiTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"

#include <functional>

namespace
{
    using editortest::setPlainValue;

    // Another program's window behind the plug-in, where a menu hangs out of it.
    struct ForeignWindow : juce::Component
    {
        explicit ForeignWindow (juce::Rectangle<int> screenBounds)
        {
            setOpaque (true);
            setBounds (screenBounds);
            addToDesktop (0);
            setVisible (true);
        }
        ~ForeignWindow() override { removeFromDesktop(); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffd6d9dd)); }
    };

    // The open pop-up menu's window, if any.
    juce::Component* openMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
                return c;
        return nullptr;
    }

    class EditorGallery;

    // The host's window: the editor is its child, as in every plug-in host and
    // the stand-alone app. An editor that is a window of its own paints
    // straight into the window's image, whose origin is wherever the pending
    // repaints start; the renderer draws a diagonal edge (the resize corner's
    // lines) a little differently from one origin to another, so the same
    // scene could end with different pixels depending on how repaints merged.
    // Inside a parent the editor paints through its compositor, whose frame
    // always starts at the editor's origin.
    struct HostWindow : juce::Component
    {
        explicit HostWindow (juce::Component& editor, juce::Rectangle<int> screenBounds)
        {
            addAndMakeVisible (editor);
            editor.setBounds (screenBounds.withZeroOrigin());
        }
    };

    // Where the test window parks the pointer: a screen corner.
    constexpr juce::Point<int> kParkedPointer { 1915, 1075 };

    struct Scene
    {
        const char* name;
        juce::Rectangle<int> window;               // the editor's window on the screen
        // Drives the editor into the scene's state; returns the screen area to compare.
        std::function<juce::Rectangle<int> (EditorGallery&)> drive;
        bool foreignWindowBehind = false;
    };

    void PrintTo (const Scene& scene, std::ostream* os) { *os << scene.name; }

    class EditorGallery : public ::testing::TestWithParam<Scene>
    {
    public:
        void SetUp() override
        {
            home = std::make_unique<editortest::ScopedHome>();
            screenTurn = std::make_unique<testscreen::Turn>();
            ASSERT_TRUE (uitest::XTestPointer::instance().available()) << "needs the X server's test extension";

            processor = std::make_unique<DUVodADAudioProcessor>();
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            editor.reset (dynamic_cast<DUVodADAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            access = std::make_unique<EditorTestAccess> (*editor);

            // The pointer leaves wherever an earlier test put it before the window
            // opens: a window opening under it would see it enter and fade its box.
            uitest::XTestPointer::instance().moveTo (kParkedPointer);
            uitest::pumpMessages (20);

            const auto& scene = GetParam();
            if (scene.foreignWindowBehind)
            {
                foreign = std::make_unique<ForeignWindow> (juce::Rectangle<int> (0, 0, 1920, 1080));
                uitest::pumpMessages (40); // shown and painted before the editor opens over it
                ASSERT_TRUE (foreign->isShowing());
            }
            host = std::make_unique<HostWindow> (*editor, scene.window);
            window = std::make_unique<uitest::TestWindow> (*host, scene.window);
        }

        void TearDown() override
        {
            if (holdingAButton)
                window->release (*editor, {});
            juce::PopupMenu::dismissAllActiveMenus();
            uitest::pumpMessages (40);
            window.reset();
            host.reset();
            foreign.reset();
            access.reset();
            editor.reset();
            uitest::pumpMessages (10);
            if (processor != nullptr)
                processor->releaseResources();
            processor.reset();
            screenTurn.reset();
            home.reset();
        }

        //==============================================================================
        // Real pointer and keyboard.

        void click (juce::Component& c, juce::ModifierKeys buttons = uitest::TestWindow::left())
        {
            window->click (c, c.getLocalBounds().getCentre().toFloat(), buttons);
        }

        void moveTo (juce::Component& c) { window->move (c, c.getLocalBounds().getCentre().toFloat()); }

        // The pointer rests in the control box where nothing lights up under it,
        // so the box stays fully opaque.
        void restInTheBox() { moveTo (access->thresholdLabel()); }

        // Opens the Advanced panel and waits until the box has slid into place.
        void openAdvanced()
        {
            click (access->advancedToggle());
            EXPECT_TRUE (uitest::pumpUntil ([this] { return ! access->revealTimerRunning(); }, 5000))
                << "the Advanced panel never settled";
            restInTheBox();
        }

        void turnHoverHelpOn() { click (access->helpButton()); }

        juce::Component& openMenu (juce::Component& opener, juce::ModifierKeys buttons = uitest::TestWindow::left())
        {
            click (opener, buttons);
            auto* menuWindow = menuwindows::waitForMenuWindow();
            if (menuWindow == nullptr)
            {
                ADD_FAILURE() << "no menu opened";
                return *editor;
            }
            return *menuWindow;
        }

        // Picks a row of the open menu with the real pointer.
        void pickMenuRow (juce::Component& menuWindow, const juce::PopupMenu& sameMenu, const juce::String& text)
        {
            int index = 0, found = -1;
            for (juce::PopupMenu::MenuItemIterator it (sameMenu); it.next(); ++index)
                if (it.getItem().text == text)
                    found = index;
            ASSERT_GE (found, 0) << text;
            ASSERT_LT (found, menuWindow.getNumChildComponents());
            // The menu is a window of its own: the test pointer goes there directly.
            const auto centre = menuWindow.getChildComponent (found)->getScreenBounds().getCentre();
            auto& pointer = uitest::XTestPointer::instance();
            uitest::pumpMessages (150); // the menu ignores a release that comes too soon after it opened
            pointer.moveTo (centre.translated (-1, 0));
            uitest::pumpMessages (40);
            pointer.moveTo (centre);
            uitest::pumpMessages (60);
            pointer.button (1, true);
            uitest::pumpMessages (30);
            pointer.button (1, false);
            ASSERT_TRUE (uitest::pumpUntil ([] { return openMenuWindow() == nullptr; })) << "the menu stayed open";
            uitest::pumpMessages (120);
        }

        // The hover-help tip once it shows; nullptr (a failure) if none does.
        juce::Component* waitForTooltip()
        {
            auto* tip = access->tooltipWindow();
            const bool shown = tip != nullptr && uitest::pumpUntil ([tip] { return tip->isVisible(); }, 3000);
            EXPECT_TRUE (shown) << "no tooltip appeared";
            return shown ? tip : nullptr;
        }

        //==============================================================================
        // Settling and reading the screen.

        // Waits until nothing on screen moves any more and every repaint has reached the screen.
        void settle()
        {
            ASSERT_TRUE (uitest::pumpUntil ([this] {
                return ! access->revealTimerRunning() && ! access->panelFader().isTimerRunning();
            }, 5000)) << "the control box never settled";
            uitest::pumpMessages (80);
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* peer = juce::Desktop::getInstance().getComponent (i)->getPeer())
                    peer->performAnyPendingRepaintsNow();
            uitest::pumpMessages (60);
        }

        juce::Rectangle<int> onScreen (juce::Component& c, int margin = 0)
        {
            return c.getScreenBounds().expanded (margin);
        }

        juce::Rectangle<int> wholeWindow() { return editor->getScreenBounds(); }

        bool holdingAButton = false;
        std::unique_ptr<testscreen::Turn> screenTurn;
        std::unique_ptr<editortest::ScopedHome> home;
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DUVodADAudioProcessorEditor> editor;
        std::unique_ptr<EditorTestAccess> access;
        std::unique_ptr<ForeignWindow> foreign;
        std::unique_ptr<HostWindow> host;
        std::unique_ptr<uitest::TestWindow> window;
    };

    //==============================================================================
    // The scenes.

    const juce::Rectangle<int> kMinimum { 0, 0, 720, 405 }, kSmall { 0, 0, 960, 540 }, kDefault { 0, 0, 1440, 810 };

    juce::Rectangle<int> idle (EditorGallery& g) { return g.wholeWindow(); }

    juce::Rectangle<int> advancedOpen (EditorGallery& g)
    {
        g.openAdvanced();
        return g.wholeWindow();
    }

    // The pointer on the ATTACK knob's ring lights it.
    juce::Rectangle<int> knobRingHovered (EditorGallery& g)
    {
        g.openAdvanced();
        auto& knob = g.access->attackKnob();
        g.window->move (knob, { (float) knob.getWidth() * 0.5f, (float) knob.ringBounds.getY() + 2.0f });
        EXPECT_TRUE (knob.ringHover) << "the ring is not lit";
        return g.onScreen (g.access->knobPanel()).getUnion (g.onScreen (g.access->advancedPanel()));
    }

    // A click on the RELEASE value opens its text box; a value is being typed.
    juce::Rectangle<int> knobValueBeingTyped (EditorGallery& g)
    {
        auto& knob = g.access->releaseKnob();
        auto* label = uitest::valueLabelOf (knob);
        EXPECT_NE (label, nullptr);
        if (label == nullptr)
            return {};
        g.window->click (*label, label->getLocalBounds().getCentre().toFloat());
        auto* box = label->getCurrentTextEditor();
        EXPECT_NE (box, nullptr) << "the click opened no text box";
        if (box == nullptr)
            return {};
        g.window->type ("250", false);
        EXPECT_TRUE (uitest::pumpUntil ([box] { return box->getText() == "250"; })) << "the typed keys went elsewhere";
        box->setCaretVisible (false);
        return g.onScreen (g.access->knobPanel());
    }

    juce::Rectangle<int> knobsAtTheirEnds (EditorGallery& g)
    {
        setPlainValue (*g.processor, paramids::threshold, -48.0f);
        setPlainValue (*g.processor, paramids::attack, 100.0f);
        setPlainValue (*g.processor, paramids::release, 10.0f);
        return g.onScreen (g.access->knobPanel());
    }

    juce::Rectangle<int> valueCellsSet (EditorGallery& g)
    {
        setPlainValue (*g.processor, paramids::output, 6.0f);
        setPlainValue (*g.processor, paramids::depthAmt, 50.0f);
        setPlainValue (*g.processor, paramids::stereoLink, 0.0f);
        setPlainValue (*g.processor, paramids::msBalance, 25.0f);
        g.openAdvanced();
        return g.onScreen (g.access->advancedPanel());
    }

    // After an edit undo is lit and redo dimmed; curves hidden, hover help on, and
    // the pointer on undo shows its tip.
    juce::Rectangle<int> topBarHoveredWithHelp (EditorGallery& g)
    {
        setPlainValue (*g.processor, paramids::threshold, -30.0f);
        EXPECT_TRUE (uitest::pumpUntil ([&g] { return g.access->undoButton().isEnabled(); })) << "the edit made no undo step";
        g.click (g.access->curveToggle());
        g.turnHoverHelpOn();
        g.moveTo (g.access->undoButton());
        auto* tip = g.waitForTooltip();
        if (tip == nullptr)
            return {};
        const auto bar = g.onScreen (g.access->undoButton()).getUnion (g.onScreen (g.access->slotBButton()));
        return bar.getUnion (g.onScreen (*tip)).expanded (4);
    }

    juce::Rectangle<int> undoPressed (EditorGallery& g)
    {
        setPlainValue (*g.processor, paramids::threshold, -30.0f);
        EXPECT_TRUE (uitest::pumpUntil ([&g] { return g.access->undoButton().isEnabled(); })) << "the edit made no undo step";
        auto& undo = g.access->undoButton();
        g.moveTo (undo);
        g.window->press (undo, undo.getLocalBounds().getCentre().toFloat());
        g.holdingAButton = true;
        EXPECT_TRUE (undo.isDown());
        return g.onScreen (undo).getUnion (g.onScreen (g.access->slotBButton())).expanded (4);
    }

    // AUTO GAIN, EXTERNAL, DELTA switched on; PEAK chosen, pointer still on it.
    juce::Rectangle<int> stripSwitchedOn (EditorGallery& g)
    {
        g.click (g.access->autoGainButton());
        g.click (g.access->sourceButton());
        g.click (g.access->deltaButton());
        g.click (g.access->detectorModeButton());
        EXPECT_TRUE (g.access->autoGainButton().getToggleState() && g.access->deltaButton().getToggleState());
        EXPECT_EQ (g.access->sourceButton().getButtonText(), "EXTERNAL");
        EXPECT_EQ (g.access->detectorModeButton().getButtonText(), "PEAK");
        const auto strip = g.onScreen (g.access->autoGainButton()).getUnion (g.onScreen (g.access->detectorModeButton()));
        return strip.withLeft (g.wholeWindow().getX()).withRight (g.wholeWindow().getRight()).expanded (0, 2)
                    .getIntersection (g.wholeWindow());
    }

    // The pointer on DELTA, still off.
    juce::Rectangle<int> stripSwitchHovered (EditorGallery& g)
    {
        g.moveTo (g.access->deltaButton());
        return g.onScreen (g.access->deltaButton(), 2);
    }

    // The control box hidden for a clear view of the graph; its toggle stays, lit.
    juce::Rectangle<int> controlBoxHidden (EditorGallery& g)
    {
        g.click (g.access->boxToggle());
        EXPECT_FALSE (g.access->knobPanel().isVisible()) << "the box did not hide";
        EXPECT_TRUE (g.access->boxToggle().active);
        const auto box = g.onScreen (g.access->knobPanel()).getUnion (g.onScreen (g.access->boxToggle()));
        return box.withLeft (g.wholeWindow().getX()).withRight (g.wholeWindow().getRight()).withBottom (g.wholeWindow().getBottom());
    }

    juce::Rectangle<int> presetMenuOpen (EditorGallery& g)
    {
        auto& menu = g.openMenu (g.access->presetButton());
        return g.onScreen (menu, 4).getUnion (g.onScreen (g.access->presetButton(), 4));
    }

    // The menu of the graph's low-pass edge, opened near the window's right edge,
    // reaches past it over another window.
    juce::Rectangle<int> graphMenuHangingOut (EditorGallery& g)
    {
        setPlainValue (*g.processor, paramids::scLpfFreq, 15000.0f);
        uitest::pumpMessages (60);
        auto& graph = g.access->display();
        const juce::Point<float> onTheEdge (displaygeometry::xForFrequency (15000.0, (float) graph.getWidth()),
                                            0.22f * (float) graph.getHeight());
        EXPECT_EQ (graph.targetAt (onTheEdge), DetectorEqDisplay::lowPass);
        g.window->click (graph, onTheEdge, uitest::TestWindow::right());
        auto* menu = menuwindows::waitForMenuWindow();
        EXPECT_NE (menu, nullptr) << "no menu opened";
        if (menu == nullptr)
            return {};
        EXPECT_GT (menu->getScreenBounds().getRight(), g.wholeWindow().getRight()) << "the menu stayed inside the window";
        const auto windowsRightPart = g.wholeWindow().withLeft (g.wholeWindow().getRight() - 200);
        return g.onScreen (*menu, 16).getUnion (windowsRightPart);
    }

    juce::Rectangle<int> tooltipOfACell (EditorGallery& g)
    {
        g.turnHoverHelpOn();
        g.openAdvanced();
        auto& cell = g.access->linkCell(); // its value text takes the pointer, its caption does not
        g.window->move (cell, cell.valueArea.getCentre().toFloat());
        auto* tip = g.waitForTooltip();
        return tip == nullptr ? juce::Rectangle<int>() : g.onScreen (cell).getUnion (g.onScreen (*tip)).expanded (6);
    }

    // A window in the screen's bottom-right corner: the tip goes above the pointer.
    juce::Rectangle<int> tooltipNearTheScreenCorner (EditorGallery& g)
    {
        g.turnHoverHelpOn();
        g.moveTo (g.access->sourceButton());
        auto* tip = g.waitForTooltip();
        if (tip != nullptr)
        {
            EXPECT_LT (tip->getScreenBounds().getBottom(), juce::Desktop::getMousePosition().y) << "the tip is not above the pointer";
        }
        return tip == nullptr ? juce::Rectangle<int>() : g.onScreen (g.access->sourceButton()).getUnion (g.onScreen (*tip)).expanded (6);
    }

    juce::Rectangle<int> namePanelTyping (EditorGallery& g)
    {
        juce::StringArray names;
        const auto menu = g.editor->createPresetMenu (names);
        auto& menuWindow = g.openMenu (g.access->presetButton());
        g.pickMenuRow (menuWindow, menu, "Save As...");
        auto* panel = g.access->namePanel();
        EXPECT_NE (panel, nullptr) << "Save As opened no name panel";
        if (panel == nullptr)
            return {};
        g.window->type ("my preset", false);
        EXPECT_TRUE (uitest::pumpUntil ([panel] { return panel->nameEditor.getText() == "my preset"; }))
            << "the typed keys went elsewhere";
        panel->nameEditor.setCaretVisible (false);
        g.window->park();
        return g.wholeWindow();
    }

    // The tab hangs from the middle of the top edge; a fixed area, so a tab that moves shows.
    juce::Rectangle<int> brandTabLarge (EditorGallery& g)
    {
        const auto window = g.wholeWindow();
        return juce::Rectangle<int> (480, 80).withCentre ({ window.getCentreX(), window.getY() + 40 });
    }

    const Scene kScenes[] = {
        { "Minimum720x405", kMinimum, idle },
        { "Small960x540AdvancedClosed", kSmall, idle },
        { "Small960x540AdvancedOpen", kSmall, advancedOpen },
        { "Default1440x810AdvancedClosed", kDefault, idle },
        { "Default1440x810AdvancedOpen", kDefault, advancedOpen },
        { "KnobRingHovered", kSmall, knobRingHovered },
        { "KnobValueBeingTyped", kSmall, knobValueBeingTyped },
        { "KnobsAtTheirEnds", kSmall, knobsAtTheirEnds },
        { "ValueCells", kSmall, valueCellsSet },
        { "TopBarWithHoverHelp", kSmall, topBarHoveredWithHelp },
        { "UndoPressed", kSmall, undoPressed },
        { "StripSwitchedOn", kSmall, stripSwitchedOn },
        { "StripSwitchHovered", kSmall, stripSwitchHovered },
        { "ControlBoxHidden", kSmall, controlBoxHidden },
        { "PresetMenu", kSmall, presetMenuOpen },
        { "GraphMenuHangingOut", kMinimum, graphMenuHangingOut, true },
        { "TooltipOfACell", kSmall, tooltipOfACell },
        { "TooltipNearTheScreenCorner", { 1200, 675, 720, 405 }, tooltipNearTheScreenCorner },
        { "NamePanel", kSmall, namePanelTyping },
        { "BrandTab1920x1080", { 0, 0, 1920, 1080 }, brandTabLarge },
    };

    // "Default1440x810AdvancedOpen" -> "gallery-default-1440x810-advanced-open"
    juce::String referenceName (const juce::String& sceneName)
    {
        juce::String name ("gallery");
        for (int i = 0; i < sceneName.length(); ++i)
        {
            const auto c = sceneName[i];
            const auto before = i > 0 ? sceneName[i - 1] : juce::juce_wchar (0);
            const bool sizeInside = before == 'x' && i > 1 && juce::CharacterFunctions::isDigit (sceneName[i - 2]);
            const bool wordStart = juce::CharacterFunctions::isUpperCase (c)
                                   || (juce::CharacterFunctions::isDigit (c) && juce::CharacterFunctions::isLetter (before)
                                       && ! sizeInside);
            if (wordStart)
                name << "-";
            name << juce::String::charToString (juce::CharacterFunctions::toLowerCase (c));
        }
        return name;
    }
} // namespace

TEST_P (EditorGallery, MatchesItsReference)
{
    const auto& scene = GetParam();
    const auto area = scene.drive (*this);
    ASSERT_FALSE (area.isEmpty()) << "the scene was not reached";
    settle();
    const auto picture = screenpixels::grab (area.getIntersection ({ 0, 0, 1920, 1080 }));
    ASSERT_TRUE (picture.isValid()) << "nothing read back from the screen";
    referenceimage::expectMatches (picture, referenceName (scene.name));
}

INSTANTIATE_TEST_SUITE_P (Scenes, EditorGallery, ::testing::ValuesIn (kScenes),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
