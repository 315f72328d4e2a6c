// What the audio thread publishes for the display: rings, meters, flags, the
// grid snapshot, and the display's own spectrum publication.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;

Signal testSignal (int channels, int n)
{
    Signal s (channels, n);
    for (int ch = 0; ch < channels; ++ch)
    {
        // Power 0.2 * 0.2 / 2 = 0.02, or -17 dB: 23 dB above the threshold that cutting() sets.
        s.addSine (ch, 1016.0, 0.2, kFs);
        s.addNoise (ch, 0.05, 40u + static_cast<uint32_t> (ch));
    }
    return s;
}

Settings cutting()
{
    Settings s;
    s.thresholdDb = -40.0;
    return s;
}

// Positions are running sample counts that keep growing; the remainder picks the slot. Taking the
// array by reference keeps its dimensions in the type.
float ringAt (const std::atomic<float> (&ring)[2][duvodad::kRingSize], int ch, uint64_t pos)
{
    return ring[ch][pos % duvodad::kRingSize].load();
}
} // namespace

TEST (Publication, NothingIsWrittenWhileTheDisplayIsClosedAndTheAudioIsTheSameEitherWay)
{
    auto closed = makeEngine (kFs);
    auto open = makeEngine (kFs);
    open->analyserOn = true;

    Signal a = testSignal (2, 9600), b = a;
    processInBlocks (*closed, cutting(), a, 480);
    processInBlocks (*open, cutting(), b, 480);
    // Publishing must only read: the processed audio is the same with the display open or closed.
    EXPECT_EQ (a.channels, b.channels);

    EXPECT_EQ (closed->inputRingWrite.load(), 0u);
    EXPECT_EQ (closed->inputRing[0][5].load(), 0.0f);
    for (int band = 0; band < closed->processBandCount; ++band)
    {
        // -120 dB and 0 dB are the resting values of the two meters, also restored by reset.
        EXPECT_EQ (closed->detLevelHoldDb[band].load(), -120.0f);
        EXPECT_EQ (closed->grHoldDb[band].load(), 0.0f);
    }
    // The position counts sample frames, not channels: 9600 for two channels of 9600.
    EXPECT_EQ (open->inputRingWrite.load(), 9600u);
}

TEST (Publication, MetersHoldTheHighestLevelAndCutUntilTaken)
{
    auto e = makeEngine (kFs);
    e->analyserOn = true;
    Signal audio = testSignal (2, 9600);
    processInBlocks (*e, cutting(), audio, 512);

    const int band = 17;
    // Taking the value and putting the resting value back is one atomic step, so a level raised by
    // the audio thread in between is not lost.
    const float level = e->detLevelHoldDb[band].exchange (-120.0f);
    // The tone alone is at -17 dB; the tolerance covers the added noise and settling.
    EXPECT_NEAR (level, 10.0 * std::log10 (0.2 * 0.2 / 2.0), 1.5);
    const float cut = e->grHoldDb[band].exchange (0.0f);
    EXPECT_GT (cut, 3.0f);
    // A held maximum cannot lie below the current cut; 1e-4 allows for rounding to float.
    EXPECT_GE (cut, static_cast<float> (e->grSmoothed[0][band]) - 1e-4f);

    // Taken values are reported once; the next hop raises them again.
    EXPECT_EQ (e->detLevelHoldDb[band].load(), -120.0f);
    Signal more = testSignal (2, 16);
    processInBlocks (*e, cutting(), more, 16);
    EXPECT_GT (e->detLevelHoldDb[band].load(), -120.0f);
}

TEST (Publication, InputRingTakesWhatFitsAndDropsTheRest)
{
    auto e = makeEngine (kFs);
    e->analyserOn = true;
    const uint64_t start = 20000;
    e->inputRingWrite = start;
    // Free room is kRingSize minus the samples written but not yet consumed, here kRingSize - 40,
    // which leaves 40.
    e->inputRingConsumed = start - (duvodad::kRingSize - 40); // room for 40 samples

    Signal block = testSignal (2, 100);
    const Signal input = block;
    processInBlocks (*e, Settings {}, block, 100);
    // Of the 100 samples the first 40 are stored and the last 60 dropped; the position moves by
    // what was stored.
    EXPECT_EQ (e->inputRingWrite.load(), start + 40);
    for (int j = 0; j < 40; ++j)
    {
        ASSERT_EQ (ringAt (e->inputRing, 0, start + static_cast<uint64_t> (j)), input.channel (0)[j]);
        ASSERT_EQ (ringAt (e->inputRing, 1, start + static_cast<uint64_t> (j)), input.channel (1)[j]);
    }

    // Once the display has consumed samples, writing resumes.
    e->inputRingConsumed += 30;
    Signal next = testSignal (2, 100);
    processInBlocks (*e, Settings {}, next, 100);
    // Consuming 30 frees 30 slots, so the position goes from 20040 to 20070.
    EXPECT_EQ (e->inputRingWrite.load(), start + 70);
    // The new block starts in the slot right after the last stored sample; dropped samples leave
    // no gap in the ring.
    EXPECT_EQ (ringAt (e->inputRing, 0, start + 40), next.channel (0)[0]);
}

