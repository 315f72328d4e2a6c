/*
 * Checks how the engine takes in parameters and what reset() does to its state. Most tests prepare
 * an engine, send a full parameter set through setParameters, then read engine fields directly;
 * some plant values in those fields first, so that a clear or a carry-over becomes visible. The
 * order of calls matters: the first set after prepare() or reset() is adopted at once, while later
 * ones move only the targets of the smoothed values. The gain lookup table is checked on its own,
 * without an engine.
 */
#include "dsp/DynamicEQEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using duvodad::DynamicEQEngine;

namespace
{
    // A complete parameter set with neutral defaults, so a test changes only the fields it is
    // about. applyTo passes them by position, so the order must match setParameters; the last
    // argument is fixed at false.
    struct Intake
    {
        double threshold = -20.0, attack = 10.0, release = 100.0;
        double hpf = 20.0; int hpfStages = 4;
        double lpf = 20000.0; int lpfStages = 4;
        bool autoGain = false, peak = false, delta = false;
        double link = 1.0, depth = 1.0;
        bool extSc = false;
        double tilt = 0.0, bellHz = 632.0, bellDb = 0.0, bellQ = 1.0, timeScale = 1.0;

        void applyTo (DynamicEQEngine& e) const
        {
            e.setParameters (threshold, attack, release, hpf, hpfStages, lpf, lpfStages, autoGain, peak, delta,
                             link, depth, extSc, tilt, bellHz, bellDb, bellQ, timeScale, false);
        }
    };

    std::unique_ptr<DynamicEQEngine> preparedEngine (double fs = 48000.0)
    {
        auto engine = std::make_unique<DynamicEQEngine>();
        engine->prepare (fs);
        return engine;
    }
} // namespace

TEST (GainLookup, ExactAtZeroClampedAtTheEndsAndInterpolatedBetween)
{
    using duvodad::gainToAmplitude;
    using duvodad::gGainToA;

    // Entry k stands for 0.25 * k - 60 dB, so 0 dB falls exactly on entry 240 and must give
    // exactly 1. Entry 272 is +8 dB, and inputs outside -60 to +8 dB take the nearest end.
    EXPECT_EQ (gainToAmplitude (0.0), 1.0);
    EXPECT_EQ (gainToAmplitude (-60.0), gGainToA[0]);
    EXPECT_EQ (gainToAmplitude (-90.0), gGainToA[0]);
    // The table holds 10^(dB / 40), the square root of the linear gain, so -60 dB gives 10^-1.5
    // and not 10^-3.
    EXPECT_DOUBLE_EQ (gGainToA[0], std::pow (10.0, -1.5));
    EXPECT_DOUBLE_EQ (gainToAmplitude (8.0), gGainToA[272]);
    EXPECT_DOUBLE_EQ (gainToAmplitude (20.0), gGainToA[272]);
    EXPECT_DOUBLE_EQ (gGainToA[272], std::pow (10.0, 0.2));

    // -6.1 dB lies at (60 - 6.1) / 0.25 = 215.6, which is 0.6 of the way from entry 215 (-6.25 dB)
    // to entry 216 (-6 dB).
    const double expected = gGainToA[215] + (gGainToA[216] - gGainToA[215]) * 0.6;
    EXPECT_NEAR (gainToAmplitude (-6.1), expected, 1e-12);

    for (int k = 0; k < duvodad::kGainTableSize; ++k)
        EXPECT_NEAR (gGainToA[k], std::pow (10.0, (0.25 * k - 60.0) / 40.0), 1e-15) << k;
}

