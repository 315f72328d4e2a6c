#include "KnobTestRig.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the repaints a component asks for (it is painted through this object
    // while installed, so it paints nothing itself then).
    struct RepaintProbe : juce::CachedComponentImage
    {
        int requests = 0;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++requests; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++requests; return true; }
        void releaseResources() override {}
    };

    // The THRESHOLD knob at the default window size: 178 x 101, so its ring square
    // leaves empty corners left and right.
    struct GlowKnobSliderTest : ::testing::Test
    {
        GlowKnobSliderTest()
        {
            uitest::setUpBigKnob (knob, lookAndFeel);
            knob.setBounds (40, 40, 178, 101);
            background.addAndMakeVisible (knob);
            window = std::make_unique<uitest::TestWindow> (background);
        }

        ~GlowKnobSliderTest() override
        {
            window.reset();
            knob.setLookAndFeel (nullptr);
        }

        KnobTextLookAndFeel lookAndFeel;
        juce::Component background;
        GlowKnobSlider knob;
        std::unique_ptr<uitest::TestWindow> window;
    };
}

TEST_F (GlowKnobSliderTest, RingSquareIsRecordedByThePaint)
{
    // R = 101 / 2 - 4 = 46.5; side 2 x 1.02 x R = 94.86 around the centre (89, 50.5).
    EXPECT_EQ (knob.ringBounds, juce::Rectangle<float> (94.86f, 94.86f).withCentre ({ 89.0f, 50.5f }).toNearestInt());
}

TEST_F (GlowKnobSliderTest, CornerOutsideTheRingDoesNotLight)
{
    window->move (knob, { 6.0f, 8.0f });
    EXPECT_TRUE (knob.isMouseOver (true));
    EXPECT_FALSE (knob.ringHover);
    EXPECT_FALSE (knob.isRingLit());
}

TEST_F (GlowKnobSliderTest, MovingOntoTheRingLightsAndRepaints)
{
    window->move (knob, { 6.0f, 8.0f });
    auto* probe = new RepaintProbe(); // owned by the knob while installed
    knob.setCachedComponentImage (probe);
    window->move (knob, { 8.0f, 9.0f });
    probe->requests = 0;
    window->move (knob, { 10.0f, 9.0f }); // still off the ring: nothing to redraw
    EXPECT_EQ (probe->requests, 0);

    window->move (knob, { 89.0f, 9.0f }); // on the track at twelve o'clock
    EXPECT_TRUE (knob.ringHover);
    EXPECT_TRUE (knob.isRingLit());
    EXPECT_GT (probe->requests, 0);
    knob.setCachedComponentImage (nullptr);

    // The lit accent is the brightened amber; the plain amber is gone.
    const auto image = uitest::snapshot (knob);
    EXPECT_GT (uitest::countColour (image, kAmber.brighter (0.18f), 6), 20);
    EXPECT_EQ (uitest::countColour (image, kAmber, 2), 0);
}

TEST_F (GlowKnobSliderTest, LeavingTheKnobDropsTheHighlight)
{
    window->move (knob, { 89.0f, 9.0f });
    ASSERT_TRUE (knob.ringHover);
    window->move (background, { 10.0f, 10.0f });
    EXPECT_FALSE (knob.ringHover);
    EXPECT_FALSE (knob.isRingLit());

    const auto image = uitest::snapshot (knob);
    EXPECT_GT (uitest::countColour (image, kAmber, 2), 20);
}

TEST_F (GlowKnobSliderTest, HeldButtonKeepsTheKnobLitOutsideTheRing)
{
    window->move (knob, { 89.0f, 9.0f });
    window->press (knob, { 89.0f, 9.0f });
    window->drag (knob, { 4.0f, 9.0f });
    EXPECT_TRUE (knob.isRingLit());
    window->release (knob, { 4.0f, 9.0f });
}
