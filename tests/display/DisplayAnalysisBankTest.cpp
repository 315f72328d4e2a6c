/*
 * Checks how the display's band filters are laid out and what one analysis step does with the
 * samples waiting in the rings. The fixture prepares an engine and runs a first step, so the bank
 * exists before a test feeds anything. A test then feeds a ring, runs another step and reads
 * envelopes, filter state and ring counters straight from the engine. Feeding and stepping take
 * turns, so a step sees exactly what was fed before it.
 */
#include "RingFeeder.h"

#include "display/DisplayAnalysisBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using duvodad::DynamicEQEngine;
using duvodad::kMaxBands;
using duvodad::kRingSize;

namespace
{
    struct CountCase
    {
        double sampleRate, spacingOct;
        int expected;
    };

    class AnalysisBandCount : public ::testing::TestWithParam<CountCase> {};

    TEST_P (AnalysisBandCount, CoversTheBandsBelowTheTopFrequency)
    {
        const auto c = GetParam();
        EXPECT_EQ (displayanalysis::bandCountFor (c.sampleRate, c.spacingOct), c.expected);
    }

    // The limits quoted in the rows are 0.42 of the sample rate, capped at 20480 Hz, and a band
    // counts while its centre lies below the limit. At 8000 Hz the limit is 3360 Hz: band 22 at
    // 3225 Hz fits and band 23 at 4064 Hz does not, which gives 23 bands.
    INSTANTIATE_TEST_SUITE_P (Table, AnalysisBandCount, ::testing::Values (
        CountCase { 48000.0, 1.0 / 3.0, 30 },   // up to 20 x 2^(29/3) Hz, below 20160 Hz
        CountCase { 44100.0, 1.0 / 3.0, 30 },   // every band below 18522 Hz
        CountCase { 96000.0, 1.0 / 3.0, 30 },   // limited by 20480 Hz
        CountCase { 32000.0, 1.0 / 3.0, 29 },
        CountCase { 8000.0, 1.0 / 3.0, 23 },
        CountCase { 48000.0, 1.0 / 6.0, 60 },
        CountCase { 48000.0, 1.0 / 24.0, 128 }, // capacity
        CountCase { 40.0, 1.0 / 3.0, 2 }));     // never fewer than two

    double bandCentre (int k, double spacingOct = 1.0 / 3.0) { return 20.0 * std::exp2 (k * spacingOct); }

    // Treats the envelope as a power, hence the factor 10, so it suits the mean-square mode and
    // not the peak mode. The small addend keeps the logarithm finite: an envelope of zero reads as
    // -120 dB.
    double bandLevelDb (const DynamicEQEngine& engine, int channel, int k)
    {
        return 10.0 * std::log10 (engine.analysisEnv[channel][k] * engine.analysisNorm[k] + 1.0e-12);
    }

