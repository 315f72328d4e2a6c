/*
 * Runs audio blocks through the processor and checks with an allocation counter that processing
 * them allocates nothing. Buffers, parameter changes and test signals are made ready first, then a
 * counting scope opens just before processBlock, so the setup does not count. One test does this
 * for six bus layouts with randomly changed settings, the other switches buses between
 * preparations. Blocks are views into one larger storage buffer, which must therefore cover the
 * largest block and channel count in use.
 */
#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>

using namespace processortest;

namespace
{
    struct LayoutCase
    {
        // Becomes the suffix of the test name, so it must be unique and hold only letters, digits
        // or underscores.
        const char* name;
        int mainChannels;
        Sidechain sidechain;
    };

    constexpr int kPreparedBlock = 512;
    // Must be no smaller than the largest entry of kBlockSizes, because it sets the length of the
    // storage that the blocks point into.
    constexpr int kLargestBlock = 4096;

    // Block sizes from 1 to 4096, across hop boundaries and past the dry buffer.
    constexpr std::array<int, 20> kBlockSizes { 1, 2, 3, 15, 16, 17, 64, 100, 511, 512, 513, 1023,
                                                1024, 1025, 2048, 4095, 4096, 7, 333, 0 };

    // Every parameter the audio path reads, with values that switch its modes.
    void changeParameters (juce::AudioProcessor& p, juce::Random& rng)
    {
        // The centre value 50 is listed twice, so about a third of the draws land on it and the
        // test keeps moving in and out of mid/side mode.
        const float balances[] = { 0.0f, 25.0f, 50.0f, 50.0f, 75.0f, 100.0f };
        setParameter (p, "msBalance", balances[rng.nextInt (6)]);
        setParameter (p, "extSc", rng.nextBool() ? 1.0f : 0.0f);
        setParameter (p, "delta", rng.nextInt (4) == 0 ? 1.0f : 0.0f);
        setParameter (p, "autoGain", rng.nextBool() ? 1.0f : 0.0f);
        setParameter (p, "detMode", (float) rng.nextInt (2));
        setParameter (p, "scHpfSlope", (float) rng.nextInt (4));
        setParameter (p, "scLpfSlope", (float) rng.nextInt (4));
        setParameter (p, "threshold", -48.0f * rng.nextFloat());
        setParameter (p, "depthAmt", 200.0f * rng.nextFloat());
        setParameter (p, "output", 48.0f * rng.nextFloat() - 24.0f);
        setParameter (p, "stereoLink", 100.0f * rng.nextFloat());
        setParameter (p, "attack", 0.1f + 100.0f * rng.nextFloat());
        setParameter (p, "release", 5.0f + 1000.0f * rng.nextFloat());
        setParameter (p, "tilt", 12.0f * rng.nextFloat() - 6.0f);
        setParameter (p, "scHpfFreq", 20.0f + 2000.0f * rng.nextFloat());
        setParameter (p, "scLpfFreq", 2000.0f + 18000.0f * rng.nextFloat());
        setParameter (p, "scBellFreq", 20.0f + 19980.0f * rng.nextFloat());
        setParameter (p, "scBellGain", 36.0f * rng.nextFloat() - 18.0f);
        setParameter (p, "scBellQ", 0.3f + 7.7f * rng.nextFloat());
    }
} // namespace

class AudioRealtimeSafety : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (AudioRealtimeSafety, ProcessBlockAllocatesNothing)
{
    const auto layout = GetParam();
    auto p = makeProcessor (layout.mainChannels, layout.sidechain, 48000.0, kPreparedBlock);
    ProcessorTestAccess::setClock (*p, &fakeClock);
    FakePlayHead head;
    p->setPlayHead (&head);
    p->engine.analyserOn.store (true);

    const int channels = hostChannels (*p);
    juce::AudioBuffer<float> storage (channels, kLargestBlock);
    // The fixed seed repeats the same sequence of settings on each run, so a failing block can be
    // reproduced.
    juce::Random rng (4711);
    long long position = 0;
    fakeNowMs = 0.0;

    // Three rounds of 20 sizes give 60 blocks on one processor. State carries over between them,
    // so the empty block that ends a round is followed by a block of one sample.
    for (int round = 0; round < 3; ++round)
        for (int blockSize : kBlockSizes)
        {
            changeParameters (*p, rng);
            head.playing = rng.nextInt (3) != 0;
            head.hasPosition = rng.nextInt (5) != 0;
            fakeNowMs += rng.nextInt (4) == 0 ? 700.0 : 5.0; // now and then a gap that resets the engine

            // Wraps the channel pointers of storage without copying, so a new block size needs no
            // new sample memory.
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, blockSize);
            fillTestSignal (block, position, 48000.0);
            position += blockSize;

            // Opened after the parameter changes and the signal fill, whose allocations are
            // allowed. The count is read before a failed assertion can build its message.
            allocationcounter::Scope allocations;
            processBlock (*p, block);
            ASSERT_EQ (allocations.count(), 0u) << "block of " << blockSize << " samples, round " << round;
        }

    // After the last round the first 333 samples come from the block of 333, and those behind them
    // still from the block of 4096.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < kLargestBlock; ++i)
            ASSERT_TRUE (std::isfinite (storage.getSample (ch, i)));
    // The play head is declared after the processor and so destroyed before it. Detaching it keeps
    // the processor from holding a pointer to a dead object.
    p->setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Layouts, AudioRealtimeSafety,
                          ::testing::Values (LayoutCase { "mono", 1, Sidechain::none },
                                             LayoutCase { "monoWithMonoSidechain", 1, Sidechain::mono },
                                             LayoutCase { "monoWithStereoSidechain", 1, Sidechain::stereo },
                                             LayoutCase { "stereo", 2, Sidechain::none },
                                             LayoutCase { "stereoWithMonoSidechain", 2, Sidechain::mono },
                                             LayoutCase { "stereoWithStereoSidechain", 2, Sidechain::stereo }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Buses switched between preparations, as validators do.
TEST (AudioRealtimeSafety, ReprepareWithOtherBusesThenProcessAllocatesNothing)
{
    auto p = makeProcessor (2, Sidechain::stereo, 44100.0, 256);
    setParameter (*p, "extSc", 1.0f);
    setParameter (*p, "msBalance", 10.0f);
    // Four channels are enough for the widest layout, stereo plus stereo sidechain, and 2048
    // samples for the longest block below.
    juce::AudioBuffer<float> storage (4, 2048);
    const std::pair<int, Sidechain> layouts[] = { { 2, Sidechain::none }, { 1, Sidechain::mono },
                                                  { 2, Sidechain::mono }, { 1, Sidechain::none },
                                                  { 2, Sidechain::stereo } };
    for (const auto& [mainChannels, sidechain] : layouts)
    {
        // The layout changes between release and preparation, so that prepareToPlay already sees
        // the new buses.
        p->releaseResources();
        ASSERT_TRUE (p->setBusesLayout (makeLayout (mainChannels, sidechain)));
        p->prepareToPlay (96000.0, 1024);
        const int channels = hostChannels (*p);
        // The prepared size, twice that size, a single sample and an empty block.
        for (int blockSize : { 1024, 2048, 1, 0 })
        {
            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, blockSize);
            fillTestSignal (block, 0, 96000.0);
            allocationcounter::Scope allocations;
            processBlock (*p, block);
            ASSERT_EQ (allocations.count(), 0u);
        }
    }
}
