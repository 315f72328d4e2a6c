/*
 * Checks the mid/side stage around the engine by sending known signals through the processor block
 * by block and comparing output, lane weights and ramp positions with computed values. The
 * msBalance parameter drives it: 50 is plain left/right, 0 is mid only and 100 is side only.
 * Moving off centre first blends the matrix to mid/side over 40 ms, and then a lane with weight
 * zero fades over to its dry copy, or to silence in delta mode. Tests that look at the settled
 * state must therefore wait for both ramps, while those with a transparent engine expect the input
 * back at every moment.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace processortest;

namespace
{
    constexpr double kFs = 48000.0;
    constexpr int kRampSamples = 1920; // 40 ms at 48 kHz
    // Room for float rounding in encode and decode, about 17 float steps near 1.0.
    constexpr float kRounding = 2.0e-6f;

    // A stereo signal with separate content in mid (1 kHz) and side (2.5 kHz).
    struct MidSideSignal
    {
        // A pure function of the absolute sample index, so a test can compute the expected lane
        // value after the buffer has been overwritten in place.
        static float mid (long long i) { return (float) (0.4 * std::sin (2.0 * kPi * 1000.0 * (double) i / kFs)); }
        static float side (long long i) { return (float) (0.3 * std::sin (2.0 * kPi * 2500.0 * (double) i / kFs)); }

        // Left is mid plus side and right is mid minus side. With mid 0.4 and side 0.3 the
        // channels hold 0.7 and 0.1, and midOf and sideOf turn these back into 0.4 and 0.3.
        static void fill (juce::AudioBuffer<float>& buffer, long long first)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                buffer.setSample (0, i, mid (first + i) + side (first + i));
                buffer.setSample (1, i, mid (first + i) - side (first + i));
            }
        }
    };

    float midOf (const juce::AudioBuffer<float>& b, int i) { return 0.5f * (b.getSample (0, i) + b.getSample (1, i)); }
    float sideOf (const juce::AudioBuffer<float>& b, int i) { return 0.5f * (b.getSample (0, i) - b.getSample (1, i)); }

    // An engine setting that cuts hard, so that a lane the engine touches changes audibly.
    void makeEngineCutHard (juce::AudioProcessor& p)
    {
        // The lanes of MidSideSignal peak near -8 and -10 dBFS, far above this threshold.
        setParameter (p, "threshold", -40.0f);
        setParameter (p, "depthAmt", 200.0f);
        setParameter (p, "attack", 1.0f);
    }

    // Feeds blocks of `blockSize` from `input` through the processor and returns
    // the largest sample difference between output and input from `from` on.
    template <typename BeforeBlock>
    float runAndCompareWithInput (DUVodADAudioProcessor& p, int blockSize, int numBlocks, int from,
                                  BeforeBlock&& beforeBlock)
    {
        // Processing works in place, so the untouched input is kept in a second buffer for the
        // comparison.
        juce::AudioBuffer<float> buffer (2, blockSize), input (2, blockSize);
        float worst = 0.0f;
        for (int block = 0; block < numBlocks; ++block)
        {
            // Runs before the block is processed, so a parameter set here already applies to the
            // block with this index.
            beforeBlock (block);
            // Counts from zero in each call. A second call on the same processor restarts the
            // signal but goes on with the ramp state the first one left.
            const long long first = (long long) block * blockSize;
            fillTestSignal (input, first, kFs);
            buffer.makeCopyOf (input);
            processBlock (p, buffer);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    if (first + i >= from)
                        worst = std::max (worst, std::abs (buffer.getSample (ch, i) - input.getSample (ch, i)));
        }
        return worst;
    }
} // namespace

//==============================================================================
TEST (MidSideStage, AtCentreTheOutputEqualsADirectEngineRun)
{
    // No balance is set, so the processor stays at its default of 50. The comparison below is bit
    // exact: even an encode and decode that cancel out on paper could fail it by rounding.
    constexpr int kBlock = 256;
    auto p = makeProcessor (2, Sidechain::none, kFs, kBlock);
    setParameter (*p, "threshold", -30.0f);

    auto direct = std::make_unique<duvodad::DynamicEQEngine>();
    direct->prepare (kFs);

    juce::AudioBuffer<float> viaProcessor (2, kBlock), viaEngine (2, kBlock);
    for (int block = 0; block < 40; ++block)
    {
        fillTestSignal (viaProcessor, (long long) block * kBlock, kFs);
        viaEngine.makeCopyOf (viaProcessor);
        processBlock (*p, viaProcessor);

        // These values match the parameter defaults: 350 ms and 600 ms for the auto gain times,
        // and 3 bands per octave as a spacing of 1/3 octave.
        direct->autoGainRiseSec = 0.35;
        direct->autoGainFallSec = 0.6;
        direct->requestedSpacingOct = 1.0 / 3.0;
        // Repeats the defaults in plain units, apart from the threshold of -30 set above. A
        // changed default has to be changed here too, or the two runs drift apart.
        direct->setParameters (-30.0, 10.0, 100.0, 20.0, 4, 20000.0, 4, false, false, false,
                               (double) 100.0f * 0.01, (double) 100.0f * 0.01, false, 0.0, 632.0, 0.0, 1.0, 1.0, false);
        // Starts the row table only if a grid exists, the table is incomplete and no row is
        // pending. With hugRowNext at 0 or above the rows are left alone, so work already under
        // way is not wiped on the next block.
        if (! direct->hugRowsComplete && direct->gridBandCount > 0 && direct->hugRowNext < 0)
        {
            for (auto& row : direct->hugRows)
                std::fill (std::begin (row), std::end (row), 0.0);
            direct->hugRowNext = 0;
        }
        direct->overlapCompOn = true;
        // The plain left/right state: mid/side off and both lanes at full weight, as the
        // processor's engine has to be at centre.
        direct->msActive = false;
        direct->msWeight[0] = direct->msWeight[1] = 1.0;
        direct->process (viaEngine, nullptr);

        EXPECT_FALSE (p->engine.msActive);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_EQ (viaProcessor.getSample (ch, i), viaEngine.getSample (ch, i))
                    << "block " << block << " channel " << ch << " sample " << i;
    }
}

TEST (MidSideStage, MidOnlyLeavesTheSideOfTheInputUntouched)
{
    constexpr int kBlock = 512;
    auto p = makeProcessor (2, Sidechain::none, kFs, kBlock);
    makeEngineCutHard (*p);
    setParameter (*p, "msBalance", 0.0f);

    juce::AudioBuffer<float> buffer (2, kBlock);
    // Both values are gathered only from block 10 on: the limit is 3840 + 1024 = 4864 samples,
    // block 9 starts at 4608 and block 10 at 5120. The two extra blocks allow for changes that
    // take effect only at a block start.
    float worstSide = 0.0f, largestMidChange = 0.0f;
    for (int block = 0; block < 24; ++block)
    {
        const long long first = (long long) block * kBlock;
        MidSideSignal::fill (buffer, first);
        processBlock (*p, buffer);
        // The side lane lets go of the engine once the matrix is at mid/side
        // (40 ms), then fades to its dry copy from the next block (40 ms).
        if (first >= 2 * kRampSamples + 2 * kBlock)
            for (int i = 0; i < kBlock; ++i)
            {
                worstSide = std::max (worstSide, std::abs (sideOf (buffer, i) - MidSideSignal::side (first + i)));
                largestMidChange = std::max (largestMidChange, std::abs (midOf (buffer, i) - MidSideSignal::mid (first + i)));
            }
    }
    EXPECT_LT (worstSide, kRounding);
    // Without this a processor that passed everything through would also satisfy the side check.
    EXPECT_GT (largestMidChange, 0.05f); // the mid lane is processed
    // Compared exactly, so the ramps have to land on their end value and not just close to it.
    EXPECT_EQ (ProcessorTestAccess::msBlend (*p), 1.0f);
    EXPECT_EQ (ProcessorTestAccess::sideRestoreFade (*p), 1.0f);
}

TEST (MidSideStage, SideOnlyInDeltaModeSilencesTheMidLaneAndPlaysWhatTheSideLost)
{
    constexpr int kBlock = 512;
    auto delta = makeProcessor (2, Sidechain::none, kFs, kBlock);
    auto normal = makeProcessor (2, Sidechain::none, kFs, kBlock);
    // Both processors get the same settings and input, so that only the delta switch tells them
    // apart.
    for (auto* p : { delta.get(), normal.get() })
    {
        makeEngineCutHard (*p);
        setParameter (*p, "msBalance", 100.0f);
    }
    setParameter (*delta, "delta", 1.0f);

    juce::AudioBuffer<float> heard (2, kBlock), removed (2, kBlock);
    float worstMid = 0.0f, worstSideSum = 0.0f, largestRemoved = 0.0f;
    float largestStep = 0.0f, previousMid = 0.0f;
    for (int block = 0; block < 24; ++block)
    {
        const long long first = (long long) block * kBlock;
        MidSideSignal::fill (heard, first);
        MidSideSignal::fill (removed, first);
        processBlock (*normal, heard);
        processBlock (*delta, removed);
        for (int i = 0; i < kBlock; ++i)
        {
            // Taken before the settling limit below, so it covers both ramps as well. The very
            // first sample has no predecessor and is left out.
            if (first + i > 0)
                largestStep = std::max (largestStep, std::abs (midOf (removed, i) - previousMid));
            previousMid = midOf (removed, i);
            // Blend ramp, then the lane fade from the next block.
            if (first + i < 2 * kRampSamples + 2 * kBlock)
                continue;
            // The limit is checked per sample here: in block 9, which starts at 4608, measuring
            // begins at index 256.
            worstMid = std::max (worstMid, std::abs (midOf (removed, i)));
            const float sideSum = sideOf (heard, i) + sideOf (removed, i);
            // Wider than kRounding in its limit, because the rounding of two separate outputs adds
            // up.
            worstSideSum = std::max (worstSideSum, std::abs (sideSum - MidSideSignal::side (first + i)));
            largestRemoved = std::max (largestRemoved, std::abs (sideOf (removed, i)));
        }
    }
    EXPECT_LT (worstMid, kRounding);
    EXPECT_LT (worstSideSum, 1.0e-5f); // what is heard plus what was removed is the input side
    EXPECT_GT (largestRemoved, 0.05f);
    // A 1 kHz sine of 0.4 moves by at most 0.053 per sample: the lane fades, it does not jump.
    EXPECT_LT (largestStep, 0.06f);
}

//==============================================================================
TEST (MidSideStage, MovingFromCentreToMidBlendsOverFortyMsAndDecodesExactly)
{
    // A quarter of the 1920 ramp steps, so the blend should read 0.25, 0.5, 0.75 and 1 after
    // blocks 1 to 4.
    constexpr int kBlock = 480;
    auto p = makeProcessor (2, Sidechain::none, kFs, kBlock);
    makeEngineTransparent (*p);

    std::vector<float> blendAfterBlock;
    juce::AudioBuffer<float> buffer (2, kBlock), input (2, kBlock);
    float worst = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        // Block 0 still runs at centre and gives the starting point of the ramp.
        if (block == 1)
            setParameter (*p, "msBalance", 0.0f);
        fillTestSignal (input, (long long) block * kBlock, kFs);
        buffer.makeCopyOf (input);
        processBlock (*p, buffer);
        // With a transparent engine the input must come back on both channels at every blend
        // position, not only at the two ends.
        worst = std::max (worst, maxAbsDifference (buffer.getReadPointer (0), input.getReadPointer (0), kBlock));
        worst = std::max (worst, maxAbsDifference (buffer.getReadPointer (1), input.getReadPointer (1), kBlock));
        blendAfterBlock.push_back (ProcessorTestAccess::msBlend (*p));
    }
    EXPECT_LT (worst, kRounding);
    EXPECT_EQ (blendAfterBlock[0], 0.0f);
    EXPECT_NEAR (blendAfterBlock[1], 0.25f, 1.0e-6f); // 480 of 1920 steps
    EXPECT_NEAR (blendAfterBlock[2], 0.5f, 1.0e-6f);
    EXPECT_EQ (blendAfterBlock[4], 1.0f);
}

TEST (MidSideStage, DecodeInvertsEncodeWhileTheBlendReverses)
{
    constexpr int kBlock = 336; // 7 ms: every change lands in the middle of a ramp
    auto p = makeProcessor (2, Sidechain::stereo, kFs, kBlock);
    makeEngineTransparent (*p);
    setParameter (*p, "extSc", 1.0f);
    const float balances[] = { 0.0f, 50.0f, 100.0f, 30.0f, 50.0f, 0.0f, 99.0f };

    const float worst = runAndCompareWithInput (*p, kBlock, 30, 0, [&] (int block)
    {
        // A new target arrives every 672 samples, or 14 ms, so the blend gets through at most 0.35
        // of its range before the next one. The index wraps after seven entries: block 14 starts
        // again with 0.
        if (block % 2 == 0)
            setParameter (*p, "msBalance", balances[(block / 2) % 7]);
    });
    EXPECT_LT (worst, kRounding);
}

//==============================================================================
struct LaneWeightCase
{
    float balance;
    // The lane on the favoured side keeps weight 1 and the other falls in a straight line to 0 at
    // the end of the range. A balance of 25 is halfway from centre to mid and leaves the side 0.5.
    double midWeight, sideWeight;
};

class LaneWeights : public ::testing::TestWithParam<LaneWeightCase>
{
};

TEST_P (LaneWeights, FollowTheBalanceOnceTheMatrixIsAtMidSide)
{
    const auto c = GetParam();
    auto p = makeProcessor (2, Sidechain::none, kFs, 512);
    setParameter (*p, "msBalance", c.balance);
    juce::AudioBuffer<float> buffer (2, 512);
    // Six blocks make 3072 samples. The blend is complete after the fourth, at 2048, and since
    // weights come from the blend at the block start, the fifth is the first to use the final
    // ones.
    for (int block = 0; block < 6; ++block)
    {
        fillTestSignal (buffer, (long long) block * 512, kFs);
        processBlock (*p, buffer);
    }
    EXPECT_TRUE (p->engine.msActive);
    EXPECT_NEAR (p->engine.msWeight[0], c.midWeight, 1.0e-6);
    EXPECT_NEAR (p->engine.msWeight[1], c.sideWeight, 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Balances, LaneWeights,
                          ::testing::Values (LaneWeightCase { 0.0f, 1.0, 0.0 }, LaneWeightCase { 25.0f, 1.0, 0.5 },
                                             LaneWeightCase { 75.0f, 0.5, 1.0 }, LaneWeightCase { 100.0f, 0.0, 1.0 }));

TEST (MidSideStage, LaneWeightsFollowTheBlendWhileItMoves)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 480);
    setParameter (*p, "msBalance", 0.0f);
    juce::AudioBuffer<float> buffer (2, 480);
    fillTestSignal (buffer, 0, kFs);
    processBlock (*p, buffer); // the blend reaches 0.25
    fillTestSignal (buffer, 480, kFs);
    processBlock (*p, buffer); // weights from the blend at the start of this block
    EXPECT_NEAR (p->engine.msWeight[0], 1.0, 1.0e-9);
    // The side weight goes from 1 at centre to 0 at full mid. With a blend of 0.25 it has covered
    // a quarter of that way, hence 0.75.
    EXPECT_NEAR (p->engine.msWeight[1], 0.75, 1.0e-6);
}

//==============================================================================
class MidSideRamp : public ::testing::TestWithParam<double>
{
};

TEST_P (MidSideRamp, TakesFortyMsAtEverySampleRate)
{
    const double fs = GetParam();
    // Shorter than the shortest ramp, 1764 samples at 44.1 kHz, so one block never reaches the end
    // and the blend shows the slope.
    constexpr int kBlock = 441;
    auto p = makeProcessor (2, Sidechain::none, fs, kBlock);
    setParameter (*p, "msBalance", 0.0f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    fillTestSignal (buffer, 0, fs);
    processBlock (*p, buffer);
    // At 44.1 kHz this is 441 / 1764 = 0.25, at 96 kHz 441 / 3840, about 0.115.
    EXPECT_NEAR (ProcessorTestAccess::msBlend (*p), kBlock / (0.04 * fs), 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (SampleRates, MidSideRamp, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (MidSideStage, ReturningToCentreRampsBackAndThenBypasses)
{
    constexpr int kBlock = 512;
    auto p = makeProcessor (2, Sidechain::none, kFs, kBlock);
    makeEngineTransparent (*p);
    setParameter (*p, "msBalance", 100.0f);

    const float worst = runAndCompareWithInput (*p, kBlock, 16, 0, [&] (int block)
    {
        // At sample 3072 the blend is complete, but the fade of the unused mid lane, which needs
        // another 40 ms, is not. The way back thus starts from a half-finished fade.
        if (block == 6)
            setParameter (*p, "msBalance", 50.0f);
    });
    EXPECT_LT (worst, kRounding);
    // The ten remaining blocks, 5120 samples, are longer than both ramps together. Exact zeros
    // show that the stage is really off and not just very quiet.
    EXPECT_FALSE (p->engine.msActive);
    EXPECT_EQ (ProcessorTestAccess::msBlend (*p), 0.0f);
    EXPECT_EQ (ProcessorTestAccess::midRestoreFade (*p), 0.0f);
    EXPECT_EQ (ProcessorTestAccess::sideRestoreFade (*p), 0.0f);
}

TEST (MidSideStage, BlockLongerThanTheDryBufferRampsBackTowardLeftRight)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 512); // dry buffer of 1024 samples
    makeEngineTransparent (*p);
    setParameter (*p, "msBalance", 0.0f);
    // Five blocks make 2560 samples, more than the ramp needs. The assertion below makes sure that
    // the long block starts from full mid/side.
    runAndCompareWithInput (*p, 512, 5, 0, [] (int) {});
    ASSERT_EQ (ProcessorTestAccess::msBlend (*p), 1.0f);

    // The balance is still 0, yet a block longer than the dry buffer drives the blend to 0. Its
    // 4096 samples leave enough room for the whole ramp of 1920.
    const float worst = runAndCompareWithInput (*p, 4096, 1, 0, [] (int) {});
    EXPECT_LT (worst, kRounding);
    EXPECT_EQ (ProcessorTestAccess::msBlend (*p), 0.0f);

    runAndCompareWithInput (*p, 512, 1, 0, [] (int) {});
    // A block that fits starts the blend again from 0: 512 / 1920 is about 0.267.
    EXPECT_NEAR (ProcessorTestAccess::msBlend (*p), 512.0 / kRampSamples, 1.0e-6);
}

TEST (MidSideStage, NonFiniteInputDoesNotComeBackThroughTheRestoredLane)
{
    constexpr int kBlock = 512;
    auto p = makeProcessor (2, Sidechain::none, kFs, kBlock);
    setParameter (*p, "msBalance", 0.0f);
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (int block = 0; block < 12; ++block)
    {
        MidSideSignal::fill (buffer, (long long) block * kBlock);
        // Eight clean blocks, 4096 samples, let the blend and the fade finish first, so the side
        // is coming from its dry copy when the bad samples arrive.
        if (block >= 8)
        {
            // Encoding mixes left and right, so one bad sample in either channel reaches both
            // lanes.
            buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
            buffer.setSample (1, 300, std::numeric_limits<float>::infinity());
        }
        processBlock (*p, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " channel " << ch << " sample " << i;
    }
    // Shows that the bad values were noticed and counted.
    EXPECT_GT (p->engine.nanEvents.load(), 0);
}