TEST (ParameterIntake, ClampsOutOfRangeValues)
{
    auto e = preparedEngine();
    // Six inputs are followed by the six values expected after clamping. The rows cover inputs
    // beyond the limits on both sides, then a set within range that must pass unchanged.
    struct Case { double attack, release, depth, tilt, link, timeScale; double eAttack, eRelease, eDepth, eTilt, eLink, eScale; };
    const Case cases[] = {
        { 0.0, 0.0, 3.0, 20.0, 2.0, 11.0, 0.01, 1.0, 2.0, 12.0, 1.0, 10.0 },
        { -5.0, -5.0, -1.0, -20.0, -1.0, -1.0, 0.01, 1.0, 0.0, -12.0, 0.0, 0.0 },
        { 5.0, 200.0, 0.5, 3.0, 0.25, 1.0, 5.0, 200.0, 0.5, 3.0, 0.25, 1.0 },
    };
    for (const auto& c : cases)
    {
        Intake in;
        in.attack = c.attack;
        in.release = c.release;
        in.depth = c.depth;
        in.tilt = c.tilt;
        in.link = c.link;
        in.timeScale = c.timeScale;
        in.applyTo (*e);
        EXPECT_DOUBLE_EQ (e->attackMs, c.eAttack);
        EXPECT_DOUBLE_EQ (e->releaseMs, c.eRelease);
        EXPECT_DOUBLE_EQ (e->depth, c.eDepth);
        EXPECT_DOUBLE_EQ (e->tiltDbPerOct, c.eTilt);
        EXPECT_DOUBLE_EQ (e->stereoLink, c.eLink);
        EXPECT_DOUBLE_EQ (e->autoGainTimeScale, c.eScale);
        // The coefficients must come from the clamped times. An attack of 0 ms would divide by
        // zero, whereas the 0.01 ms floor gives 0.48 samples and a finite coefficient. They follow
        // each call directly, with no glide.
        EXPECT_DOUBLE_EQ (e->attackCoef, std::exp (-1.0 / (c.eAttack * 0.001 * 48000.0)));
        EXPECT_DOUBLE_EQ (e->releaseCoef, std::exp (-1.0 / (c.eRelease * 0.001 * 48000.0)));
    }
}

TEST (ParameterIntake, FirstValuesAfterResetAreTakenAtOnceLaterOnesOnlySetTargets)
{
    auto e = preparedEngine();
    Intake in;
    in.threshold = -24.0;
    in.hpf = 100.0;
    in.bellDb = 6.0;
    // Zero is used because it differs from the depth of 1 left behind by the warm-up.
    in.depth = 0.0;
    in.applyTo (*e);
    EXPECT_DOUBLE_EQ (e->thresholdSmoothed, -24.0);
    EXPECT_DOUBLE_EQ (e->hpfHz, 100.0);
    EXPECT_DOUBLE_EQ (e->bellDb, 6.0);
    EXPECT_DOUBLE_EQ (e->depthSmoothed, 0.0); // the warm-up's depth of 1 is not carried over
    EXPECT_TRUE (e->scEq[0].hpfOn);
    EXPECT_TRUE (e->scEq[1].bellOn);

    in.threshold = -10.0;
    in.hpf = 200.0;
    in.depth = 1.0;
    // No audio is processed between the two calls, so the smoothed values have had no chance to
    // move and must still equal the first set.
    in.applyTo (*e);
    EXPECT_DOUBLE_EQ (e->thresholdSmoothed, -24.0);
    EXPECT_DOUBLE_EQ (e->thresholdTarget, -10.0);
    EXPECT_DOUBLE_EQ (e->hpfHz, 100.0);
    EXPECT_DOUBLE_EQ (e->hpfHzTarget, 200.0);
    EXPECT_DOUBLE_EQ (e->depthSmoothed, 0.0);

    // The reset makes the next intake count as a first one, so the same set that only moved
    // targets above is now adopted immediately.
    e->reset();
    in.applyTo (*e);
    EXPECT_DOUBLE_EQ (e->thresholdSmoothed, -10.0);
    EXPECT_DOUBLE_EQ (e->hpfHz, 200.0);
    EXPECT_DOUBLE_EQ (e->depthSmoothed, 1.0);
}

TEST (ParameterIntake, StageCountChangesApplyAtOnce)
{
    auto e = preparedEngine();
    Intake in;
    in.hpf = 100.0;
    in.hpfStages = 2;
    in.applyTo (*e);
    EXPECT_EQ (e->scEq[0].hpfStageCount, 2);

    // This is a second intake, where the filter frequencies would only get new targets. A stage
    // count is a whole number with nothing to glide through, so it changes at once.
    in.hpfStages = 4;
    in.lpfStages = 1;
    in.applyTo (*e);
    EXPECT_EQ (e->scEq[0].hpfStageCount, 4);
    EXPECT_EQ (e->scEq[1].lpfStageCount, 1);
}

TEST (ParameterIntake, SwitchingDetectionModeClearsTheEnvelopes)
{
    auto e = preparedEngine();
    Intake in;
    in.applyTo (*e);
    e->detEnv[0][3] = 0.5;
    e->detEnv[1][7] = 0.25;

    in.applyTo (*e);
    EXPECT_EQ (e->detEnv[0][3], 0.5); // same mode: untouched

    // The envelopes hold power in one mode and magnitude in the other, so a value kept across the
    // switch would be read on the wrong scale.
    in.peak = true;
    in.applyTo (*e);
    EXPECT_EQ (e->detEnv[0][3], 0.0);
    EXPECT_EQ (e->detEnv[1][7], 0.0);
    EXPECT_TRUE (e->peakDetect);
}

TEST (ParameterIntake, SwitchingAutoGainFreezesTheAppliedGainAndStartsTheCrossfade)
{
    auto e = preparedEngine();
    Intake in;
    in.applyTo (*e);
    EXPECT_FALSE (e->autoGainOn);

    // The planted state separates gain from hold: channel 1 has 4 dB of gain less 1 dB of hold, so
    // 3 dB is what must be frozen. Channel 0 has no hold planted and freezes its full 6 dB.
    e->agGainDb[0] = 6.0;
    e->agGainDb[1] = 4.0;
    e->agHoldDb[1] = 1.0;
    e->agFade = 0.0;
    in.autoGain = true;
    in.applyTo (*e);

    EXPECT_TRUE (e->autoGainOn);
    EXPECT_DOUBLE_EQ (e->agFrozenDb[0], 6.0);
    EXPECT_DOUBLE_EQ (e->agFrozenDb[1], 3.0);
    EXPECT_DOUBLE_EQ (e->agFade, 1.0);
    EXPECT_EQ (e->agGainDb[0], 0.0);
    EXPECT_TRUE (e->agJustSwitched);
    // The makeup gain stays at the frozen 6 dB, 10^(6/20) or about 2.0, so the level does not jump
    // when the crossfade begins at 1.
    EXPECT_NEAR (e->makeupGain[0], std::pow (10.0, 0.3), 1e-12);
}

TEST (EngineReset, ClearsRunningStateButKeepsGridAndCoefficients)
{
    auto e = preparedEngine();
    // This intake primes the threshold and sidechain values; without it, the checks that reset()
    // unprimes them would prove nothing.
    Intake().applyTo (*e);
    const double envCoef5 = e->envCoef[5];
    const int generation = e->analysisGeneration.load();

    // Each planted value differs from its reset value, so a field that reset() skipped would show
    // up below.
    e->detEnv[0][5] = 1.0;
    e->grSmoothed[1][5] = 3.0;
    e->bandFilters[5].active[0] = true;
    e->silentSamples = 1000;
    e->engineIdle = true;
    e->hopPhase = 7;
    e->detLevelHoldDb[2].store (-3.0f);
    e->grHoldDb[2].store (5.0f);
    e->makeupGain[0] = 2.0;

    e->reset();

    EXPECT_EQ (e->detEnv[0][5], 0.0);
    EXPECT_EQ (e->grSmoothed[1][5], 0.0);
    EXPECT_FALSE (e->bandFilters[5].active[0]);
    EXPECT_EQ (e->silentSamples, 0);
    EXPECT_FALSE (e->engineIdle);
    EXPECT_EQ (e->hopPhase, 0);
    EXPECT_FALSE (e->thresholdPrimed);
    EXPECT_FALSE (e->scPrimed);
    // The held displays return to their resting values: -120 dB for the detector level and 0 dB
    // for gain reduction. Makeup gain is linear, so its neutral value is 1.
    EXPECT_EQ (e->detLevelHoldDb[2].load(), -120.0f);
    EXPECT_EQ (e->grHoldDb[2].load(), 0.0f);
    EXPECT_EQ (e->makeupGain[0], 1.0);
    // The generation counter is advanced by one, not cleared, so a reader comparing it with an
    // earlier value can notice the reset.
    EXPECT_EQ (e->analysisGeneration.load(), generation + 1);
    EXPECT_EQ (e->envCoef[5], envCoef5);
    EXPECT_EQ (e->gridBandCount, 30);
}
