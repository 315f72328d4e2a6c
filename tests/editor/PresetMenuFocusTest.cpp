// The preset bar leaves the keyboard with the graph: after a click on one of
// its buttons, and after the preset menu closes however it was closed, the
// arrow keys nudge the threshold instead of landing on the bar. Real window,
// real pointer and real keys.

#include "EditorTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "support/MenuWindows.h"
#include "ui/UiTestSupport.h"

using editortest::plainValue;
using editortest::setPlainValue;

namespace
{
    constexpr unsigned long kUpKey = 0xff52;     // X keysym Up
    constexpr unsigned long kEscapeKey = 0xff1b; // X keysym Escape
    constexpr double kUpStepDb = 0.5;            // one Up press on the graph

    // The menu window's row of the first top-level item with this text (separators and headers count).
    juce::Component* rowOf (juce::Component& menuWindow, const juce::PopupMenu& sameMenu, const juce::String& text)
    {
        int index = 0;
        for (juce::PopupMenu::MenuItemIterator it (sameMenu); it.next(); ++index)
            if (it.getItem().text == text)
                return index < menuWindow.getNumChildComponents() ? menuWindow.getChildComponent (index) : nullptr;
        return nullptr;
    }

    // One editor in a real window, at -30 dB with a preset "kept" saved there.
    class PresetBarKeyboard : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = std::make_unique<editortest::ScopedHome>();
            processor = std::make_unique<DUVodADAudioProcessor>();
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            editor = std::make_unique<DUVodADAudioProcessorEditor> (*processor);
            access = std::make_unique<EditorTestAccess> (*editor);
            window = std::make_unique<uitest::TestWindow> (*editor, juce::Rectangle<int> (200, 150, 960, 540));
            if (! uitest::XTestPointer::instance().available())
                GTEST_SKIP() << "needs the X server's test extension";

            setPlainValue (*processor, paramids::threshold, -30.0f);
            ASSERT_TRUE (processor->presetManager.savePreset ("kept"));
            uitest::pumpMessages (60);
        }

        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            uitest::pumpMessages (60);
            window.reset();
            access.reset();
            editor.reset();
            uitest::pumpMessages (10);
            processor.reset();
            home.reset();
        }

        double threshold() { return plainValue (*processor, paramids::threshold); }

        void tapUp()
        {
            uitest::XTestPointer::instance().tapKey (kUpKey);
            uitest::pumpMessages (40);
        }

        // A click on empty graph gives the graph the keyboard; Up shows that it has it.
        void giveTheGraphTheKeyboard()
        {
            auto& graph = access->display();
            const juce::Point<float> empty (displaygeometry::xForFrequency (3000.0, (float) graph.getWidth()), 0.12f * (float) graph.getHeight());
            ASSERT_EQ (graph.targetAt (empty), DetectorEqDisplay::none);
            window->click (graph, empty);
            uitest::pumpMessages (40);
            const double before = threshold();
            tapUp();
            ASSERT_NEAR (threshold(), before + kUpStepDb, 0.001) << "the graph has the keyboard";
        }

        void expectUpNudgesTheThreshold (const char* after)
        {
            const double before = threshold();
            tapUp();
            EXPECT_NEAR (threshold(), before + kUpStepDb, 0.001) << "the first Up after " << after << " nudges the threshold";
            EXPECT_TRUE (access->display().hasKeyboardFocus (false));
        }

        void pick (const juce::PopupMenu& sameMenu, const juce::String& item)
        {
            auto* menuWindow = menuwindows::visibleMenuWindow();
            ASSERT_NE (menuWindow, nullptr);
            auto* row = rowOf (*menuWindow, sameMenu, item);
            ASSERT_NE (row, nullptr) << item;

            // The menu ignores a release that comes too soon after it opened.
            uitest::pumpMessages (150);
            auto& pointer = uitest::XTestPointer::instance();
            const auto centre = row->getScreenBounds().getCentre();
            pointer.moveTo (centre.translated (-1, 0));
            uitest::pumpMessages (40);
            pointer.moveTo (centre);
            uitest::pumpMessages (60);
            pointer.button (1, true);
            uitest::pumpMessages (30);
            pointer.button (1, false);
        }

        std::unique_ptr<editortest::ScopedHome> home;
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DUVodADAudioProcessorEditor> editor;
        std::unique_ptr<EditorTestAccess> access;
        std::unique_ptr<uitest::TestWindow> window;
    };
} // namespace

