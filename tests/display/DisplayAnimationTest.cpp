/*
 * Steps the display's animation by calling its timer callback directly and checks what a tick does
 * to the curves, the glide counter and the readout opacities. The fixture plays the part of the
 * audio thread: it stores peaks in the engine's atomics, a tick takes them and puts the holds back
 * to their reset values, and the test then reads the display's fields. A test that needs a steady
 * level therefore stores it again before the next tick. A new display starts inside a glide, so
 * the tests of normal rise and fall first tick until morphFrames is 0.
 */
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/CurveMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    class AnimationTick : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
            display->setSize (960, 540);
        }

        duvodad::DynamicEQEngine& engine() { return processor->engine; }

        // What the audio thread reports for the detection bands.
        void holdDetectorLevels (float (*level) (int))
        {
            // Covers the 30 bands of the freshly prepared layout; later entries keep what they
            // had. The level comes through a plain function pointer, so the lambdas passed in
            // cannot capture anything.
            for (int b = 0; b < 30; ++b)
                engine().detLevelHoldDb[b].store (level (b));
        }

        void holdReductions (float (*cut) (int))
        {
            for (int b = 0; b < 30; ++b)
                engine().grHoldDb[b].store (cut (b));
        }

        // Runs ticks back to back without refilling the holds: with a count above 1, the first
        // tick takes the stored peaks and the later ones find the reset values, -120 dB for levels
        // and 0 dB for reductions.
        void tick (int count = 1)
        {
            for (int i = 0; i < count; ++i)
                display->timerCallback();
        }

        // Publishes a band grid the way the engine does, under its sequence counter.
        void publishGrid (int count, double spacingOct)
        {
            auto& e = engine();
            const int seq = e.gridSeq.load();
            // The counter is odd while the two fields are being changed and even again afterwards,
            // for example 4, 5, 6. A reader that meets an odd value refuses the grid, so count and
            // spacing are taken as a pair.
            e.gridSeq.store (seq + 1);
            e.pubBandCount.store (count);
            e.pubSpacingOct.store (spacingOct);
            e.gridSeq.store (seq + 2);
        }

        // Declared before the display because members are destroyed in reverse order: the display,
        // built on this processor, has to go first.
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
    };

    TEST_F (AnimationTick, TheFirstTickTakesTheEnginesValuesDirectly)
    {
        // Band 29 gets -58 dB, so the whole ramp stays above the -80 dB floor and should arrive
        // unchanged.
        holdDetectorLevels ([] (int b) { return -2.0f * static_cast<float> (b); });
        holdReductions ([] (int b) { return b == 12 ? 4.5f : 0.0f; });
        tick();

        EXPECT_TRUE (display->hasHistory);
        EXPECT_EQ (display->analysisCountSeen, 30);
        EXPECT_DOUBLE_EQ (display->analysisStepSeen, 1.0 / 3.0);
        EXPECT_EQ (display->gridSnapshot.count, 30);
        EXPECT_EQ (display->gridCountSeen, 30);
        for (int k = 0; k < 30; ++k)
            EXPECT_FLOAT_EQ (display->inputCurve[k], std::max (-2.0f * k, -80.0f));
        EXPECT_FLOAT_EQ (display->reductionCurve[12], 4.5f);
        EXPECT_FLOAT_EQ (display->reductionCurve[11], 0.0f);

        // Each peak is taken once: the holds are back at their reset values.
        EXPECT_EQ (engine().detLevelHoldDb[3].load(), -120.0f);
        EXPECT_EQ (engine().grHoldDb[12].load(), 0.0f);
        EXPECT_EQ (engine().analyzerPeakDb[3].load(), -120.0f);
    }

    TEST_F (AnimationTick, LevelsAreShownBetweenMinus80And0Decibels)
    {
        // One level above the range and the rest below it: 6 dB is cut to 0 and -100 dB is raised
        // to -80. The first tick sets the curve without smoothing, so the limits show up exactly.
        holdDetectorLevels ([] (int b) { return b == 4 ? 6.0f : -100.0f; });
        tick();
        EXPECT_EQ (display->inputCurve[4], 0.0f);
        EXPECT_EQ (display->inputCurve[5], -80.0f);
    }

    TEST_F (AnimationTick, CurvesRiseFastAndFallSlowlyOnceTheStartGlideIsOver)
    {
        holdDetectorLevels ([] (int) { return -40.0f; });
        tick();
        EXPECT_EQ (display->morphFrames, 7) << "a new layout glides for eight ticks";

        // The first tick already used up one of the eight glide ticks; these seven use up the
        // rest. The level is stored again on each pass, since otherwise the curve would start
        // falling towards the floor.
        for (int i = 0; i < 7; ++i)
        {
            holdDetectorLevels ([] (int) { return -40.0f; });
            tick();
        }
        ASSERT_EQ (display->morphFrames, 0);
        ASSERT_FLOAT_EQ (display->inputCurve[10], -40.0f);

        holdDetectorLevels ([] (int) { return -20.0f; });
        tick();
        // A rise covers 85 % of the distance in one tick: from -40 towards -20 that is 17 dB,
        // which gives -23. The previous curve keeps the value from before the tick.
        EXPECT_NEAR (display->inputCurve[10], -40.0f + 20.0f * 0.85f, 1.0e-4);
        EXPECT_FLOAT_EQ (display->inputCurvePrev[10], -40.0f);

        const float risen = display->inputCurve[10];
        holdDetectorLevels ([] (int) { return -60.0f; });
        tick();
        // A fall covers 14 % of the distance: from -23 towards -60 that is 5.18 dB, which gives
        // about -28.18.
        EXPECT_NEAR (display->inputCurve[10], risen + (-60.0f - risen) * 0.14f, 1.0e-4);
    }

    TEST_F (AnimationTick, SwitchingTheLinkModeGlidesForEighteenTicks)
    {
        holdReductions ([] (int) { return 0.0f; });
        // Nine ticks outlast the opening glide of eight. No refill is needed, as a taken reduction
        // hold resets to the 0 dB wanted here.
        tick (9);
        ASSERT_EQ (display->morphFrames, 0);

        displaytest::setPlain (*processor, paramids::linkMode, 1.0);
        holdReductions ([] (int) { return 10.0f; });
        tick();
        // The first tick after the switch is already part of the glide: a tenth of the way from 0
        // to 10 dB, and 17 of the 18 ticks left.
        EXPECT_NEAR (display->reductionCurve[5], 1.0f, 1.0e-5) << "10 % of the way";
        EXPECT_EQ (display->morphFrames, 17);

        for (int i = 0; i < 17; ++i)
        {
            holdReductions ([] (int) { return 10.0f; });
            tick();
        }
        EXPECT_EQ (display->morphFrames, 0);
        // Each gliding tick leaves 90 % of the remaining distance, so after 18 ticks 0.9^18, about
        // 0.15, is left and the curve stands near 8.5 dB. The glide ends by its count and not by
        // reaching the target.
        EXPECT_NEAR (display->reductionCurve[5], 10.0f * (1.0f - std::pow (0.9f, 18.0f)), 1.0e-3);
    }

    TEST_F (AnimationTick, ANewAnalysisLayoutIsResampledAndGlides)
    {
        for (int i = 0; i < 10; ++i)
        {
            holdDetectorLevels ([] (int b) { return -static_cast<float> (b); });
            tick();
        }
        ASSERT_EQ (display->morphFrames, 0);
        ASSERT_FLOAT_EQ (display->inputCurve[20], -20.0f);

        // Half the spacing: twice the bands, each read from the old curve at its frequency.
        engine().lastGridSpacingOct = 1.0 / 6.0;
        // The detector still reports 30 bands at a third of an octave, while the curve is about to
        // have 60 points at a sixth.
        holdDetectorLevels ([] (int b) { return -static_cast<float> (b); });
        tick();

        ASSERT_EQ (display->analysisCountSeen, 60);
        EXPECT_DOUBLE_EQ (display->analysisStepSeen, 1.0 / 6.0);
        EXPECT_EQ (display->morphFrames, 7);
        for (int k : { 6, 10, 32, 59 })
        {
            // Where the old curve stood at this frequency: point k lies at index k / 2, held at
            // the last band. Point 59 would be at 29.5 and reads band 29, so -29 dB.
            const float start = -std::min (static_cast<float> (k) / 2.0f, 29.0f);
            // The new target comes from the nearest detector band instead of a blend of two, again
            // held at band 29: lround (29.5) is 30 and is brought back to 29.
            const float target = -static_cast<float> (std::min<long> (std::lround (k / 2.0), 29));
            EXPECT_NEAR (display->inputCurve[k], start + (target - start) * 0.1f, 1.0e-4) << k;
            EXPECT_EQ (display->inputCurvePrev[k], display->inputCurve[k]) << "no interpolation across the change";
        }
    }

    TEST_F (AnimationTick, ANewDetectionGridResamplesTheReduction)
    {
        holdReductions ([] (int b) { return static_cast<float> (b) * 0.5f; });
        // Uses up the opening glide. The stored reductions last for the first tick, so the curve
        // sinks afterwards, and the loop below stores them again on each pass until it has climbed
        // back.
        tick (10);
        for (int i = 0; i < 10; ++i)
        {
            holdReductions ([] (int b) { return static_cast<float> (b) * 0.5f; });
            tick();
        }
        ASSERT_NEAR (display->reductionCurve[20], 10.0f, 1.0e-3);

        // A grid twice as fine, while the analysis layout changes too.
        publishGrid (60, 1.0 / 6.0);
        engine().lastGridSpacingOct = 1.0 / 6.0;
        tick();
        EXPECT_EQ (display->gridCountSeen, 60);
        EXPECT_DOUBLE_EQ (display->gridStepSeen, 1.0 / 6.0);
        // Band 41 sits at index 20.5 of the old grid; its target is 0 this tick.
        const float start = (20.0f * 0.5f + 21.0f * 0.5f) * 0.5f;
        // Bands 20 and 21 held 10 and 10.5 dB, so the resampled start is 10.25. One gliding tick
        // towards 0 leaves 90 % of it, 9.225 dB.
        EXPECT_NEAR (display->reductionCurve[41], start * 0.9f, 1.0e-3);
    }

    TEST_F (AnimationTick, APrepareAtANewRateChangesTheLayoutAndGlides)
    {
        tick (10);
        ASSERT_EQ (display->analysisCountSeen, 30);
        // Preparing at 32 kHz leaves 29 bands instead of 30. That change of count alone has to be
        // noticed as a new layout and start a glide.
        processor->prepareToPlay (32000.0, 512);
        tick();
        EXPECT_EQ (display->analysisCountSeen, 29);
        EXPECT_EQ (display->gridSnapshot.count, 29);
        EXPECT_GE (display->morphFrames, 7);
    }

    TEST_F (AnimationTick, TheSidechainDrivesTheInputCurveWhenConnected)
    {
        displaytest::setPlain (*processor, paramids::extSc, 1.0);
        tick();
        // The parameter asks for the external side-chain, but the engine does not report it in use
        // yet, so it counts as missing.
        EXPECT_TRUE (display->scMissing);
        EXPECT_FALSE (display->scActive);

        engine().extScInUse.store (true);
        // Three different levels show which source feeds which curve: the input curve heads for
        // the -12 dB analyser peak and not the -50 dB detector hold, while the side-chain curve
        // takes -30.
        engine().analyzerPeakDb[7].store (-12.0f);
        engine().scAnalyzerPeakDb[7].store (-30.0f);
        engine().detLevelHoldDb[7].store (-50.0f);
        tick();
        EXPECT_TRUE (display->scActive);
        EXPECT_FALSE (display->scMissing);
        EXPECT_FLOAT_EQ (display->scCurve[7], -30.0f) << "set directly when the side-chain appears";
        EXPECT_EQ (engine().scAnalyzerPeakDb[7].load(), -120.0f);
        // This is still the second tick of the opening glide, so the step is 10 % and not the 85 %
        // of a normal rise.
        EXPECT_NEAR (display->inputCurve[7], display->inputCurvePrev[7] + (-12.0f - display->inputCurvePrev[7]) * 0.1f, 1.0e-4);

        displaytest::setPlain (*processor, paramids::extSc, 0.0);
        // Turning the parameter off is enough to end the side-chain display, even though the
        // engine's in-use flag is still set.
        tick();
        EXPECT_FALSE (display->scActive);
        EXPECT_FALSE (display->scMissing);
    }

    TEST_F (AnimationTick, ReadoutsAppearQuicklyAndFadeSlowly)
    {
        display->dragTarget = DetectorEqDisplay::highPass;
        tick();
        EXPECT_NEAR (display->hpfReadoutAlpha, 0.35f, 1.0e-6);
        EXPECT_EQ (display->lpfReadoutAlpha, 0.0f);
        tick();
        // Each tick covers 35 % of what is missing to full opacity: 0.35, then 0.5775.
        EXPECT_NEAR (display->hpfReadoutAlpha, 0.35f + 0.65f * 0.35f, 1.0e-6);

        display->dragTarget = DetectorEqDisplay::none;
        const float shown = display->hpfReadoutAlpha;
        tick();
        EXPECT_NEAR (display->hpfReadoutAlpha, shown * 0.94f, 1.0e-6);
        tick (60);
        // Scaling by 0.94 alone would leave about 0.013 after these 61 fading ticks. The exact 0
        // shows that a small remainder is dropped.
        EXPECT_EQ (display->hpfReadoutAlpha, 0.0f);

        // With no drag target set, a linked drag brings up both filter readouts.
        display->linkedDrag = true;
        tick();
        EXPECT_GT (display->hpfReadoutAlpha, 0.3f);
        EXPECT_GT (display->lpfReadoutAlpha, 0.3f);
    }

    TEST_F (AnimationTick, EveryTickNotifiesTheEditor)
    {
        int ticks = 0;
        display->onAnimationTick = [&ticks] { ++ticks; };
        tick (3);
        EXPECT_EQ (ticks, 3);
        // The ticks follow each other at once here, yet the interval stays within 10 to 100 ms.
        EXPECT_GE (display->tickIntervalMs, 10.0);
        EXPECT_LE (display->tickIntervalMs, 100.0);
    }

    TEST_F (AnimationTick, AGridBeingWrittenIsNotTaken)
    {
        tick();
        ASSERT_EQ (display->gridSnapshot.count, 30);
        engine().gridSeq.store (engine().gridSeq.load() + 1); // odd: a write in progress
        engine().pubBandCount.store (12);
        EXPECT_FALSE (display->gridSnapshot.readFrom (engine()));
        EXPECT_EQ (display->gridSnapshot.count, 30);
    }

    TEST (CurveMotionRules, ResamplingInterpolatesOnTheOldLayout)
    {
        const float old[] = { 0.0f, -10.0f, -20.0f, -30.0f };
        // Position 1.25 lies a quarter of the way from -10 to -20. Positions before the first or
        // after the last point return that end value.
        EXPECT_FLOAT_EQ (curvemotion::resample (old, 4, 1.25), -12.5f);
        EXPECT_FLOAT_EQ (curvemotion::resample (old, 4, -2.0), 0.0f);
        EXPECT_FLOAT_EQ (curvemotion::resample (old, 4, 7.5), -30.0f);
        // The new step comes before the old one: point 6 at a sixth of an octave is one octave up,
        // which is index 3 at a third.
        EXPECT_DOUBLE_EQ (curvemotion::oldLayoutPosition (6, 1.0 / 6.0, 1.0 / 3.0), 3.0);
        // With the flag set the step is the 10 % of a glide: 2 of the 20 dB.
        EXPECT_FLOAT_EQ (curvemotion::glide (-40.0f, -20.0f, true), -38.0f);
    }
} // namespace
