/*
 * Checks which of several open displays animates, and with it which engine runs its analyser. The
 * displays share static state: a list of instances kept in order of last activity and a pointer to
 * the active one. Opening or clicking a display makes it active and pauses the one before, and
 * closing the active one hands the role to the last in the list. Hiding stops the work but keeps
 * the role. Since that state outlives a test, each test has to destroy its displays. The last
 * tests cover the screen refresh callback, which estimates the refresh period and counts frames.
 */
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/CurveMotion.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using displaytest::HostWindow;
using displaytest::Mouse;

namespace
{
    // One plug-in instance with its editor's display in a window of its own.
    struct OpenEditor
    {
        // The initialisers run in this order, and each one uses the member before it: the display
        // is built on the processor, the window on the display.
        std::unique_ptr<DUVodADAudioProcessor> processor = displaytest::makePreparedProcessor();
        std::unique_ptr<DetectorEqDisplay> display = std::make_unique<DetectorEqDisplay> (*processor);
        std::unique_ptr<HostWindow> window = std::make_unique<HostWindow> (*display, 960, 540);

        ~OpenEditor()
        {
            // The window goes before the display it shows, and the display before the processor,
            // which is destroyed with the remaining members after this body.
            window.reset();
            display.reset();
        }

        bool animates() const
        {
            // The flag, the timer and the engine's analyser switch have to agree: a display with a
            // running timer but no analysis would not count as animating.
            return display->animating && display->isTimerRunning() && processor->engine.analyserOn.load();
        }

        bool paused() const
        {
            // Also requires that the active role is gone. A display that is hidden while active
            // has stopped too, but is not paused in this sense.
            return ! display->isActiveDisplay && ! display->animating && ! display->isTimerRunning()
                   && ! processor->engine.analyserOn.load();
        }
    };

    int animatingCount()
    {
        int count = 0;
        for (auto* d : DetectorEqDisplay::s_instances)
            count += d->animating ? 1 : 0;
        return count;
    }

    TEST (DisplayGating, AConstructedDisplayIsActiveBeforeItIsShown)
    {
        // There is no window here, so the display is active from its constructor on, without
        // waiting to become visible.
        auto processor = displaytest::makePreparedProcessor();
        auto display = std::make_unique<DetectorEqDisplay> (*processor);
        EXPECT_TRUE (display->isActiveDisplay);
        EXPECT_TRUE (display->animating);
        EXPECT_TRUE (display->isTimerRunning());
        EXPECT_TRUE (processor->engine.analyserOn.load());
        EXPECT_EQ (DetectorEqDisplay::s_active, display.get());

        // The processor is kept alive past the display, so its switch can still be read. The empty
        // list also shows that no earlier test left a display behind.
        display.reset();
        EXPECT_FALSE (processor->engine.analyserOn.load()) << "closing the editor stops the analysis";
        EXPECT_TRUE (DetectorEqDisplay::s_instances.isEmpty());
        EXPECT_EQ (DetectorEqDisplay::s_active, nullptr);
    }

    TEST (DisplayGating, TwoEditorsOpenClickAndClose)
    {
        auto first = std::make_unique<OpenEditor>();
        ASSERT_TRUE (first->display->isShowing());
        EXPECT_TRUE (first->animates());

        // Opening a second editor pauses the first.
        auto second = std::make_unique<OpenEditor>();
        EXPECT_TRUE (second->animates());
        EXPECT_TRUE (first->paused());
        EXPECT_EQ (animatingCount(), 1);

        // A click on the paused one only makes it active again: no drag starts
        // and no parameter moves, even on the threshold line.
        const double thresholdBefore = displaytest::plain (*first->processor, paramids::threshold);
        // Works on the first window while the second display is active, so the press arrives at a
        // paused display.
        Mouse mouse (*first->window);
        mouse.press ({ 480.0f, 84.0f });
        EXPECT_TRUE (first->animates());
        EXPECT_TRUE (second->paused());
        EXPECT_EQ (first->display->dragTarget, DetectorEqDisplay::none);
        // The rest of the gesture counts too: the press that woke the display must not turn into a
        // drag once the pointer moves.
        mouse.dragTo ({ 480.0f, 300.0f });
        mouse.release ({ 480.0f, 300.0f });
        EXPECT_EQ (displaytest::plain (*first->processor, paramids::threshold), thresholdBefore);

        // Closing the active editor hands activity to the other one.
        first.reset();
        EXPECT_TRUE (second->display->isActiveDisplay);
        EXPECT_TRUE (second->animates());
        EXPECT_EQ (DetectorEqDisplay::s_active, second->display.get());
    }

