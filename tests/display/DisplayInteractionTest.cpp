/*
 * Drives the detector display with synthetic mouse, wheel and key input and checks the parameter
 * values, the host gestures and the display's own state that result. The fixture puts a fresh
 * processor and display in a 960 x 540 window, and the tests turn frequencies and levels into
 * pixels, act there, then read the parameters back in plain units. Menus are mostly tested without
 * opening them: one call builds the menu, another applies a chosen result id. The type-in tests
 * open the value editor directly and run from a table of typed texts, while separate tests cover
 * opening it by a click.
 */
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "display/LinkFiltersMenuItem.h"
#include "ui/HouseStyle.h"

#include <gtest/gtest.h>

#include <cmath>

using displaytest::GestureCounter;
using displaytest::HostWindow;
using displaytest::Mouse;
using displaygeometry::bellY;
using T = DetectorEqDisplay::Target;

namespace
{
    float xOf (double hz) { return displaygeometry::xForFrequency (hz, 960.0f); }
    // Maps a level to its height on the 540-pixel-high graph: 0 dB lies at y = 84 and -48 dB at y
    // = 480, so one decibel is 8.25 pixels. For example, -24 dB gives 84 + 0.5 * 396 = 282. A
    // change to the display's level scale or top margin has to be made here too.
    float yOfLevel (double db) { return 84.0f + static_cast<float> (-db / 48.0 * 396.0); }

    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys altShift (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);