//==============================================================================
// The preset menu

namespace
{
    // How the open preset menu is closed.
    enum class Closing { pickCopy, pickPreset, escapeKey };

    struct ClosingCase
    {
        const char* name;
        Closing closing;
    };

    void PrintTo (const ClosingCase& c, std::ostream* os) { *os << c.name; }

    class PresetMenuFocus : public PresetBarKeyboard, public ::testing::WithParamInterface<ClosingCase>
    {
    protected:
        void close (Closing closing, const juce::PopupMenu& sameMenu)
        {
            switch (closing)
            {
                case Closing::pickCopy:   pick (sameMenu, "Copy A -> B"); break;
                case Closing::pickPreset: pick (sameMenu, "kept"); break;
                case Closing::escapeKey:
                    uitest::pumpMessages (150);
                    uitest::XTestPointer::instance().tapKey (kEscapeKey);
                    break;
            }
        }
    };
} // namespace

TEST_P (PresetMenuFocus, TheFirstKeyAfterTheMenuGoesToTheGraph)
{
    giveTheGraphTheKeyboard(); // -29.5 dB
    if (HasFatalFailure())
        return;
    // Loading the preset takes the threshold back to -30 dB; the rest leave it.
    const double afterMenu = GetParam().closing == Closing::pickPreset ? -30.0 : threshold();

    juce::StringArray names;
    const auto menu = editor->createPresetMenu (names);
    auto& presetButton = access->presetButton();
    window->click (presetButton, presetButton.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (uitest::pumpUntil ([] { return menuwindows::visibleMenuWindow() != nullptr; })) << "the preset menu opened";

    close (GetParam().closing, menu);
    ASSERT_TRUE (uitest::pumpUntil ([] { return menuwindows::visibleMenuWindow() == nullptr; })) << "the menu closed";
    uitest::pumpMessages (120); // the result callback and the window system's focus events
    ASSERT_NEAR (threshold(), afterMenu, 0.001);

    expectUpNudgesTheThreshold ("the menu");
    EXPECT_FALSE (presetButton.hasKeyboardFocus (true));
}

INSTANTIATE_TEST_SUITE_P (Closings, PresetMenuFocus, ::testing::Values (
    ClosingCase { "PickedItem", Closing::pickCopy },
    ClosingCase { "LoadedPreset", Closing::pickPreset },
    ClosingCase { "Escape", Closing::escapeKey }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

//==============================================================================
// The bar's other buttons

namespace
{
    enum class BarButton { previous, next, slotB };

    struct BarButtonCase
    {
        const char* name;
        BarButton button;
    };

    void PrintTo (const BarButtonCase& c, std::ostream* os) { *os << c.name; }

    class BarButtonFocus : public PresetBarKeyboard, public ::testing::WithParamInterface<BarButtonCase>
    {
    protected:
        juce::Button& button (BarButton b)
        {
            switch (b)
            {
                case BarButton::previous: return access->prevPresetButton();
                case BarButton::next:     return access->nextPresetButton();
                case BarButton::slotB:    return access->slotBButton();
            }
            return access->slotBButton();
        }
    };
} // namespace

TEST_P (BarButtonFocus, ArrowKeysStayWithTheGraph)
{
    giveTheGraphTheKeyboard();
    if (HasFatalFailure())
        return;
    auto& clicked = button (GetParam().button);
    window->click (clicked, clicked.getLocalBounds().getCentre().toFloat());
    uitest::pumpMessages (60); // a preset load or slot switch, and the bar's refresh

    expectUpNudgesTheThreshold ("the click");
    EXPECT_FALSE (clicked.hasKeyboardFocus (true));
}

INSTANTIATE_TEST_SUITE_P (Buttons, BarButtonFocus, ::testing::Values (
    BarButtonCase { "PreviousPreset", BarButton::previous },
    BarButtonCase { "NextPreset", BarButton::next },
    BarButtonCase { "SlotB", BarButton::slotB }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });
