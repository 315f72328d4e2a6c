// The per-hop gain computer: from band levels to cut targets.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;
constexpr int kBand = 17;

double power (double db) { return std::pow (10.0, db / 10.0); }

// An engine whose detector has been silent long enough that its envelopes
// stay as set: one hop then turns the set levels into targets.
struct FrozenLevels
{
    std::unique_ptr<duvodad::DynamicEQEngine> e = makeEngine (kFs);
    Settings settings;

    void setLevel (int band, double db0, double db1)
    {
        e->detEnv[0][band] = power (db0);
        e->detEnv[1][band] = power (db1);
    }

    void runHop (int numChannels = 2)
    {
        settings.applyTo (*e);
        e->silentSamples = 1 << 29;
        juce::AudioBuffer<float> silence (numChannels, duvodad::kHop);
        silence.clear();
        e->process (silence, nullptr);
    }

    double cut (int ch, int band = kBand) const { return e->grTarget[ch][band]; }
};

double cutForExcess (double excessDb, double depth)
{
    FrozenLevels f;
    f.settings.thresholdDb = -40.0;
    f.settings.depth = depth;
    f.setLevel (kBand, -40.0 + excessDb, -40.0 + excessDb);
    f.runHop();
    return f.cut (0);
}
} // namespace

TEST (GainComputer, CutIsTheExcessScaledByDepth)
{
    EXPECT_NEAR (cutForExcess (10.0, 1.0), 10.0, 1e-7);
    EXPECT_NEAR (cutForExcess (10.0, 0.5), 5.0, 1e-7);
    EXPECT_NEAR (cutForExcess (10.0, 2.0), 20.0, 1e-7);
    EXPECT_EQ (cutForExcess (-3.0, 1.0), 0.0);
}

TEST (GainComputer, ExcessAbove24dBIsSoftlyLimited)
{
    EXPECT_NEAR (cutForExcess (24.0, 1.0), 24.0, 1e-7);
    EXPECT_NEAR (cutForExcess (30.0, 1.0), 29.88, 0.005);
    EXPECT_NEAR (cutForExcess (40.0, 1.0), 37.99, 0.005);
    EXPECT_NEAR (cutForExcess (100.0, 1.0), 47.91, 0.005);
}

TEST (GainComputer, TiltTurnsTheThresholdAbout1kHz)
{
    // +2 dB/oct: the top band (16255 Hz) 8.05 dB above the setting, the 20 Hz band 11.29 dB below.
    FrozenLevels f;
    f.settings.thresholdDb = -30.0;
    f.settings.tilt = 2.0;
    f.setLevel (29, -30.0 + 8.05 + 5.0, -200.0);
    f.setLevel (0, -30.0 - 11.29 + 5.0, -200.0);
    f.runHop();
    EXPECT_NEAR (f.cut (0, 29), 5.0, 0.01);
    EXPECT_NEAR (f.cut (0, 0), 5.0, 0.01);
}

TEST (GainComputer, StereoLinkSharesTheLouderChannel)
{
    struct Case
    {
        double link, expectedRight;
    };
    // Left 10 dB over, right silent.
    const double leftPower = power (-30.0), rightPower = power (-200.0);
    for (const Case c : { Case { 0.0, 0.0 }, Case { 1.0, 10.0 },
                          Case { 0.5, 10.0 * std::log10 (0.5 * rightPower + 0.5 * leftPower) + 40.0 } })
    {
        FrozenLevels f;
        f.settings.thresholdDb = -40.0;
        f.settings.link = c.link;
        f.setLevel (kBand, -30.0, -200.0);
        f.runHop();
        EXPECT_NEAR (f.cut (0), 10.0, 1e-7) << c.link;
        EXPECT_NEAR (f.cut (1), c.expectedRight, 1e-7) << c.link;
    }

    // Linked channels share one filter setting.
    FrozenLevels f;
    f.settings.thresholdDb = -40.0;
    f.setLevel (kBand, -30.0, -200.0);
    f.runHop();
    EXPECT_TRUE (f.e->linked);
}

