/*
 * Runs the processor on three threads at once to expose data races and broken ordering between
 * them. The audio thread pushes blocks of slowly rising level through processBlock; the display
 * thread repeats DisplayReader::runOnce, which copies the grid, takes the meters, drains both
 * rings and publishes an analysis; the test's own thread keeps changing parameters. blocksDone
 * tells the other two when the audio has ended. The reader's own counters are plain fields, so
 * they are checked only after both threads are joined.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace processortest;

// The audio callback runs on one thread while another reads the engine's
// publication areas the way the display does, and the host automates
// parameters from a third. Run in a ThreadSanitizer build, this proves the
// threads share nothing but atomics with the right ordering.
namespace
{
    constexpr double kFs = 48000.0;
    constexpr int kBlock = 256;
    // 1500 blocks of 256 samples are 8 s at 48 kHz. The level climbs from 0.1 to 0.101499, and its
    // steps of 1e-6 are far above a float's resolution there, about 7.5e-9.
    constexpr int kBlocks = 1500;
    using duvodad::kMaxBands;
    using duvodad::kRingSize;

    // Every block carries one level a little above the one before, so ring
    // samples must come out in non-decreasing order.
    float levelOfBlock (int block) { return 0.1f + 1.0e-6f * (float) block; }

    struct DisplayReader
    {
        duvodad::DynamicEQEngine& engine;
        int snapshotsTaken = 0, snapshotsTorn = 0;
        long long inputSamplesDrained = 0, sidechainSamplesDrained = 0;
        float lastInput = 0.0f, lastSidechain = 0.0f;
        int faults = 0;

        void fault (const char* what)
        {
            if (faults++ < 5)
                ADD_FAILURE() << what;
        }

        void takeGridSnapshot()
        {
            // An odd sequence number means the writer is inside an update. The acquire keeps the
            // field loads below from moving ahead of this one.
            const int32_t before = engine.gridSeq.load (std::memory_order_acquire);
            if ((before & 1) != 0)
            {
                ++snapshotsTorn;
                return;
            }
            const int32_t count = engine.pubBandCount.load (std::memory_order_relaxed);
            const double fs = engine.pubFs.load (std::memory_order_relaxed);
            const double spacing = engine.pubSpacingOct.load (std::memory_order_relaxed);
            float cosW0[kMaxBands], alpha[kMaxBands];
            const int n = juce::jlimit (0, kMaxBands, (int) count);
            for (int i = 0; i < n; ++i)
            {
                cosW0[i] = engine.pubCosW0[i].load (std::memory_order_relaxed);
                alpha[i] = engine.pubAlpha[i].load (std::memory_order_relaxed);
            }
            // Holds the relaxed loads above before the second read of gridSeq. Without it that
            // read could be done early, and a mixed copy would pass as whole. If the number went
            // from 4 to 6 meanwhile, both are even but the copy is dropped.
            std::atomic_thread_fence (std::memory_order_acquire);
            if (engine.gridSeq.load (std::memory_order_relaxed) != before)
            {
                ++snapshotsTorn;
                return;
            }

            ++snapshotsTaken;
            if (count < 1 || count > kMaxBands || fs != kFs || std::abs (spacing - 1.0 / 3.0) > 1.0e-12)
                fault ("inconsistent grid snapshot");
            // Written as a negated range test so that NaN, which fails these comparisons, counts
            // as a fault.
            for (int i = 0; i < n; ++i)
                if (! (cosW0[i] >= -1.0f && cosW0[i] <= 1.0f && alpha[i] > 0.0f))
                    fault ("band filter shape out of range in snapshot");
        }

        void takeMeters()
        {
            for (int b = 0; b < kMaxBands; ++b)
            {
                // Reads and resets in one step; a load followed by a store could wipe out a value
                // written in between.
                const float level = engine.detLevelHoldDb[b].exchange (-120.0f);
                const float cut = engine.grHoldDb[b].exchange (0.0f);
                if (! std::isfinite (level) || level < -120.5f || ! std::isfinite (cut) || cut < 0.0f)
                    fault ("meter value out of range");
            }
        }

        // Drains one ring like the display's analysis does: counter first
        // (acquire), then the samples, then hands the space back (release).
        static void drain (std::atomic<float> (&ring)[2][kRingSize], std::atomic<uint64_t>& write,
                           std::atomic<uint64_t>& read, std::atomic<uint64_t>& consumed, float& last,
                           long long& drained, DisplayReader& reader)
        {
            const uint64_t written = write.load (std::memory_order_acquire);
            uint64_t position = read.load (std::memory_order_relaxed);
            // The counters run on without wrapping at the ring size, so their difference is the
            // number of unread samples and only the slot needs the modulo.
            if (written - position > (uint64_t) kRingSize)
                reader.fault ("ring writer overran the reader");
            for (; position < written; ++position)
            {
                const auto slot = (size_t) (position % (uint64_t) kRingSize);
                const float left = ring[0][slot].load (std::memory_order_relaxed);
                const float right = ring[1][slot].load (std::memory_order_relaxed);
                // Equal values are allowed because a block holds one level throughout; both
                // channels must agree because the test fills them alike.
                if (left < last || left != right)
                    reader.fault ("ring sample out of order");
                last = left;
                ++drained;
            }
            read.store (position, std::memory_order_relaxed);
            // The release keeps the sample loads ahead of this store, so a writer that acquires
            // the counter won't refill a slot still being read.
            consumed.store (position, std::memory_order_release);
        }

        // Takes the place of a real analysis with fixed ramps, 0.001 to 0.032 for the input and a
        // tenth of that for the sidechain.
        void publishAnalysis()
        {
            engine.analysisBandCount.store (32, std::memory_order_relaxed);
            for (int i = 0; i < 32; ++i)
            {
                engine.analysisEnv[0][i] = engine.analysisEnv[1][i] = 1.0e-3 * (i + 1);
                engine.scAnalysisEnv[0][i] = engine.scAnalysisEnv[1][i] = 1.0e-4 * (i + 1);
                engine.analysisNorm[i] = 1.0;
            }
            engine.publishAnalyzer (engine.pubStereo.load(), engine.pubPeakMode.load());
            engine.publishScAnalyzer (engine.scRingStereo.load(), engine.pubPeakMode.load());
            for (int i = 0; i < kMaxBands; ++i)
                if (! std::isfinite (engine.analyzerPeakDb[i].exchange (-120.0f))
                    || ! std::isfinite (engine.scAnalyzerPeakDb[i].exchange (-120.0f)))
                    fault ("analyser peak not finite");
        }

        void runOnce()
        {
            takeGridSnapshot();
            takeMeters();
            drain (engine.inputRing, engine.inputRingWrite, engine.inputRingRead, engine.inputRingConsumed,
                   lastInput, inputSamplesDrained, *this);
            drain (engine.scRing, engine.scRingWrite, engine.scRingRead, engine.scRingConsumed, lastSidechain,
                   sidechainSamplesDrained, *this);
            publishAnalysis();
            (void) engine.analysisGeneration.load();
            (void) engine.extScInUse.load();
            (void) engine.scRingActive.load();
            (void) engine.nanEvents.load();
        }
    };
} // namespace

TEST (ProcessorThreads, DisplayReadsPublicationAreasWhileTheAudioCallbackRuns)
{
    auto p = makeProcessor (2, Sidechain::stereo, kFs, kBlock);
    setParameter (*p, "threshold", -30.0f);
    setParameter (*p, "extSc", 1.0f);
    p->engine.analyserOn.store (true);

    std::atomic<int> blocksDone { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (4, kBlock);
        for (int block = 0; block < kBlocks; ++block)
        {
            // Refilled for each block because processBlock writes its output into the same buffer,
            // which would otherwise become the next input.
            for (int ch = 0; ch < 4; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), levelOfBlock (block), kBlock);
            processBlock (*p, buffer);
            blocksDone.store (block + 1, std::memory_order_release);
        }
    });

    DisplayReader reader { p->engine };
    std::thread display ([&]
    {
        int pass = 0;
        while (blocksDone.load (std::memory_order_acquire) < kBlocks)
        {
            reader.runOnce();
            // pass / 50 counts 1, 2, 3 and on: the switch goes off at pass 150, on again at 200
            // and off at 350.
            if (++pass % 50 == 0) // the display closes and opens now and then
                p->engine.analyserOn.store ((pass / 50) % 4 != 3);
            std::this_thread::yield();
        }
        // One last pass with the analyser on, so the reader runs at least once even if the audio
        // ended before this thread started.
        p->engine.analyserOn.store (true);
        reader.runOnce();
    });

    // Host automation from this thread while both run.
    juce::Random rng (99);
    for (int change = 0; blocksDone.load (std::memory_order_acquire) < kBlocks && change < 100000; ++change)
    {
        setParameter (*p, "threshold", -48.0f * rng.nextFloat());
        setParameter (*p, "depthAmt", 200.0f * rng.nextFloat());
        setParameter (*p, "detMode", (float) rng.nextInt (2));
        setParameter (*p, "autoGain", rng.nextBool() ? 1.0f : 0.0f);
        setParameter (*p, "extSc", rng.nextInt (8) != 0 ? 1.0f : 0.0f);
        std::this_thread::yield();
    }

    audio.join();
    display.join();

    EXPECT_EQ (reader.faults, 0);
    // These guard against an empty success: a reader that never got a snapshot or a sample would
    // also report no faults.
    EXPECT_GT (reader.snapshotsTaken, 0);
    EXPECT_GT (reader.inputSamplesDrained, 0);
    EXPECT_GT (reader.sidechainSamplesDrained, 0);
}
