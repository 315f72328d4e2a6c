/*
 * Checks the step functions that animate the control box and the fader that dims it when idle. A
 * step takes the present value and a direction and returns the next value with a settled flag; the
 * tests feed each value back in until the flag comes. The fader's timer callback is called by
 * hand, so the tick counts don't depend on real time.
 */
#include "editor/ControlBoxMotion.h"
#include "editor/PanelFader.h"

#include <gtest/gtest.h>

using namespace controlboxmotion;

namespace
{
    template <typename StepFunction>
    int ticksToSettle (float start, StepFunction step)
    {
        // The tick that reports settled is counted too. A step that never settles gives -1 after
        // 999 ticks, which fails the comparison instead of hanging the test.
        float value = start;
        for (int tick = 1; tick < 1000; ++tick)
        {
            const auto next = step (value);
            value = next.value;
            if (next.settled)
                return tick;
        }
        return -1;
    }
}

TEST (ControlBoxMotion, AdvancedPanelOpensAndClosesIn32Ticks)
{
    EXPECT_EQ (ticksToSettle (0.0f, [] (float v) { return stepReveal (v, true); }), 32);
    EXPECT_EQ (ticksToSettle (1.0f, [] (float v) { return stepReveal (v, false); }), 32);
}

TEST (ControlBoxMotion, RevealLandsExactlyOnItsTarget)
{
    float reveal = 0.0f;
    for (;;)
    {
        const auto step = stepReveal (reveal, true);
        reveal = step.value;
        if (step.settled)
            break;
        EXPECT_LT (reveal, 1.0f);
    }
    EXPECT_EQ (reveal, 1.0f);
}

// Falls from 1.0 to 0.4 in 34 ticks, comes back in 17.
TEST (ControlBoxMotion, IdleFadeFallsSlowlyAndRisesFast)
{
    EXPECT_EQ (ticksToSettle (1.0f, [] (float v) { return stepFade (v, false); }), 34);
    EXPECT_EQ (ticksToSettle (kIdleLevel, [] (float v) { return stepFade (v, true); }), 17);
}

TEST (PanelFader, TicksReportTheLevelAndStopWhenSettled)
{
    PanelFader fader;
    bool engaged = false;
    std::vector<float> levels;
    fader.isEngaged = [&] { return engaged; };
    fader.onAlpha = [&] (float level) { levels.push_back (level); };

    // A mouse event is what starts the timer; the 34 callbacks below then match the length of a
    // full fade.
    fader.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       nullptr, nullptr, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_TRUE (fader.isTimerRunning());

    for (int i = 0; i < 34; ++i)
        fader.timerCallback();
    EXPECT_FALSE (fader.isTimerRunning());
    EXPECT_EQ (fader.fadeLevel, kIdleLevel);
    ASSERT_EQ (levels.size(), 34u);
    EXPECT_EQ (levels.back(), kIdleLevel);
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_LT (levels[i], levels[i - 1]);
}

TEST (PanelFader, WithoutAnEngagementTestTheBoxStaysFull)
{
    // isEngaged is left empty, and the level must then rise as if the box were in use.
    PanelFader fader;
    fader.fadeLevel = 0.5f;
    fader.timerCallback();
    EXPECT_GT (fader.fadeLevel, 0.5f);
}