TEST (Publication, MonoSidechainFillsBothSidechainRingChannels)
{
    auto e = makeEngine (kFs);
    e->analyserOn = true;
    Settings s;
    s.extSc = true;
    Signal audio = testSignal (2, 512);
    Signal key = testSignal (1, 512);
    key.channel (0)[10] = std::numeric_limits<float>::infinity();
    processInBlocks (*e, s, audio, 512, &key);

    EXPECT_TRUE (e->scRingActive.load());
    EXPECT_FALSE (e->scRingStereo.load());
    EXPECT_EQ (e->scRingWrite.load(), 512u);
    for (uint64_t j = 0; j < 512; ++j)
    {
        // Only the faulty sample is replaced here; its neighbours keep their values.
        const float expected = j == 10 ? 0.0f : key.channel (0)[j]; // non-finite samples are stored as 0
        ASSERT_EQ (ringAt (e->scRing, 0, j), expected);
        ASSERT_EQ (ringAt (e->scRing, 1, j), expected);
    }

    // Without the side-chain in use, its ring rests.
    Settings internal;
    processInBlocks (*e, internal, audio, 512);
    EXPECT_FALSE (e->scRingActive.load());
    // The position stays where the earlier block left it.
    EXPECT_EQ (e->scRingWrite.load(), 512u);
}

TEST (Publication, BlockFlagsFollowTheBlock)
{
    auto e = makeEngine (kFs);
    Settings s;
    s.peak = true;
    Signal mono = testSignal (1, 64);
    processInBlocks (*e, s, mono, 64);
    EXPECT_FALSE (e->pubStereo.load());
    EXPECT_TRUE (e->pubPeakMode.load());
    EXPECT_FALSE (e->extScInUse.load());

    Signal stereo = testSignal (2, 64), key = testSignal (2, 64);
    // The same engine goes from mono to stereo with a side-chain, so flags left over from the
    // first block would fail here.
    s.extSc = true;
    processInBlocks (*e, s, stereo, 64, &key);
    EXPECT_TRUE (e->pubStereo.load());
    EXPECT_TRUE (e->extScInUse.load());
}

TEST (Publication, ResetRestoresTheMetersAndAnnouncesItself)
{
    auto e = makeEngine (kFs);
    e->analyserOn = true;
    Signal audio = testSignal (2, 4800);
    processInBlocks (*e, cutting(), audio, 512);
    const int generation = e->analysisGeneration.load();
    e->reset();
    // Rises by exactly one per reset, so a reader can notice a reset by comparing with the number
    // it last saw.
    EXPECT_EQ (e->analysisGeneration.load(), generation + 1);
    // Runs over kMaxBands, so bands beyond those in use must be restored too.
    for (int band = 0; band < duvodad::kMaxBands; ++band)
    {
        EXPECT_EQ (e->detLevelHoldDb[band].load(), -120.0f);
        EXPECT_EQ (e->grHoldDb[band].load(), 0.0f);
    }
}

TEST (Publication, GridSnapshotIsCompleteAndEven)
{
    auto e = makeEngine (kFs);
    // As in a sequence lock, an even count means no write is in progress.
    EXPECT_EQ (e->gridSeq.load() % 2, 0);
    EXPECT_EQ (e->pubBandCount.load(), 30);
    EXPECT_EQ (e->pubFs.load(), kFs);
    // The snapshot holds floats, so the double is rounded the same way before comparing.
    for (int band = 0; band < 30; ++band)
        EXPECT_EQ (e->pubCosW0[band].load(), static_cast<float> (e->bandFilters[band].cosW0));
}

TEST (Publication, SpectrumPublicationRaisesPeaksAndCleansBadEnvelopes)
{
    auto e = makeEngine (kFs);
    // State is filled in by hand, so the expected levels follow from it without running any audio.
    e->analysisBandCount = 3;
    for (int i = 0; i < 3; ++i)
        e->analysisNorm[i] = 2.0;
    e->analysisEnv[0][0] = 1e-3;
    e->analysisEnv[1][0] = 4e-3;
    e->analysisEnv[0][1] = std::numeric_limits<double>::quiet_NaN();
    e->analysisEnv[0][2] = 0.1;

    e->publishAnalyzer (true, false);
    // The louder channel's 4e-3 times the norm 2 is 8e-3, or -21 dB.
    EXPECT_NEAR (e->analyzerPeakDb[0].load(), 10.0 * std::log10 (8e-3 + 1e-12), 1e-4); // louder channel, normalised
    // The NaN is published as zero; the added 1e-12 then gives -120 dB instead of minus infinity.
    EXPECT_NEAR (e->analyzerPeakDb[1].load(), -120.0f, 1e-3);
    EXPECT_EQ (e->analysisEnv[0][1], 0.0);

    // Peak envelopes are magnitudes: squared before publishing. Lower values do not lower a peak.
    e->analyzerPeakDb[2] = -120.0f;
    e->publishAnalyzer (false, true);
    // 0.1 squared is 0.01, times 2 is 0.02: -17 dB.
    EXPECT_NEAR (e->analyzerPeakDb[2].load(), 10.0 * std::log10 (0.01 * 2.0 + 1e-12), 1e-4);
    // Would give 0.0001 * 2, about -37 dB, which must leave the peak at -17 dB.
    e->analysisEnv[0][2] = 0.01;
    e->publishAnalyzer (false, true);
    EXPECT_NEAR (e->analyzerPeakDb[2].load(), 10.0 * std::log10 (0.01 * 2.0 + 1e-12), 1e-4);

    e->scAnalysisEnv[0][0] = 0.5;
    e->publishScAnalyzer (false, false);
    // 0.5 * 2 = 1, or 0 dB: the side-chain uses the same norms but its own envelopes and peaks.
    EXPECT_NEAR (e->scAnalyzerPeakDb[0].load(), 10.0 * std::log10 (1.0 + 1e-12), 1e-4);
}