TEST (GainComputer, MidSideWeightsScaleEachChannelsCut)
{
    FrozenLevels f;
    f.settings.thresholdDb = -40.0;
    f.e->msActive = true;
    f.e->msWeight[0] = 1.0;
    f.e->msWeight[1] = 0.5;
    f.setLevel (kBand, -30.0, -30.0);
    f.runHop();
    EXPECT_FALSE (f.e->linked);
    EXPECT_NEAR (f.cut (0), 10.0, 1e-7);
    EXPECT_NEAR (f.cut (1), 5.0, 1e-7);

    // Equal weights with full link: one shared computation.
    FrozenLevels g;
    g.settings.thresholdDb = -40.0;
    g.e->msActive = true;
    g.e->msWeight[0] = g.e->msWeight[1] = 0.75;
    g.setLevel (kBand, -30.0, -35.0);
    g.runHop();
    EXPECT_TRUE (g.e->linked);
    EXPECT_NEAR (g.cut (0), 7.5, 1e-7);
    EXPECT_EQ (g.cut (1), g.cut (0));
}

TEST (GainComputer, PeakModeSquaresTheMagnitudeEnvelope)
{
    FrozenLevels f;
    f.settings.thresholdDb = -40.0;
    f.settings.peak = true;
    f.settings.applyTo (*f.e); // the mode switch clears the envelopes; set them after it
    f.e->detEnv[0][kBand] = f.e->detEnv[1][kBand] = std::pow (10.0, -30.0 / 20.0); // magnitude
    f.runHop();
    EXPECT_NEAR (f.cut (0), 10.0, 1e-7);
}

TEST (GainComputer, ThresholdIsTakenAtOnceAfterResetAndGlidesLater)
{
    FrozenLevels f;
    f.settings.thresholdDb = -20.0;
    f.setLevel (kBand, -10.0, -10.0); // a band cutting keeps the engine awake
    f.runHop();
    EXPECT_EQ (f.e->thresholdSmoothed, -20.0);

    f.settings.thresholdDb = -30.0;
    f.runHop();
    const double coef = f.e->hopSmoothCoef;
    EXPECT_NEAR (f.e->thresholdSmoothed, -20.0 + (-10.0) * coef, 1e-12);

    for (int hop = 0; hop < 400; ++hop) // 8 ms time constant: settled long before 130 ms
        f.runHop();
    EXPECT_EQ (f.e->thresholdSmoothed, -30.0);
}

TEST (GainComputer, DepthGlidesOver15msAfterTheFirstBlock)
{
    FrozenLevels f;
    f.settings.depth = 0.0;
    f.runHop();
    EXPECT_EQ (f.e->depthSmoothed, 0.0);

    f.settings.depth = 1.0;
    f.runHop();
    EXPECT_NEAR (f.e->depthSmoothed, 1.0 - std::exp (-16.0 / (0.015 * kFs)), 1e-12);
    for (int hop = 0; hop < 450; ++hop) // within 1e-4 after 9.2 time constants (138 ms)
        f.runHop();
    EXPECT_EQ (f.e->depthSmoothed, 1.0);
}

TEST (GainComputer, OverlapCompensationReducesCutsOfAdjacentBands)
{
    // Equal excess in five adjacent bands: each band's filter already receives
    // part of its neighbours' cuts, so the compensated targets are smaller.
    FrozenLevels f;
    f.settings.thresholdDb = -40.0;
    for (int b = kBand - 2; b <= kBand + 2; ++b)
        f.setLevel (b, -34.0, -34.0);
    runProcessorDuties (*f.e);
    f.runHop();
    runProcessorDuties (*f.e);
    f.runHop(); // rows complete after the first hops
    for (int b = kBand - 2; b <= kBand + 2; ++b)
    {
        EXPECT_LT (f.cut (0, b), 6.0) << b;
        EXPECT_GE (f.cut (0, b), 0.0) << b;
    }
    EXPECT_EQ (f.cut (1, kBand), f.cut (0, kBand));
}