    TEST (DisplayGating, ThreeEditorsHandActivityToTheMostRecentlyActive)
    {
        auto a = std::make_unique<OpenEditor>();
        auto b = std::make_unique<OpenEditor>();
        auto c = std::make_unique<OpenEditor>();
        EXPECT_TRUE (c->animates());
        EXPECT_TRUE (a->paused());
        EXPECT_TRUE (b->paused());

        // The click moves A to the end of the list: A, B, C becomes B, C, A. The order of the list
        // is what decides who follows when A closes.
        Mouse (*a->window).click ({ 300.0f, 400.0f });
        EXPECT_TRUE (a->animates());
        EXPECT_TRUE (b->paused());
        EXPECT_TRUE (c->paused());
        ASSERT_EQ (DetectorEqDisplay::s_instances.size(), 3);
        EXPECT_EQ (DetectorEqDisplay::s_instances[0], b->display.get());
        EXPECT_EQ (DetectorEqDisplay::s_instances[1], c->display.get());
        EXPECT_EQ (DetectorEqDisplay::s_instances[2], a->display.get());

        // C was active before A: it resumes when A closes, B stays paused.
        a.reset();
        EXPECT_TRUE (c->animates());
        EXPECT_TRUE (b->paused());

        // Hiding the active editor stops its animation but hands nothing over.
        c->window->setVisible (false);
        EXPECT_FALSE (c->display->isShowing());
        EXPECT_FALSE (c->display->isTimerRunning());
        EXPECT_FALSE (c->processor->engine.analyserOn.load());
        EXPECT_TRUE (b->paused());
        // B stays paused although nothing else animates now: C is hidden but still holds the
        // active role.
        EXPECT_EQ (animatingCount(), 0);

        // Showing it again resumes it.
        c->window->setVisible (true);
        EXPECT_TRUE (c->animates());
        EXPECT_TRUE (b->paused());

        // B is the last display left, so it takes over even though it was paused through all the
        // steps before.
        c.reset();
        EXPECT_TRUE (b->animates());
    }

    TEST (DisplayGating, HidingTheOnlyEditorStopsItAndShowingItAgainResumes)
    {
        OpenEditor only;
        ASSERT_TRUE (only.animates());
        // Hides the display itself and leaves its window open, unlike the test above, which hides
        // the window. Either way the work stops and the role stays.
        only.display->setVisible (false);
        EXPECT_FALSE (only.display->isTimerRunning());
        EXPECT_FALSE (only.processor->engine.analyserOn.load());
        EXPECT_TRUE (only.display->isActiveDisplay);
        only.display->setVisible (true);
        EXPECT_TRUE (only.animates());
    }

    TEST (DisplayGating, AnimationStartSkipsWhatTheRingsHeldBefore)
    {
        auto first = std::make_unique<OpenEditor>();
        auto second = std::make_unique<OpenEditor>(); // pauses the first
        auto& engine = first->processor->engine;
        // Moves the write positions on as if audio had kept arriving while the display was paused.
        // The two values differ so that a mix-up of the rings would show.
        engine.inputRingWrite.store (5000);
        engine.scRingWrite.store (700);

        Mouse (*first->window).click ({ 300.0f, 400.0f });
        // Waking up sets the read and consumed positions to the write position, so the animation
        // begins with fresh samples instead of the 5000 and 700 older ones.
        EXPECT_EQ (engine.inputRingRead.load(), 5000u);
        EXPECT_EQ (engine.inputRingConsumed.load(), 5000u);
        EXPECT_EQ (engine.scRingRead.load(), 700u);
        EXPECT_EQ (engine.scRingConsumed.load(), 700u);
    }

    TEST (DisplayGating, TwoDisplaysOnOneProcessorKeepTheAnalysisOnWhenOneCloses)
    {
        auto processor = displaytest::makePreparedProcessor();
        auto older = std::make_unique<DetectorEqDisplay> (*processor);
        auto newer = std::make_unique<DetectorEqDisplay> (*processor);
        // Both displays share one analyser switch. The closing display turns its analysis off, but
        // the older one takes over, so the switch has to end up on.
        newer.reset();
        EXPECT_TRUE (older->animating);
        EXPECT_TRUE (processor->engine.analyserOn.load());
    }

    struct DivisorCase
    {
        // The rate of the simulated screen, and the number of refreshes that should share one
        // repaint.
        double refreshHz;
        uint32_t expectedDivisor;
    };

    class RefreshDivisor : public ::testing::TestWithParam<DivisorCase> {};

    TEST_P (RefreshDivisor, ThinsOutRepaintsOnFastScreens)
    {
        const auto c = GetParam();
        auto processor = displaytest::makePreparedProcessor();
        DetectorEqDisplay display (*processor);
        // The refresh callback ignores calls while the timer is stopped, so the counts below would
        // mean nothing without this.
        ASSERT_TRUE (display.isTimerRunning());

        const double period = 1.0 / c.refreshHz;
        // Feeds 200 evenly spaced timestamps, enough for the estimated period to settle within 0.1
        // % of the real one. The callback counts each of them, the first included.
        for (int i = 0; i < 200; ++i)
            display.handleVBlank (10.0 + i * period);
        EXPECT_NEAR (display.vblankPeriodSec, period, period * 1.0e-3);
        EXPECT_EQ (display.vblankCounter, 200u);
        EXPECT_EQ (static_cast<uint32_t> (curvemotion::refreshDivisor (display.vblankPeriodSec)), c.expectedDivisor);
    }

    // Fast screens are brought down to roughly 60 repaints a second: 240 / 4 is 60 and 144 / 2 is
    // 72. A 30 Hz screen keeps a divisor of 1, as there is nothing to leave out.
    INSTANTIATE_TEST_SUITE_P (Table, RefreshDivisor, ::testing::Values (
        DivisorCase { 60.0, 1 }, DivisorCase { 120.0, 2 }, DivisorCase { 144.0, 2 }, DivisorCase { 240.0, 4 }, DivisorCase { 30.0, 1 }));

    TEST (RefreshCallback, CountsNothingWhileTheTimerIsStopped)
    {
        auto processor = displaytest::makePreparedProcessor();
        auto first = std::make_unique<DetectorEqDisplay> (*processor);
        auto second = std::make_unique<DetectorEqDisplay> (*processor); // pauses the first
        first->handleVBlank (1.0);
        // Two calls 16 ms apart would be an ordinary refresh interval, yet neither is counted
        // while the second display holds the active role.
        first->handleVBlank (1.016);
        EXPECT_EQ (first->vblankCounter, 0u);
    }
} // namespace