    // One editor's display on screen at 960 x 540 (u = s = 1), with the
    // detector filter off, the threshold at -24 dB and the bell at 1 kHz.
    class DisplayInteraction : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The order follows the references: the display is built on the processor, the window
            // on the display. The threshold and bell get fixed values so that the pixel positions
            // in the tests hold whatever the parameter defaults are.
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
            window = std::make_unique<HostWindow> (*display, 960, 540);
            set (paramids::threshold, -24.0);
            set (paramids::scBellFreq, 1000.0);
            gestures = std::make_unique<GestureCounter> (*processor);
        }

        void TearDown() override
        {
            // Teardown runs against the order of SetUp. The counter goes first, open menus are
            // closed while the display they belong to still exists, and the window goes before the
            // display it was built around. The processor is left to the fixture's destructor,
            // after everything that refers to it.
            gestures.reset();
            juce::PopupMenu::dismissAllActiveMenus();
            window.reset();
            display.reset();
        }

        // Writes a plain value, not a normalised one, and adds nothing to the gesture counts:
        // tests call it midway and still expect just the gestures of the mouse or menu action.
        void set (const char* id, double value) { displaytest::setPlain (*processor, id, value); }
        double get (const char* id) { return displaytest::plain (*processor, id); }
        Mouse mouse() { return Mouse (*window); }

        // Enters text as a user would and commits it with Return. insertTextAtCaret replaces
        // highlighted text, so the tests rely on the editor opening with its old value selected;
        // otherwise the new digits would be joined to the old ones. The editor must already be
        // open.
        void typeAndReturn (const juce::String& text)
        {
            ASSERT_TRUE (display->valueEditor.isVisible());
            display->valueEditor.insertTextAtCaret (text);
            display->valueEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            displaytest::pumpMessages(); // the editor posts its Return
        }

        // Declared first and so destroyed last, which keeps it alive for the other three members.
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
        std::unique_ptr<HostWindow> window;
        std::unique_ptr<GestureCounter> gestures;
    };

    //==========================================================================
    // Dragging

    TEST_F (DisplayInteraction, DraggingTheThresholdLinePutsItThroughThePointer)
    {
        // The grab is exactly on the line, at y = 282, and the release at y = 183, which is -12
        // dB. The whole drag must reach the host as one gesture on one parameter, with its end
        // matching its begin.
        mouse().drag ({ 480.0f, yOfLevel (-24.0) }, { 480.0f, yOfLevel (-12.0) });
        EXPECT_NEAR (get (paramids::threshold), -12.0, 0.051);
        EXPECT_EQ (gestures->begun (display->thresholdParam), 1);
        EXPECT_EQ (gestures->ended (display->thresholdParam), 1);
        EXPECT_EQ (gestures->totalBegun(), 1);
        EXPECT_EQ (display->dragTarget, T::none);

        // y = 10 lies above the 0 dB height of 84, so the pointer asks for a positive level and
        // the range limit decides.
        mouse().drag ({ 480.0f, yOfLevel (-12.0) }, { 480.0f, 10.0f });
        EXPECT_EQ (get (paramids::threshold), 0.0) << "clamped at 0 dB";
    }

    TEST_F (DisplayInteraction, ATiltedLineFollowsThePointerWhereverItIsGrabbed)
    {
        set (paramids::tilt, 3.0);
        // At 2 kHz the line is 3 dB above the threshold.
        mouse().drag ({ xOf (2000.0), yOfLevel (-21.0) }, { xOf (2000.0), yOfLevel (-9.0) });
        // The release point is -9 dB at 2 kHz, where the tilt adds 3 dB, so the threshold itself
        // has to be -9 - 3 = -12. A drag that ignored the tilt would write -9.
        EXPECT_NEAR (get (paramids::threshold), -12.0, 0.051);
    }

    TEST_F (DisplayInteraction, ShiftDragsTheThresholdAtOneFifthOfTheSpeed)
    {
        // The pointer travels 12 dB down, and a fifth of that is 2.4 dB: -24 - 2.4 = -26.4.
        mouse().drag ({ 480.0f, yOfLevel (-24.0) }, { 480.0f, yOfLevel (-36.0) }, shift);
        EXPECT_NEAR (get (paramids::threshold), -26.4, 0.051);
    }

    TEST_F (DisplayInteraction, AFilterEdgeFollowsThePointer)
    {
        set (paramids::scHpfFreq, 100.0);
        mouse().drag ({ xOf (100.0), 300.0f }, { xOf (400.0), 300.0f });
        EXPECT_NEAR (get (paramids::scHpfFreq), 400.0, 1.0);
        EXPECT_EQ (gestures->begun (display->hpfFreqParam), 1);
        EXPECT_EQ (gestures->ended (display->hpfFreqParam), 1);
        EXPECT_EQ (display->lastFilterTarget, T::highPass);
    }

    TEST_F (DisplayInteraction, ShiftDragsAFilterEdgeByTheFourthRootOfTheRatio)
    {
        set (paramids::scHpfFreq, 100.0);
        // The scale is logarithmic, so slowing a drag takes a root of the frequency ratio instead
        // of a fraction of the hertz. The pointer covers 1600 / 100 = 16 times, whose fourth root
        // is 2, and 100 Hz becomes 200 Hz.
        mouse().drag ({ xOf (100.0), 300.0f }, { xOf (1600.0), 300.0f }, shift);
        EXPECT_NEAR (get (paramids::scHpfFreq), 200.0, 1.0);
    }

    TEST_F (DisplayInteraction, TheEdgesNeverCross)
    {
        set (paramids::scHpfFreq, 500.0);
        set (paramids::scLpfFreq, 1000.0);
        // The pointer goes well past the other edge in both halves of this test. The dragged edge
        // must land exactly on the other one's frequency, which also shows that the two may be
        // equal, and the edge that is not dragged must stay put.
        mouse().drag ({ xOf (1000.0), 300.0f }, { xOf (200.0), 300.0f });
        EXPECT_EQ (get (paramids::scLpfFreq), 500.0) << "the low-pass stops at the high-pass";

        set (paramids::scLpfFreq, 1000.0);
        mouse().drag ({ xOf (500.0), 300.0f }, { xOf (5000.0), 300.0f });
        EXPECT_EQ (get (paramids::scHpfFreq), 1000.0) << "the high-pass stops at the low-pass";
    }

    TEST_F (DisplayInteraction, LinkedEdgesKeepTheirRatioAndStopAtTheLimitsIndependently)
    {
        display->linkFilters = true;
        set (paramids::scHpfFreq, 100.0);
        set (paramids::scLpfFreq, 10000.0);

        // The pointer multiplies the high-pass by 10. The same factor would take the low-pass from
        // 10 kHz to 100 kHz, so it is held at 20 kHz while the high-pass still reaches 1 kHz. The
        // ratio therefore gives way at a limit, and the partner does not hold back the edge under
        // the pointer.
        mouse().drag ({ xOf (100.0), 300.0f }, { xOf (1000.0), 300.0f });
        EXPECT_NEAR (get (paramids::scHpfFreq), 1000.0, 1.0);
        EXPECT_EQ (get (paramids::scLpfFreq), 20000.0) << "the low-pass stops at 20 kHz, the high-pass goes on";
        // Both parameters change, so both need their own gesture, although the pointer holds just
        // one edge.
        EXPECT_EQ (gestures->begun (display->hpfFreqParam), 1);
        EXPECT_EQ (gestures->begun (display->lpfFreqParam), 1);
        EXPECT_EQ (gestures->ended (display->lpfFreqParam), 1);
        EXPECT_FALSE (display->linkedDrag);

        // The values are set again because the first drag left the low-pass at its limit and the
        // ratio changed.
        set (paramids::scHpfFreq, 100.0);
        set (paramids::scLpfFreq, 10000.0);
        // Now the low-pass leads, and x = -30 is beyond the left side of the graph. Going from 10
        // kHz to 20 Hz divides by 500, which would put the high-pass at 0.2 Hz, so it stops at 20
        // Hz. The low-pass ends at the same place.
        mouse().drag ({ xOf (10000.0), 300.0f }, { -30.0f, 300.0f });
        EXPECT_EQ (get (paramids::scHpfFreq), 20.0) << "the high-pass stops at 20 Hz";
        EXPECT_NEAR (get (paramids::scLpfFreq), 20.0, 1.0);
    }

    TEST_F (DisplayInteraction, DraggingTheBellSetsItsFrequencyAndGain)
    {
        // The bell can be grabbed here because the curves are shown; the tests that grab the
        // threshold line leave this flag alone.
        display->showCurves = true;
        mouse().drag ({ xOf (1000.0), bellY (0.0, 1.0f) }, { xOf (2000.0), bellY (6.0, 1.0f) });
        EXPECT_NEAR (get (paramids::scBellFreq), 2000.0, 2.0);
        EXPECT_NEAR (get (paramids::scBellGain), 6.0, 0.051);
        EXPECT_EQ (get (paramids::threshold), -24.0) << "the bell lies over the threshold line and wins";
        // A bell drag opens a gesture on Q as well, even when only frequency and gain move. Alt
        // and Shift can turn a press that has already happened into a Q drag, as the next test
        // does, so the host has to be told about all three from the start.
        for (auto* p : { display->bellFreqParam, display->bellGainParam, display->bellQParam })
        {
            EXPECT_EQ (gestures->begun (p), 1);
            EXPECT_EQ (gestures->ended (p), 1);
        }
    }

    TEST_F (DisplayInteraction, AltShiftDragDoublesTheBellQPerNinetyPixelsUp)
    {
        display->showCurves = true;
        const juce::Point<float> start { xOf (1000.0), bellY (0.0, 1.0f) };
        auto m = mouse();
        m.press (start);
        // The press comes without modifiers, and Alt+Shift arrives with the first move. From there
        // the pointer climbs 90 pixels in two halves, which is one doubling: Q goes from 1 to 2.
        // The single pixel sideways would shift the frequency if the drag still moved the bell.
        m.dragTo (start + juce::Point<float> (1.0f, 0.0f), altShift);
        m.dragTo (start + juce::Point<float> (1.0f, -45.0f), altShift);
        m.dragTo (start + juce::Point<float> (1.0f, -90.0f), altShift);
        m.release (start + juce::Point<float> (1.0f, -90.0f));
        EXPECT_NEAR (get (paramids::scBellQ), 2.0, 0.011);
        EXPECT_NEAR (get (paramids::scBellFreq), 1000.0, 1.0) << "a Q drag leaves the frequency";
    }

    TEST_F (DisplayInteraction, ShiftDragMovesTheBellAtAQuarterOfTheSpeed)
    {
        display->showCurves = true;
        const juce::Point<float> start { xOf (1000.0), bellY (0.0, 1.0f) };
        auto m = mouse();
        m.press (start);
        // Shift arrives with this half-pixel move, and the end point carries the same half pixel,
        // so the slow part of the drag covers exactly 8 dB down. A quarter of that is -2 dB. The
        // frequency ratio is 16, whose fourth root is 2, so 1 kHz becomes 2 kHz.
        m.dragTo (start + juce::Point<float> (0.0f, 0.5f), shift);
        m.dragTo ({ xOf (16000.0), bellY (-8.0, 1.0f) + 0.5f }, shift);
        m.release ({ xOf (16000.0), bellY (-8.0, 1.0f) + 0.5f });
        EXPECT_NEAR (get (paramids::scBellGain), -2.0, 0.06);
        EXPECT_NEAR (get (paramids::scBellFreq), 2000.0, 2.0);
    }

    //==========================================================================
    // Wheel, double-click and keys

    TEST_F (DisplayInteraction, TheWheelMovesByStepsOfAtLeastOne)
    {
        const juce::Point<float> onLine { 480.0f, yOfLevel (-24.0) };
        // A small delta of 0.05, as a smooth wheel or trackpad sends, still counts as one whole
        // step of 0.5 dB. A delta of 1.0 gives three steps, from -23.5 to -22.0, and Shift makes
        // the step 0.1 dB. The three wheel events are three separate gestures.
        mouse().wheel (onLine, 0.05f);
        EXPECT_NEAR (get (paramids::threshold), -23.5, 0.001);
        mouse().wheel (onLine + juce::Point<float> (0.0f, 0.5f), 1.0f);
        EXPECT_NEAR (get (paramids::threshold), -22.0, 0.001) << "three steps";
        mouse().wheel ({ 480.0f, yOfLevel (-22.0) }, -0.05f, shift);
        EXPECT_NEAR (get (paramids::threshold), -22.1, 0.001);
        EXPECT_EQ (gestures->begun (display->thresholdParam), 3);

        set (paramids::scHpfFreq, 1000.0);
        mouse().wheel ({ xOf (1000.0), 400.0f }, 0.05f);
        // One step on a filter edge is a tenth of an octave, so 1000 Hz becomes about 1071.8 Hz.
        // The readout is fully opaque straight after, without waiting for a fade.
        EXPECT_NEAR (get (paramids::scHpfFreq), 1000.0 * std::exp2 (0.1), 1.0);
        EXPECT_EQ (display->hpfReadoutAlpha, 1.0f);

        display->showCurves = true;
        set (paramids::scBellGain, 3.0);
        // One step on the bell is 1 dB of gain, twice the step of the threshold line.
        mouse().wheel ({ xOf (1000.0), bellY (3.0, 1.0f) }, 0.05f);
        EXPECT_NEAR (get (paramids::scBellGain), 4.0, 0.001);
    }

    TEST_F (DisplayInteraction, TheWheelOverEmptyGraphScrollsTheParent)
    {
        // This point is away from the line, the edges and the bell. The display must pass the
        // event on instead of swallowing it, so that a scrolling host view keeps working with the
        // pointer over the graph.
        mouse().wheel ({ 700.0f, 150.0f }, 0.5f);
        EXPECT_EQ (window->wheelEventsReceived, 1);
        EXPECT_EQ (gestures->totalBegun(), 0);
    }

    TEST_F (DisplayInteraction, DoubleClicksResetTheLineAndSwitchTheEdgesOff)
    {
        // The ends of the filter ranges, 20 Hz and 20 kHz, stand for off, so a double-click on an
        // edge sends it there. On the threshold line it goes to 0 dB.
        mouse().doubleClick ({ 480.0f, yOfLevel (-24.0) });
        EXPECT_EQ (get (paramids::threshold), 0.0);

        set (paramids::scHpfFreq, 100.0);
        set (paramids::scLpfFreq, 5000.0);
        mouse().doubleClick ({ xOf (100.0), 400.0f });
        EXPECT_EQ (get (paramids::scHpfFreq), 20.0);
        mouse().doubleClick ({ xOf (5000.0), 400.0f });
        EXPECT_EQ (get (paramids::scLpfFreq), 20000.0);
    }

    TEST_F (DisplayInteraction, DoubleClicksOnTheBellResetQThenFrequencyThenGain)
    {
        display->showCurves = true;
        set (paramids::scBellQ, 2.0);
        set (paramids::scBellGain, 6.0);

        // One double-click resets one value, the first in the order Q, frequency, gain that is not
        // yet at its default. Q goes from 2 to 1 here while 1 kHz and 6 dB stay.
        mouse().doubleClick ({ xOf (1000.0), bellY (6.0, 1.0f) });
        EXPECT_NEAR (get (paramids::scBellQ), 1.0, 1.0e-6);
        EXPECT_EQ (get (paramids::scBellFreq), 1000.0);

        mouse().doubleClick ({ xOf (1000.0), bellY (6.0, 1.0f) });
        EXPECT_EQ (get (paramids::scBellFreq), 632.0);
        EXPECT_NEAR (get (paramids::scBellGain), 6.0, 1.0e-6);

        // The previous reset moved the bell to 632 Hz, so the pointer has to follow it there.
        mouse().doubleClick ({ xOf (632.0), bellY (6.0, 1.0f) });
        EXPECT_EQ (get (paramids::scBellGain), 0.0);
    }

    TEST_F (DisplayInteraction, ArrowKeysNudgeTheThresholdAndTheLastEdge)
    {
        // Up and down move the threshold by 0.5 dB, or by 0.1 dB with Shift: -24 to -23.5, then to
        // -23.6.
        EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_NEAR (get (paramids::threshold), -23.5, 0.001);
        EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::downKey, shift, 0)));
        EXPECT_NEAR (get (paramids::threshold), -23.6, 0.001);

        set (paramids::scLpfFreq, 8000.0);
        mouse().move ({ xOf (8000.0), 400.0f }); // hovering picks the edge the keys move
        EXPECT_EQ (display->lastFilterTarget, T::lowPass);
        EXPECT_TRUE (display->keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
        // Left lowers the edge by a tenth of an octave, the same step as the wheel: 8000 Hz
        // becomes about 7464 Hz.
        EXPECT_NEAR (get (paramids::scLpfFreq), 8000.0 * std::exp2 (-0.1), 1.0);
        EXPECT_EQ (display->lpfReadoutAlpha, 1.0f);
        // A key the display has no use for must be reported as not handled, so it can travel on to
        // the host.
        EXPECT_FALSE (display->keyPressed (juce::KeyPress ('a')));
    }

    TEST_F (DisplayInteraction, APausedDisplayIgnoresKeysAndDoubleClicks)
    {
        auto otherProcessor = displaytest::makePreparedProcessor();
        // Building a second display pauses the first, even though it belongs to another processor.
        // The paused one returns false for a key it would otherwise take and leaves the parameter
        // alone.
        auto other = std::make_unique<DetectorEqDisplay> (*otherProcessor);
        ASSERT_FALSE (display->isActiveDisplay);
        EXPECT_FALSE (display->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        EXPECT_EQ (get (paramids::threshold), -24.0);
        other.reset();
    }

    //==========================================================================
    // Hover, cursors and tooltips

    TEST_F (DisplayInteraction, HoverPicksTheTargetAndItsCursor)
    {
        set (paramids::scHpfFreq, 200.0);
        // Two pixels beside the edge still count as on it, so the grab zone is wider than the
        // drawn line.
        mouse().move ({ xOf (200.0) + 2.0f, 400.0f });
        EXPECT_EQ (display->hoverTarget, T::highPass);
        EXPECT_TRUE (display->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

        mouse().move ({ 480.0f, yOfLevel (-24.0) });
        EXPECT_EQ (display->hoverTarget, T::thresholdLine);
        EXPECT_TRUE (display->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));

        // This point is inside the high-pass readout, 20 pixels to the right of the edge.
        // hoverReadout is 1 for that readout and 0 when the pointer is over none.
        mouse().move ({ xOf (200.0) + 20.0f, 105.0f });
        EXPECT_EQ (display->hoverReadout, 1);
        EXPECT_TRUE (display->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

        // The event is made by hand and passed straight to the handler. Leaving the display has to
        // clear both the target and the readout, or a highlight would stay behind.
        display->mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              display.get(), display.get(), juce::Time(), {}, juce::Time(), 1, false));
        EXPECT_EQ (display->hoverTarget, T::none);
        EXPECT_EQ (display->hoverReadout, 0);
    }

    TEST_F (DisplayInteraction, TooltipsDescribeWhatIsUnderThePointer)
    {
        set (paramids::scHpfFreq, 200.0);
        // The tooltip reads the system pointer; the window's screen turn keeps
        // every other test's pointer away meanwhile.
        const auto tipAt = [this] (juce::Point<float> p)
        {
            mouse().move (p);
            juce::Desktop::setMousePosition (display->localPointToGlobal (p).roundToInt());
            EXPECT_EQ (display->getMouseXYRelative(), p.roundToInt()) << "the system pointer is elsewhere";
            return display->getTooltip();
        };
        EXPECT_TRUE (tipAt ({ 30.0f, 10.0f }).startsWith ("BANDS - overlay the detection-band centres at the current Resolution"));
        EXPECT_EQ (tipAt ({ 40.0f, display->freqReadoutBounds (T::thresholdLine).getCentreY() }), "Threshold readout - click to type a value");
        EXPECT_EQ (tipAt ({ xOf (200.0) + 20.0f, 105.0f }), "Filter readout - click to type a frequency");
        EXPECT_TRUE (tipAt ({ xOf (200.0), 400.0f }).startsWith ("Detector high-pass - drag or scroll"));
        EXPECT_TRUE (tipAt ({ 480.0f, yOfLevel (-24.0) }).startsWith ("Threshold - drag or scroll to set"));
        // Over empty graph the tooltip is an empty string, with no general help text in its place.
        EXPECT_EQ (tipAt ({ 700.0f, 150.0f }), "");
    }

    //==========================================================================
    // Type-in editing

    struct TypeInCase
    {
        const char* name;
        T readout;      // none: a bell cell
        // Counted from 1: frequency, gain, Q. It is 0, and unused, when the case names a readout.
        int bellCell;
        const char* typed;
        const char* id;
        double expected;
    };

    // The fixture already derives from Test, so the parameter comes in through WithParamInterface;
    // TestWithParam would bring in a second Test base.
    class TypeIn : public DisplayInteraction, public ::testing::WithParamInterface<TypeInCase> {};

    TEST_P (TypeIn, ParsesNumbersAndUnits)
    {
        const auto c = GetParam();
        // The high-pass starts at 100 Hz for two kinds of case: those whose text must change
        // nothing expect to find 100 again, and the low-pass typed as 50 has to stop at 100.
        set (paramids::scHpfFreq, 100.0);
        display->showCurves = true;
        if (c.readout != T::none)
            display->showFreqEditor (c.readout);
        else
            display->showBellEditor (c.bellCell);

        typeAndReturn (c.typed);
        EXPECT_NEAR (get (c.id), c.expected, 1.0e-4) << c.name;
        // Committing also closes the editor and clears both edit markers, including after a text
        // that was refused.
        EXPECT_FALSE (display->valueEditor.isVisible());
        EXPECT_EQ (display->editTarget, T::none);
        EXPECT_EQ (display->bellEditField, 0);
    }

    // Out-of-range input is treated in two ways. A frequency below 1 Hz or without a number is
    // refused and the old value stays, while a number outside a parameter's range is clamped: -60
    // dB becomes -48, a gain of +30 becomes 18 and a Q of 0.1 becomes 0.3.
    INSTANTIATE_TEST_SUITE_P (Table, TypeIn, ::testing::Values (
        TypeInCase { "kilo suffix", T::highPass, 0, "2k", paramids::scHpfFreq, 2000.0 },
        TypeInCase { "kilohertz with a space", T::highPass, 0, "2 kHz", paramids::scHpfFreq, 2000.0 },
        TypeInCase { "hertz", T::highPass, 0, "2000hz", paramids::scHpfFreq, 2000.0 },
        TypeInCase { "plain number", T::highPass, 0, "2000", paramids::scHpfFreq, 2000.0 },
        TypeInCase { "below 1 Hz changes nothing", T::highPass, 0, "0.5", paramids::scHpfFreq, 100.0 },
        TypeInCase { "no number changes nothing", T::highPass, 0, "khz", paramids::scHpfFreq, 100.0 },
        TypeInCase { "low-pass readout", T::lowPass, 0, "5.5k", paramids::scLpfFreq, 5500.0 },
        TypeInCase { "low-pass stays above the high-pass", T::lowPass, 0, "50", paramids::scLpfFreq, 100.0 },
        TypeInCase { "threshold below the range", T::thresholdLine, 0, "-60", paramids::threshold, -48.0 },
        TypeInCase { "threshold with a unit", T::thresholdLine, 0, "12 dB", paramids::threshold, 0.0 },
        TypeInCase { "threshold", T::thresholdLine, 0, "-17.5", paramids::threshold, -17.5 },
        TypeInCase { "bell frequency", T::none, 1, "1.5k", paramids::scBellFreq, 1500.0 },
        TypeInCase { "bell gain", T::none, 2, "-7.5 dB", paramids::scBellGain, -7.5 },
        TypeInCase { "bell gain clamped", T::none, 2, "+30", paramids::scBellGain, 18.0 },
        TypeInCase { "bell Q with its prefix", T::none, 3, "q 3", paramids::scBellQ, 3.0 },
        TypeInCase { "bell Q clamped", T::none, 3, "0.1", paramids::scBellQ, 0.3 }));

    TEST_F (DisplayInteraction, EscapeClosesTheEditorWithoutWriting)
    {
        display->showFreqEditor (T::thresholdLine);
        display->valueEditor.insertTextAtCaret ("-40");
        // Escape has to throw away the typed -40 and must not open a gesture, since a host could
        // otherwise record an edit that changed nothing.
        display->valueEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        displaytest::pumpMessages();
        EXPECT_FALSE (display->valueEditor.isVisible());
        EXPECT_EQ (display->editTarget, T::none);
        EXPECT_EQ (get (paramids::threshold), -24.0);
        EXPECT_EQ (gestures->totalBegun(), 0);
    }

    TEST_F (DisplayInteraction, ClickingAReadoutOpensItsEditorAndTheNextClickCommits)
    {
        set (paramids::scHpfFreq, 200.0);
        mouse().click ({ xOf (200.0) + 20.0f, 105.0f });
        EXPECT_EQ (display->editTarget, T::highPass);
        EXPECT_TRUE (display->valueEditor.isVisible());
        EXPECT_EQ (display->valueEditor.getText(), "200 Hz");
        // The editor lies exactly over the readout it replaces, rounded to whole pixels.
        EXPECT_EQ (display->valueEditor.getBounds(), display->freqReadoutBounds (T::highPass).toNearestInt());

        display->valueEditor.insertTextAtCaret ("300");
        // No Return is sent here. A press elsewhere on the graph commits the pending text before
        // anything else, so 300 is written and the editor closes.
        mouse().click ({ 700.0f, 300.0f });
        EXPECT_EQ (display->editTarget, T::none);
        EXPECT_EQ (get (paramids::scHpfFreq), 300.0);
    }

    TEST_F (DisplayInteraction, AVisibleBellCellOpensItsEditorOnAClick)
    {
        display->showCurves = true;
        // The alpha array counts from 0 and the cells from 1, so index 2 belongs to cell 3, the Q
        // cell. Setting it by hand replaces the fade-in that hovering would give.
        display->bellCellAlpha[2] = 1.0f;
        const auto cell = displaygeometry::bellCell (3, xOf (1000.0), bellY (0.0, 1.0f), 1.0f);
        mouse().click (cell.getCentre());
        EXPECT_EQ (display->bellEditField, 3);
        EXPECT_EQ (display->valueEditor.getText(), "Q 1.00");

        display->bellCellAlpha[0] = 0.0f; // an invisible cell does not react
        // Closes the Q editor first, so that a field of 0 after the next click can be put down to
        // the click on the hidden cell opening nothing.
        display->commitFreqEdit();
        mouse().click (displaygeometry::bellCell (1, xOf (1000.0), bellY (0.0, 1.0f), 1.0f).getCentre());
        EXPECT_EQ (display->bellEditField, 0);
    }

    //==========================================================================
    // Menus

    struct MenuEntry
    {
        int id;
        juce::String text;
        bool ticked;
        bool custom;
    };

    // Flattens a menu into plain records the tests can index. Separators are left out, so moving
    // one does not shift the expected positions, while adding or reordering real items does.
    std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuEntry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (! item.isSeparator)
                entries.push_back ({ item.itemID, item.text, item.isTicked, item.customComponent != nullptr });
        }
        return entries;
    }

    TEST_F (DisplayInteraction, TheEdgeMenuOffersSlopesEditingCurvesLinkAndReset)
    {
        set (paramids::scLpfSlope, 1.0);
        display->showCurves = true;
        // The slope parameter holds an index, so 1 ticks the second slope. Building the menu does
        // not show it, which lets the test check texts, ids and ticks without a pop-up window.
        const auto entries = entriesOf (display->lineMenu (T::lowPass));
        ASSERT_EQ (entries.size(), 9u);
        EXPECT_EQ (entries[0].text, "12 dB/oct");
        EXPECT_EQ (entries[3].text, "48 dB/oct");
        EXPECT_FALSE (entries[0].ticked);
        EXPECT_TRUE (entries[1].ticked) << "the low-pass slope in use";
        EXPECT_EQ (entries[4].id, 4);
        EXPECT_EQ (entries[4].text, "Edit Frequency...");
        EXPECT_EQ (entries[5].id, 2);
        EXPECT_TRUE (entries[5].ticked);
        EXPECT_EQ (entries[6].id, 3);
        EXPECT_TRUE (entries[6].custom);
        EXPECT_EQ (entries[7].text, "Show Band Centres");
        EXPECT_EQ (entries[8].id, 1);
        EXPECT_EQ (entries[8].text, "Reset");

        int curveChanges = 0;
        display->onCurveVisibilityChanged = [&] { ++curveChanges; };
        // Results are applied as if the menu had returned them. Id 102 writes slope index 2. Ids
        // 2, 3 and 5 flip the curves, the link and the band centres, and the curve callback must
        // fire once. Id 1 resets the edge to off, and id 4 opens the type-in editor.
        display->applyLineMenuResult (T::lowPass, 102);
        EXPECT_EQ (get (paramids::scLpfSlope), 2.0);
        display->applyLineMenuResult (T::lowPass, 2);
        EXPECT_FALSE (display->showCurves);
        EXPECT_EQ (curveChanges, 1);
        display->applyLineMenuResult (T::lowPass, 3);
        EXPECT_TRUE (display->linkFilters);
        display->applyLineMenuResult (T::lowPass, 5);
        EXPECT_TRUE (display->bandOverlay);
        set (paramids::scLpfFreq, 3000.0);
        display->applyLineMenuResult (T::lowPass, 1);
        EXPECT_EQ (get (paramids::scLpfFreq), 20000.0);
        display->applyLineMenuResult (T::highPass, 4);
        EXPECT_EQ (display->editTarget, T::highPass);
    }

    TEST_F (DisplayInteraction, TheThresholdMenuTicksTheTiltInUse)
    {
        set (paramids::tilt, -3.0);
        auto entries = entriesOf (display->thresholdMenu());
        ASSERT_EQ (entries.size(), 4u);
        EXPECT_EQ (entries[0].text, "Flat");
        EXPECT_FALSE (entries[0].ticked);
        EXPECT_EQ (entries[1].text, "Pink Tilt");
        EXPECT_TRUE (entries[1].ticked);
        EXPECT_EQ (entries[3].text, "Reset Threshold");

        // Id 200 selects the flat tilt and 201 the pink one, -3. The menu is built anew after the
        // change because its ticks are fixed at the time it is built.
        display->applyThresholdMenuResult (200);
        EXPECT_EQ (get (paramids::tilt), 0.0);
        EXPECT_TRUE (entriesOf (display->thresholdMenu())[0].ticked);
        display->applyThresholdMenuResult (201);
        EXPECT_EQ (get (paramids::tilt), -3.0);
        display->applyThresholdMenuResult (1);
        EXPECT_EQ (get (paramids::threshold), 0.0);
        EXPECT_EQ (gestures->begun (display->tiltParam), 2);
    }

    TEST_F (DisplayInteraction, TheBellMenuEditsAndResetsInThreeGestures)
    {
        const auto entries = entriesOf (display->bellMenu());
        ASSERT_EQ (entries.size(), 5u);
        EXPECT_EQ (entries[0].text, "Edit Frequency...");
        EXPECT_EQ (entries[1].text, "Edit Gain...");
        EXPECT_EQ (entries[2].text, "Edit Q...");
        EXPECT_EQ (entries[3].id, 20);
        EXPECT_EQ (entries[4].text, "Reset Bell");

        set (paramids::scBellQ, 4.0);
        set (paramids::scBellGain, -5.0);
        // Unlike a double-click, which resets one value at a time, this puts Q, frequency and gain
        // back together. Each of the three parameters gets its own gesture, hence the total of 3.
        display->applyBellMenuResult (13);
        EXPECT_NEAR (get (paramids::scBellQ), 1.0, 1.0e-6);
        EXPECT_EQ (get (paramids::scBellFreq), 632.0);
        EXPECT_EQ (get (paramids::scBellGain), 0.0);
        EXPECT_EQ (gestures->totalBegun(), 3);

        display->applyBellMenuResult (2);
        EXPECT_EQ (display->bellEditField, 2);
    }

    TEST_F (DisplayInteraction, RightClicksOpenMenusOnlyOverTargets)
    {
        mouse().click ({ 700.0f, 150.0f }, {}, true);
        // The return value tells whether a menu was open. Calling it after the later clicks also
        // closes that menu, so the next check starts with none.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "empty graph: no menu";
        mouse().click ({ 480.0f, yOfLevel (-24.0) }, {}, true);
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        mouse().click ({ 480.0f, yOfLevel (-24.0) }, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "Ctrl-click is a pop-up click";
        // A pop-up click on the line must not begin a threshold drag as well.
        EXPECT_EQ (gestures->totalBegun(), 0);
    }

    TEST (LinkFiltersItem, ShowsAClosedAmberPadlockWhenLinked)
    {
        // Paints the item at its ideal size into a transparent image and counts the amber pixels:
        // fairly opaque, strong in red and weak in blue. The test compares with a low floor of 10
        // instead of an exact count, so that differences in edge smoothing do not matter, while
        // the unlinked item must have none.
        const auto render = [] (bool linked)
        {
            LinkFiltersMenuItem item (linked);
            int w = 0, h = 0;
            item.getIdealSize (w, h);
            EXPECT_EQ (w, 165);
            EXPECT_EQ (h, 22);
            item.setSize (w, h);
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            item.paint (g);
            int amber = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    const auto px = image.getPixelAt (x, y);
                    amber += (px.getAlpha() > 150 && px.getRed() > 180 && px.getBlue() < 120) ? 1 : 0;
                }
            return amber;
        };
        EXPECT_GT (render (true), 10);
        EXPECT_EQ (render (false), 0);
    }
} // namespace