    class AnalysisStep : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            engine = std::make_unique<DynamicEQEngine>();
            engine->prepare (fs);
            displayanalysis::runStep (*engine); // takes the new generation and builds the bank
        }

        // The ring has to take all the samples, so count may not exceed its free space. The
        // running total in fed goes to the sine generator with each call and grows only after the
        // ring has accepted the samples.
        void feedSine (double hz, int count, float amplitude = 1.0f)
        {
            const auto left = displaytest::sine (hz, fs, count, amplitude, fed);
            ASSERT_EQ (displaytest::feedInput (*engine, left), count);
            fed += count;
        }

        const double fs = 48000.0;
        int fed = 0;
        std::unique_ptr<DynamicEQEngine> engine;
    };

    TEST_F (AnalysisStep, BuildsThirtyBandsAt48kHz)
    {
        EXPECT_EQ (engine->analysisBandCount.load(), 30);
        EXPECT_DOUBLE_EQ (engine->analysisSpacingApplied, 1.0 / 3.0);
        EXPECT_EQ (engine->analysisGenerationSeen, engine->analysisGeneration.load());
        for (int k = 0; k < 30; ++k)
        {
            EXPECT_NEAR (engine->analysisNorm[k], 1.0, 1.0e-3) << "a constant-peak band-pass is 0 dB at its centre";
            EXPECT_GT (engine->analysisRelease[k], 0.0);
        }
    }

    TEST_F (AnalysisStep, ASineShowsUpInItsOwnBandAtItsPower)
    {
        constexpr int k = 17; // 1016 Hz
        feedSine (bandCentre (k), 9600);
        displayanalysis::runStep (*engine);

        // A full-scale sine has a mean square of 0.5: -3.01 dB.
        EXPECT_NEAR (bandLevelDb (*engine, 0, k), -3.01, 0.3);
        // Three bands at a third of an octave are one octave, where the level must be at least 20
        // dB lower on either side.
        EXPECT_LT (bandLevelDb (*engine, 0, k - 3), -3.01 - 20.0);
        EXPECT_LT (bandLevelDb (*engine, 0, k + 3), -3.01 - 20.0);
        EXPECT_EQ (engine->inputRingRead.load(), 9600u);
        EXPECT_EQ (engine->inputRingConsumed.load(), 9600u);
    }

    TEST_F (AnalysisStep, PeakModeFollowsTheMagnitude)
    {
        constexpr int k = 20; // 2032 Hz
        engine->pubPeakMode.store (true);
        // With an amplitude of 0.5 the RMS value is 0.354 and the mean square 0.125, far enough
        // apart to tell which quantity the envelope holds.
        feedSine (bandCentre (k), 4800, 0.5f);
        displayanalysis::runStep (*engine);
        // The envelope holds |y| with a fast attack and a release of five
        // periods: it rides between the sine's RMS value and its peak.
        EXPECT_GT (engine->analysisEnv[0][k], 0.5 / std::sqrt (2.0));
        EXPECT_LE (engine->analysisEnv[0][k], 0.5);

        engine->pubPeakMode.store (false);
        // The envelope still holds the larger peak value when the mode changes. These 0.1 s of
        // signal give it time to fall to the mean square.
        feedSine (bandCentre (k), 4800, 0.5f);
        displayanalysis::runStep (*engine);
        EXPECT_NEAR (engine->analysisEnv[0][k], 0.125, 0.01) << "mean square again";
    }

    TEST_F (AnalysisStep, MonoLeavesTheSecondChannelAlone)
    {
        engine->pubStereo.store (false);
        // A planted value: finding exactly 0.125 afterwards shows that the step neither overwrote
        // nor decayed the second channel.
        engine->analysisEnv[1][10] = 0.125;
        feedSine (bandCentre (10), 4800);
        displayanalysis::runStep (*engine);
        EXPECT_GT (engine->analysisEnv[0][10], 0.1);
        EXPECT_EQ (engine->analysisEnv[1][10], 0.125);
    }

    TEST_F (AnalysisStep, StereoAnalysesBothChannels)
    {
        engine->pubStereo.store (true);
        // The channels carry different tones, 320 Hz on the left and 3225 Hz on the right, so
        // swapped or mixed channels would fail the comparisons.
        const auto left = displaytest::sine (bandCentre (12), fs, 4800);
        const auto right = displaytest::sine (bandCentre (22), fs, 4800);
        displaytest::feedInput (*engine, left, &right);
        displayanalysis::runStep (*engine);
        EXPECT_GT (bandLevelDb (*engine, 0, 12), bandLevelDb (*engine, 1, 12) + 20.0);
        EXPECT_GT (bandLevelDb (*engine, 1, 22), bandLevelDb (*engine, 0, 22) + 20.0);
    }

    TEST_F (AnalysisStep, ARingTooFarBehindLosesOnlyTheOldestSamples)
    {
        // Write 20000 samples straight into the ring (more than it holds), as
        // if the display had not drained it for a long time.
        auto fill = [] (DynamicEQEngine& e, uint64_t readFrom)
        {
            // Ring counters are running totals and the slot is the total modulo the ring size.
            // Later samples overwrite the earliest ones, leaving the last kRingSize of them.
            for (int n = 0; n < 20000; ++n)
                e.inputRing[0][n % kRingSize].store (static_cast<float> (std::sin (0.05 * n)));
            e.inputRingWrite.store (20000);
            e.inputRingRead.store (readFrom);
            e.inputRingConsumed.store (readFrom);
        };
        fill (*engine, 0);
        displayanalysis::runStep (*engine);

        // The reference starts at the first sample still in the ring.
        auto reference = std::make_unique<DynamicEQEngine>();
        reference->prepare (fs);
        // The bank has to be built before the ring is filled, because the step that takes a new
        // generation skips what is already waiting.
        displayanalysis::runStep (*reference);
        fill (*reference, 20000 - kRingSize);
        displayanalysis::runStep (*reference);

        EXPECT_EQ (engine->inputRingRead.load(), 20000u);
        EXPECT_EQ (engine->inputRingConsumed.load(), 20000u);
        // Both engines start from the same cleared filters and process the same samples, so the
        // results must match to the last bit.
        for (int k = 0; k < 30; ++k)
            EXPECT_EQ (engine->analysisEnv[0][k], reference->analysisEnv[0][k]) << k;
    }

    TEST_F (AnalysisStep, TheRingIsFreedForTheWriterAfterDraining)
    {
        const auto block = displaytest::sine (1000.0, fs, kRingSize);
        EXPECT_EQ (displaytest::feedInput (*engine, block), kRingSize);
        EXPECT_EQ (displaytest::feedInput (*engine, block), 0) << "a full ring takes nothing";
        displayanalysis::runStep (*engine);
        EXPECT_EQ (displaytest::feedInput (*engine, block), kRingSize);
    }

    TEST_F (AnalysisStep, AnUnfedSidechainRingIsSkippedAndItsEnvelopesStayPut)
    {
        engine->scRingActive.store (false);
        engine->scAnalysisEnv[0][5] = 0.25;
        displaytest::feedSidechain (*engine, displaytest::sine (bandCentre (5), fs, 2000));
        displayanalysis::runStep (*engine);
        // The counters advance although nothing is analysed, so an inactive ring cannot fill up
        // and block its writer.
        EXPECT_EQ (engine->scRingRead.load(), 2000u);
        EXPECT_EQ (engine->scRingConsumed.load(), 2000u);
        EXPECT_EQ (engine->scAnalysisEnv[0][5], 0.25);

        engine->scRingActive.store (true);
        engine->scRingStereo.store (true);
        displaytest::feedSidechain (*engine, displaytest::sine (bandCentre (5), fs, 4800));
        displayanalysis::runStep (*engine);
        // The total includes the 2000 samples skipped before: 2000 + 4800 = 6800.
        EXPECT_EQ (engine->scRingConsumed.load(), 6800u);
        EXPECT_NE (engine->scAnalysisEnv[0][5], 0.25);
        EXPECT_GT (engine->scAnalysisEnv[1][5], 0.1);
    }

    TEST_F (AnalysisStep, AResetRestartsFromZeroAndSkipsOldRingContent)
    {
        feedSine (bandCentre (15), 4800);
        displayanalysis::runStep (*engine);
        ASSERT_GT (engine->analysisEnv[0][15], 0.1);

        feedSine (bandCentre (15), 4800); // waiting when the engine resets
        engine->reset();
        displayanalysis::runStep (*engine);

        EXPECT_EQ (engine->inputRingRead.load(), engine->inputRingWrite.load());
        // Runs over the whole capacity, not just the 30 bands in use, so no old envelope or filter
        // state can reappear when the count grows.
        for (int k = 0; k < kMaxBands; ++k)
        {
            EXPECT_EQ (engine->analysisEnv[0][k], 0.0);
            EXPECT_EQ (engine->analysisBanks[0].section1[k].z1, 0.0);
        }
        EXPECT_EQ (engine->analysisBandCount.load(), 30);
    }

    TEST_F (AnalysisStep, ANewSpacingRebuildsAndClearsOnlyTheNewBands)
    {
        feedSine (bandCentre (12), 4800);
        displayanalysis::runStep (*engine);
        const double kept = engine->analysisEnv[0][12];
        // Index 40 is unused with 30 bands and comes into use with 60, so this leftover must be
        // cleared by the rebuild.
        engine->analysisEnv[0][40] = 0.5; // beyond the old count

        engine->lastGridSpacingOct = 1.0 / 6.0;
        displayanalysis::runStep (*engine);

        EXPECT_EQ (engine->analysisBandCount.load(), 60);
        EXPECT_DOUBLE_EQ (engine->analysisSpacingApplied, 1.0 / 6.0);
        EXPECT_EQ (engine->analysisEnv[0][40], 0.0);
        EXPECT_NE (engine->analysisEnv[0][12], 0.0);
        // Envelopes are kept by index, not by frequency: band 12 was at 320 Hz and is now at 80
        // Hz. No samples were fed since the last step, so the value cannot rise.
        EXPECT_LE (engine->analysisEnv[0][12], kept) << "the old envelope carries on and decays";
    }
} // namespace
