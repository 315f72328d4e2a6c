/*
 * Drives the processor's audio callback one block at a time and judges it from outside, by
 * comparing with a twin processor, by dividing output by a constant input, or by planting values
 * in the engine and seeing whether a block changes them. Processing happens in place, so a buffer
 * is refilled before its next use. Time and transport come from fakes that are set just before the
 * block they should affect. Where only the callback's bookkeeping matters, the tests send blocks
 * of zero samples, so no audio can disturb the planted values.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace processortest;

namespace
{
    constexpr double kFs = 48000.0;

    // Compares bit for bit, without tolerance. Only the length of a is used, so b must hold at
    // least as many samples.
    void expectBuffersEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
} // namespace

//==============================================================================
// The trim runs after the engine, so a twin processor left at 0 dB shows
// exactly what the engine produced for the same input.
TEST (OutputTrim, RampsLinearlyAcrossAFourSampleBlockThenHoldsTheTarget)
{
    // Four samples make each step of the ramp a quarter of the whole change, so a ramp that is off
    // by one sample is far outside the tolerance.
    constexpr int kBlock = 4;
    auto plain = makeProcessor (2, Sidechain::none, kFs, kBlock);
    auto trimmed = makeProcessor (2, Sidechain::none, kFs, kBlock);
    juce::AudioBuffer<float> engineOut (2, kBlock), trimmedOut (2, kBlock);

    auto runBlock = [&] (long long firstSample)
    {
        fillTestSignal (engineOut, firstSample, kFs);
        // The copy must be taken before either call, because processBlock overwrites its buffer.
        trimmedOut.makeCopyOf (engineOut);
        processBlock (*plain, engineOut);
        processBlock (*trimmed, trimmedOut);
    };

    runBlock (0);
    expectBuffersEqual (engineOut, trimmedOut); // 0 dB touches no sample

    setParameter (*trimmed, "output", 6.0f);
    runBlock (kBlock);
    // About 1.9953, so the four gains below are 1, 1.2488, 1.4976 and 1.7464. The target itself is
    // first reached by the following block.
    const double target = std::pow (10.0, 6.0 / 20.0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
        {
            const double gain = 1.0 + i * (target - 1.0) / kBlock; // 1, then up to 1 + 3/4 (10^0.3 - 1)
            EXPECT_NEAR (trimmedOut.getSample (ch, i), engineOut.getSample (ch, i) * gain, 1.0e-6)
                << "channel " << ch << " sample " << i;
        }

    // No parameter changed since the last block, so the gain must now be constant from the first
    // sample.
    runBlock (2 * kBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            EXPECT_NEAR (trimmedOut.getSample (ch, i), engineOut.getSample (ch, i) * target, 1.0e-6);
}

// With no samples to spread a ramp over, the gain must jump to its target, about 0.5012, or the
// next block would still start from the old one.
TEST (OutputTrim, ZeroSampleBlockTakesTheNewGainWithoutARamp)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 64);
    setParameter (*p, "output", -6.0f);
    juce::AudioBuffer<float> empty (2, 0);
    processBlock (*p, empty);
    EXPECT_NEAR (ProcessorTestAccess::outputGainCurrent (*p), std::pow (10.0, -6.0 / 20.0), 1.0e-6);
}

//==============================================================================
namespace
{
    // Runs a constant input through the processor and returns, per sample from
    // the block in which extSc is switched on, the gain seen on channel 0.
    struct FadeRun
    {
        std::vector<float> gains0, gains1;
    };

    // Whole blocks are recorded, so the result may be longer than totalSamples. The switch-off
    // position is compared for equality at block starts and must therefore be a multiple of
    // blockSize; a negative value means never.
    FadeRun runSidechainSwitch (int blockSize, int totalSamples, int toggleOffAfterSamples = -1)
    {
        auto p = makeProcessor (2, Sidechain::stereo, kFs, blockSize);
        // Dividing output by input gives the fade gain only if the engine itself leaves the signal
        // alone.
        makeEngineTransparent (*p);
        constexpr float kLevel = 0.5f;
        juce::AudioBuffer<float> buffer (4, blockSize);

        auto runBlock = [&] (FadeRun* record)
        {
            // The main channels are refilled for each block since the last call faded them in
            // place. The side-chain gets another level, so it cannot be mistaken for the main
            // signal.
            for (int ch = 0; ch < 4; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < 2 ? kLevel : 0.25f, blockSize);
            processBlock (*p, buffer);
            if (record != nullptr)
                for (int i = 0; i < blockSize; ++i)
                {
                    record->gains0.push_back (buffer.getSample (0, i) / kLevel);
                    record->gains1.push_back (buffer.getSample (1, i) / kLevel);
                }
        };

        runBlock (nullptr); // presence becomes known: no side-chain view yet
        setParameter (*p, "extSc", 1.0f);
        FadeRun run;
        while ((int) run.gains0.size() < totalSamples)
        {
            // Runs before the block is processed, so the recorded sample with this index is the
            // first one to see the switch.
            if (toggleOffAfterSamples >= 0 && (int) run.gains0.size() == toggleOffAfterSamples)
                setParameter (*p, "extSc", 0.0f);
            runBlock (&run);
        }
        return run;
    }

    constexpr int kFadeSamples = 288; // 6 ms at 48 kHz
    constexpr float kUnityTolerance = 1.0e-5f;
} // namespace

// Only carries the block size for TEST_P. The plain TESTs below share the suite name but do not
// use this class.
class SidechainFade : public ::testing::TestWithParam<int>
{
};

TEST_P (SidechainFade, FadesOutOverSixMsStaysSilentToTheBlockEndThenFadesInOverSixMs)
{
    const int blockSize = GetParam();
    // Leaves room for the fade-out, up to one block of silence, the fade-in and a stretch at
    // unity: 2688 samples for blocks of 512.
    const auto run = runSidechainSwitch (blockSize, 4 * kFadeSamples + 3 * blockSize);
    const auto& g = run.gains0;

    // The first sample after the switch is already slightly below 1, so the fade starts in that
    // same block.
    EXPECT_GT (g[0], 0.999f);
    EXPECT_LT (g[0], 1.0f);

    int firstSilent = -1;
    for (int i = 0; i < (int) g.size() && firstSilent < 0; ++i)
        if (g[(size_t) i] == 0.0f)
            firstSilent = i;
    // Accepts the first exact zero at index 286, 287 or 288, which leaves room for rounding at the
    // end of the curve.
    ASSERT_GE (firstSilent, kFadeSamples - 2);
    ASSERT_LE (firstSilent, kFadeSamples);

    for (int i = 1; i < firstSilent; ++i)
        ASSERT_LE (g[(size_t) i], g[(size_t) i - 1]) << "fade-out not monotonic at " << i;
    // Halfway, at sample 144, smoothstep gives 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_NEAR (g[(size_t) kFadeSamples / 2], 0.5f, 0.01f); // smoothstep midpoint

    // Rounds up to the next block boundary, where the fade-in may begin. If silence starts at 287,
    // blocks of 100 give 300 and blocks of 512 give 512.
    const int endOfSilentBlock = (firstSilent / blockSize + 1) * blockSize;
    for (int i = firstSilent; i < endOfSilentBlock; ++i)
        ASSERT_EQ (g[(size_t) i], 0.0f) << "sample " << i << " is not silent";

    // The fade-in has to start in the first sample of the block, but gently: one of 288 smoothstep
    // steps is only about 0.00004.
    EXPECT_GT (g[(size_t) endOfSilentBlock], 0.0f);
    EXPECT_LT (g[(size_t) endOfSilentBlock], 0.001f);
    const int fadeInEnd = endOfSilentBlock + kFadeSamples;
    for (int i = endOfSilentBlock + 1; i < fadeInEnd + 2; ++i)
        ASSERT_GE (g[(size_t) i], g[(size_t) i - 1]) << "fade-in not monotonic at " << i;
    EXPECT_NEAR (g[(size_t) (endOfSilentBlock + kFadeSamples / 2)], 0.5f, 0.01f);
    // Two steps before its end a 288-step smoothstep is still about 0.00014 short of 1, more than
    // the tolerance, so a fade that ends too early fails here.
    EXPECT_LT (g[(size_t) (fadeInEnd - 3)], 1.0f - kUnityTolerance);
    for (int i = fadeInEnd + 1; i < (int) g.size(); ++i)
        ASSERT_NEAR (g[(size_t) i], 1.0f, kUnityTolerance) << "sample " << i;

    // Both channels must get the same gain, or the stereo image would shift during a fade.
    for (size_t i = 0; i < g.size(); ++i)
        ASSERT_EQ (run.gains0[i], run.gains1[i]);
}

// At 512 the fade-out and the silence after it fit in one block, 288 equals the fade length, 128
// and 100 spread a fade over several blocks, and 1 puts a block boundary at each sample.
INSTANTIATE_TEST_SUITE_P (BlockSizes, SidechainFade, ::testing::Values (512, 288, 128, 100, 1));

TEST (SidechainFade, ChangeDuringFadeInStartsANewFadeOutFromTheCurrentGain)
{
    constexpr int kBlock = 128;
    // Fade-out ends in the third block, the fade-in starts with the fourth;
    // the side-chain is switched off again after one block of fade-in.
    const int fadeInStart = 3 * kBlock;
    // The switch-off comes at sample 512, when 128 of the 288 fade-in samples have been played.
    const auto run = runSidechainSwitch (kBlock, 12 * kBlock, fadeInStart + kBlock);
    const auto& g = run.gains0;

    // After 128 of 288 steps smoothstep is at about 0.42, which the wide limits below allow for.
    const float reached = g[(size_t) (fadeInStart + kBlock - 1)];
    EXPECT_GT (reached, 0.3f);
    EXPECT_LT (reached, 0.7f);
    const float next = g[(size_t) (fadeInStart + kBlock)];
    EXPECT_LT (next, reached);
    // The steepest smoothstep step is 1.5 / 288, so 2 / 288 passes a normal step while a restart
    // from full gain would fail.
    EXPECT_NEAR (next, reached, 2.0f / kFadeSamples); // no jump: the fade-out starts where the fade-in was
    // From the lower gain, silence is reached within one more block of 128 samples instead of a
    // full 288.
    EXPECT_EQ (g[(size_t) (fadeInStart + 2 * kBlock - 1)], 0.0f);
    // A fade-in from sample 640 is over by 928, well before the run ends at 1536.
    EXPECT_NEAR (g.back(), 1.0f, kUnityTolerance);
}

// With no side-chain bus there is no other detector source to change to, so the switch must not
// start a fade. The twin whose setting never changes shows what the output should be, sample for
// sample.
TEST (SidechainFade, SwitchingExternalSidechainWithoutABusChangesNothing)
{
    constexpr int kBlock = 256;
    auto toggled = makeProcessor (2, Sidechain::none, kFs, kBlock);
    auto steady = makeProcessor (2, Sidechain::none, kFs, kBlock);
    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);
    for (int block = 0; block < 8; ++block)
    {
        if (block == 2)
            setParameter (*toggled, "extSc", 1.0f);
        if (block == 5)
            setParameter (*toggled, "extSc", 0.0f);
        fillTestSignal (a, (long long) block * kBlock, kFs);
        b.makeCopyOf (a);
        processBlock (*toggled, a);
        processBlock (*steady, b);
        expectBuffersEqual (a, b);
    }
}

//==============================================================================
namespace
{
    // Accepts any layout, so a host buffer with more outputs than inputs can be made.
    struct PermissiveProcessor : DUVodADAudioProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };
} // namespace

TEST (AudioCallback, OutputsWithoutAnInputAreZeroed)
{
    // Built by hand because makeProcessor creates the ordinary processor, and this layout needs
    // the override above.
    auto p = std::make_unique<PermissiveProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.inputBuses.add (juce::AudioChannelSet::disabled());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (p->setBusesLayout (layout));
    p->prepareToPlay (kFs, 64);
    ASSERT_EQ (p->getTotalNumInputChannels(), 1);
    ASSERT_EQ (p->getTotalNumOutputChannels(), 2);

    juce::AudioBuffer<float> buffer (2, 64);
    fillTestSignal (buffer, 0, kFs);
    // A known non-zero value, so the zeros expected below can only come from the callback clearing
    // the channel.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.7f, 64);
    processBlock (*p, buffer);

    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.0f);
    // Channel 0 has an input and must still carry audio; clearing the whole buffer would fail
    // here.
    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.1f);
}

TEST (AudioCallback, MonoBusFadesOnlyItsOwnChannelAndNeverUsesMidSide)
{
    constexpr int kBlock = 512;
    auto p = makeProcessor (1, Sidechain::stereo, kFs, kBlock);
    makeEngineTransparent (*p);
    setParameter (*p, "msBalance", 0.0f);
    ASSERT_EQ (hostChannels (*p), 3); // main, then the side-chain's two channels

    juce::AudioBuffer<float> buffer (3, kBlock);
    auto fillBlock = [&]
    {
        for (int ch = 0; ch < 3; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, kBlock);
    };

    fillBlock();
    // A first block with extSc untouched gives the baseline: gain 1 at the end and no mid/side,
    // even with msBalance at 0.
    processBlock (*p, buffer);
    EXPECT_FALSE (p->engine.msActive);
    EXPECT_NEAR (buffer.getSample (0, kBlock - 1), 0.5f, 1.0e-5f);

    setParameter (*p, "extSc", 1.0f);
    fillBlock();
    processBlock (*p, buffer);
    EXPECT_FALSE (p->engine.msActive);
    // A block of 512 samples is longer than the 288-sample fade, so its last sample must be
    // exactly silent.
    EXPECT_EQ (buffer.getSample (0, kBlock - 1), 0.0f); // faded out
    // The side-chain shares the host's buffer with the main channel, so a fade applied to too many
    // channels would show here.
    for (int ch = 1; ch < 3; ++ch)
        for (int i = 0; i < kBlock; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.5f) << "side-chain channel " << ch << " was touched";
}

//==============================================================================
namespace
{
    struct GapCase
    {
        const char* name;
        double gapMs;
        bool offline;
        double silentSeconds; // what auto gain has counted as silent input
        bool expectReset;
    };

    // The engine's analysis generation moves on with every reset.
    bool blockAfterGapResetsEngine (const GapCase& c)
    {
        // Plays one block to give the processor a last-callback time, moves the fake clock on by
        // the gap and plays a second block. A changed generation means that the second block reset
        // the engine.
        auto p = makeProcessor (2, Sidechain::none, kFs, 64);
        ProcessorTestAccess::setClock (*p, &fakeClock);
        juce::AudioBuffer<float> buffer (2, 64);

        fakeNowMs = 10000.0;
        fillTestSignal (buffer, 0, kFs);
        processBlock (*p, buffer);

        p->setNonRealtime (c.offline);
        // Set after the first block, which could change the counter itself. 0.05 s becomes 2400
        // samples and 0.06 s becomes 2880.
        p->engine.agSilentSamples = c.silentSeconds * kFs;
        // Read as late as possible, so that resets during preparation or the first block are not
        // counted.
        const int generationBefore = p->engine.analysisGeneration.load();
        fakeNowMs += c.gapMs;
        fillTestSignal (buffer, 64, kFs);
        processBlock (*p, buffer);
        return p->engine.analysisGeneration.load() != generationBefore;
    }
} // namespace

class WallClockGap : public ::testing::TestWithParam<GapCase>
{
};

TEST_P (WallClockGap, ResetsTheEngineOnlyAfterARealTimePauseWithoutCountedSilence)
{
    EXPECT_EQ (blockAfterGapResetsEngine (GetParam()), GetParam().expectReset);
}

// The pairs close in on two limits: a gap must be longer than 500 ms, as exactly 500 does not
// reset, and 60 ms of counted silence prevents the reset while 50 ms does not. The offline case
// shows that even 5 seconds are ignored when rendering.
INSTANTIATE_TEST_SUITE_P (
    Cases, WallClockGap,
    ::testing::Values (GapCase { "pause600ms", 600.0, false, 0.0, true },
                       GapCase { "pause501ms", 501.0, false, 0.0, true },
                       GapCase { "pause500ms", 500.0, false, 0.0, false },
                       GapCase { "pause20ms", 20.0, false, 0.0, false },
                       GapCase { "offlinePause", 5000.0, true, 0.0, false },
                       GapCase { "silence50ms", 600.0, false, 0.05, true },
                       GapCase { "silence60ms", 600.0, false, 0.06, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (WallClockGap, FirstBlockEverNeverResets)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 64);
    ProcessorTestAccess::setClock (*p, &fakeClock);
    // A huge start time: if the processor took its unset last time for 0, this first block would
    // look like a very long pause.
    fakeNowMs = 1.0e9;
    const int generationBefore = p->engine.analysisGeneration.load();
    juce::AudioBuffer<float> buffer (2, 64);
    fillTestSignal (buffer, 0, kFs);
    processBlock (*p, buffer);
    EXPECT_EQ (p->engine.analysisGeneration.load(), generationBefore);
}

//==============================================================================
namespace
{
    enum class Transport { stopped, playing, noPosition };

    struct PlayStartCase
    {
        const char* name;
        std::vector<Transport> before; // blocks before the observed one
        Transport observed;
        bool expectRestart;
    };

    // A stopped transport still reports a position; noPosition means that the play head answers
    // without one.
    void setTransport (FakePlayHead& head, Transport t)
    {
        head.hasPosition = t != Transport::noPosition;
        head.playing = t == Transport::playing;
    }

    // A restart of the auto-gain measurement clears the measured powers.
    bool observedBlockRestartsAutoGain (const PlayStartCase& c)
    {
        auto p = makeProcessor (2, Sidechain::none, kFs, 64);
        FakePlayHead head;
        p->setPlayHead (&head);
        // Blocks without samples still run the transport check but add no audio to the measured
        // powers.
        juce::AudioBuffer<float> empty (2, 0);
        for (auto t : c.before)
        {
            setTransport (head, t);
            processBlock (*p, empty);
        }
        // Planted just before the observed block, so an earlier restart cannot be mistaken for one
        // caused by it.
        p->engine.inPower[0] = p->engine.outPower[0] = 1.0;
        setTransport (head, c.observed);
        processBlock (*p, empty);
        // head is declared after p and so destroyed first; detaching it keeps the processor from
        // holding a dead pointer.
        p->setPlayHead (nullptr);
        return p->engine.inPower[0] == 0.0 && p->engine.outPower[0] == 0.0;
    }
} // namespace

class PlayStart : public ::testing::TestWithParam<PlayStartCase>
{
};

TEST_P (PlayStart, RestartsTheAutoGainMeasurementOnlyWhenPlaybackStarts)
{
    EXPECT_EQ (observedBlockRestartsAutoGain (GetParam()), GetParam().expectRestart);
}

// A block without a position leaves the remembered state as it was: playing, no position, playing
// is no start, but stopped, no position, playing is one. Before its first block the processor
// counts as stopped.
INSTANTIATE_TEST_SUITE_P (
    Cases, PlayStart,
    ::testing::Values (
        PlayStartCase { "startAfterStop", { Transport::stopped }, Transport::playing, true },
        PlayStartCase { "firstBlockPlaying", {}, Transport::playing, true },
        PlayStartCase { "keepsPlaying", { Transport::playing }, Transport::playing, false },
        PlayStartCase { "stops", { Transport::playing }, Transport::stopped, false },
        PlayStartCase { "noPositionKeepsPlaying", { Transport::playing, Transport::noPosition }, Transport::playing, false },
        PlayStartCase { "noPositionKeepsStopped", { Transport::stopped, Transport::noPosition }, Transport::playing, true },
        PlayStartCase { "noPositionIsNoStart", { Transport::stopped }, Transport::noPosition, false }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (PlayStart, NoPlayHeadNeverRestarts)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 64);
    juce::AudioBuffer<float> empty (2, 0);
    // No play head is attached here, so the planted power must survive the block unchanged.
    p->engine.inPower[0] = 1.0;
    processBlock (*p, empty);
    EXPECT_EQ (p->engine.inPower[0], 1.0);
}

//==============================================================================
TEST (AudioCallback, WritesTheFixedEngineSettingsAndStartsOverlapRows)
{
    auto p = makeProcessor (2, Sidechain::none, kFs, 64);
    // Plants values that differ from the expected ones, so the checks pass only if the callback
    // writes its own settings, even in a block without samples.
    p->engine.autoGainRiseSec = p->engine.autoGainFallSec = 9.0;
    p->engine.requestedSpacingOct = 0.5;
    p->engine.hugRowsComplete = false;
    p->engine.hugRowNext = -1;
    p->engine.overlapCompOn = false;
    juce::AudioBuffer<float> empty (2, 0);
    processBlock (*p, empty);

    EXPECT_EQ (p->engine.autoGainRiseSec, 0.35);
    EXPECT_EQ (p->engine.autoGainFallSec, 0.6);
    EXPECT_EQ (p->engine.requestedSpacingOct, 1.0 / 3.0);
    EXPECT_TRUE (p->engine.overlapCompOn);
    // Without any bands there would be no rows to build, and the next check would mean nothing.
    ASSERT_GT (p->engine.gridBandCount, 0);
    // Either state shows that work has begun, because the planted values were -1 and false; a
    // small grid may already be finished after one block.
    EXPECT_TRUE (p->engine.hugRowNext >= 0 || p->engine.hugRowsComplete); // rows are being rebuilt
}
