/*
 * Turns a chunk of detector input into updated envelopes for the bands, which are spread over four
 * sample rates. detectChunk shapes each channel's input, halves its rate up to three times and
 * then runs the bands of each rate over that rate's samples. Filter states, decimator phases and
 * envelopes live in the engine and carry over from chunk to chunk, so chunks must arrive in signal
 * order. Two channels that are in step go side by side in vector lanes; otherwise they go one
 * after the other. Where an AVX2 call returns false, the narrower code here does the same work.
 */
#include "DynamicEQEngine.h"
#include "Simd2.h"

#include "Avx2Kernels.h"
#include "DetectionAvx2.h"

#include <cmath>
#include <cstddef>

#include "TwoWideLanes.h"
#include "DetectorBandKernel.h"

namespace duvodad
{

namespace
{
    using twowide::runBandGroup;

    // Bands first..last (inclusive; empty when last < first), four at a time
    // while the range allows (eight with AVX2), then a pair, then a single band.
    template <bool Peak>
    void runBandRange (const DetectorBankView& view, bool avx2, int first, int last, const double* u, int count) noexcept
    {
        if (count <= 0)
            return;
        // The result counts as the first band still to run, and the loops below carry on from it.
        // Without AVX2, bands 0..10 go as 0..3, 4..7, the pair 8..9 and then 10 alone.
        int b = avx2 ? runDetectorBandsAvx2 (view, first, last, u, count, Peak) : first;
        for (; b + 3 <= last; b += 4)
            runBandGroup<Peak, Double2, 2> (view, b, u, count);
        for (; b + 1 <= last; b += 2)
            runBandGroup<Peak, Double2, 1> (view, b, u, count);
        for (; b <= last; ++b)
            runBandGroup<Peak, double, 1> (view, b, u, count);
    }

    // Both channels' bands first..last over their tiers' samples (the same
    // count): each channel's bands four at a time, then the one to three bands
    // left of both channels side by side, in one run.
    template <bool Peak>
    void runBandRangeBoth (const DetectorBankView& view0, const DetectorBankView& view1, int first, int last,
                           const double* u0, const double* u1, int count) noexcept
    {
        if (count <= 0 || last < first)
            return;

        int b = first;
        const DetectorBankView* views[2] = { &view0, &view1 };
        const double* inputs[2] = { u0, u1 };
        for (int ch = 0; ch < 2; ++ch)
        {
            // Both passes start at first and so stop at the same b, which lets the bands left over
            // be shared. For bands 2..8 each channel runs 2..5 and leaves b at 6, so case 3 below
            // takes 6, 7 and 8.
            b = first;
            for (; b + 3 <= last; b += 4)
                runBandGroup<Peak, Double2, 2> (*views[ch], b, inputs[ch], count);
        }
        switch (last - b + 1)
        {
            case 1: twowide::runBandsAcross<Peak, Double2, 1> (view0, view1, b, u0, u1, count); break;
            case 2: twowide::runBandsAcross<Peak, Double2, 2> (view0, view1, b, u0, u1, count); break;
            case 3: twowide::runBandsAcross<Peak, Double2, 3> (view0, view1, b, u0, u1, count); break;
            default: break;
        }
    }

    inline double decimate (HalfbandDecimator& d, double x) noexcept
    {
        return d.section2.process (d.section1.process (x));
    }

    // One decimator section of both detector channels side by side.
    struct SectionPair
    {
        // Lane 0 is channel 0 and lane 1 is channel 1. The states are copies: without storeStates
        // after the last sample, the next chunk would start from old filter history.
        Double2 b0, b1, b2, a1, a2, s1, s2;

        SectionPair (const BiquadStage& c0, const BiquadStage& c1) noexcept
            : b0 (Double2::of (c0.b0, c1.b0)), b1 (Double2::of (c0.b1, c1.b1)), b2 (Double2::of (c0.b2, c1.b2)),
              a1 (Double2::of (c0.a1, c1.a1)), a2 (Double2::of (c0.a2, c1.a2)),
              s1 (Double2::of (c0.s1, c1.s1)), s2 (Double2::of (c0.s2, c1.s2))
        {
        }

        inline Double2 process (Double2 x) noexcept
        {
            const Double2 y = b0 * x + s1;
            // Must come before the s2 update, because it needs the s2 left by the previous sample.
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        // Only the states go back, since process leaves the coefficients as they were.
        void storeStates (BiquadStage& c0, BiquadStage& c1) const noexcept
        {
            c0.s1 = s1.lane0(), c1.s1 = s1.lane1();
            c0.s2 = s2.lane0(), c1.s2 = s2.lane1();
        }
    };
} // namespace

// The chunk's samples at each detector rate: the bands are independent of
// one another, so each band runs over its tier's samples in one go.
struct DynamicEQEngine::TierSamples
{
    // The extra element takes the unused sample that decimateBothAvx2 writes just past the kept
    // ones. With 8 samples and phase 1, samples 0, 2, 4 and 6 fill slots 0..3 and sample 7 lands
    // in slot 4.
    double full[kHop], half[kHop / 2 + 1], quarter[kHop / 4 + 1], eighth[kHop / 8 + 1];
    int halfCount = 0, quarterCount = 0, eighthCount = 0;
};

// len must not exceed kHop, the size of the full-rate buffer. With a null io.det[1], channel 1's
// filters, phases and envelopes stay as they are.
void DynamicEQEngine::detectChunk (const BlockIo& io, int pos, int len, bool zeroFeed) noexcept
{
    TierSamples tiers[2];
    const int channels = io.det[1] != nullptr ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch)
        shapeDetectorInput (ch, io.det[ch] + pos, len, zeroFeed, tiers[ch].full);

    // Both chains run the same filters in step (same phases), so they can run
    // side by side; a chain that has run alone (mono blocks) runs on its own.
    const auto& c0 = decimators[0];
    const auto& c1 = decimators[1];
    // decimatePair keeps a single phase per decimator for both channels, so all three must agree.
    // A mono block of 3 samples flips channel 0's first phase an odd number of times and leaves
    // channel 1's alone, which puts them out of step.
    if (channels == 2 && c0[0].phase == c1[0].phase && c0[1].phase == c1[1].phase && c0[2].phase == c1[2].phase)
        decimatePair (tiers, len);
    else
        for (int ch = 0; ch < channels; ++ch)
            decimateChannel (ch, tiers[ch], len);

    const auto& t0 = tiers[0];
    const auto& t1 = tiers[1];
    // Only the counts matter here, not the phases: 4 samples give two half-rate samples from
    // either starting phase, so channels decimated separately may still run their bands together.
    if (channels == 2 && t0.halfCount == t1.halfCount && t0.quarterCount == t1.quarterCount
        && t0.eighthCount == t1.eighthCount)
        runDetectorBandsBoth (tiers, len);
    else
        for (int ch = 0; ch < channels; ++ch)
            runDetectorBands (ch, tiers[ch], len);
}

void DynamicEQEngine::shapeDetectorInput (int channel, const float* source, int len, bool zeroFeed, double* out) noexcept
{
    auto& eq = scEq[channel];
    if (! eq.hpfOn && ! eq.lpfOn && ! eq.bellOn)
    {
        // Nothing shapes the signal (the default): the filter passes it as it is.
        for (int j = 0; j < len; ++j)
            out[j] = zeroFeed ? 0.0 : static_cast<double> (source[j]);
        return;
    }
    // With zeroFeed the filter still runs, on zeros, so its state moves on with time instead of
    // freezing.
    for (int j = 0; j < len; ++j)
        out[j] = eq.process (zeroFeed ? 0.0 : static_cast<double> (source[j]));
}

void DynamicEQEngine::decimateChannel (int channel, TierSamples& t, int len) noexcept
{
    auto& chain = decimators[channel];
    for (int j = 0; j < len; ++j)
    {
        // The filter is recursive, so it must see every sample, including those whose output is
        // dropped.
        const double vHalf = decimate (chain[0], t.full[j]);
        chain[0].phase ^= 1;
        // A sample is kept when its flip brings the phase to 0. From phases of 0, 8 samples keep
        // 1, 3, 5 and 7, giving 4 half-rate, 2 quarter-rate and 1 eighth-rate sample. Skipping the
        // rest also holds back the slower decimators, which advance only on kept samples.
        if (chain[0].phase != 0)
            continue;
        t.half[t.halfCount++] = vHalf;

        const double vQuarter = decimate (chain[1], vHalf);
        chain[1].phase ^= 1;
        if (chain[1].phase != 0)
            continue;
        t.quarter[t.quarterCount++] = vQuarter;

        const double vEighth = decimate (chain[2], vQuarter);
        chain[2].phase ^= 1;
        if (chain[2].phase != 0)
            continue;
        t.eighth[t.eighthCount++] = vEighth;
    }
}

// Needs equal phases in both channels and tier counts of zero on entry.
void DynamicEQEngine::decimatePair (TierSamples (&t)[2], int len) noexcept
{
    auto& c0 = decimators[0];
    auto& c1 = decimators[1];

    // With AVX2 each decimator runs over all its samples of the chunk at once,
    // both channels and both sections in one vector.
    auto decimateAvx2 = [&c0, &c1] (int d, const double* x0, const double* x1, int count, double* out0, double* out1)
    {
        BiquadStage* const sections[4] = { &c0[d].section1, &c1[d].section1, &c0[d].section2, &c1[d].section2 };
        // Sample k is kept when the phase, flipped once per sample, is then 0.
        const int phase = c0[d].phase;
        // Phase 0 makes sample 1 the first one kept, phase 1 makes it sample 0.
        if (! decimateBothAvx2 (sections, x0, x1, count, phase ^ 1, out0, out1))
            return -1;
        // An odd count leaves the phase flipped. From phase 1, 5 samples keep 0, 2 and 4: (5 + 1)
        // / 2 = 3, and the phase ends at 0.
        c0[d].phase = c1[d].phase = phase ^ (count & 1);
        return (count + phase) / 2;
    };
    if (vectorPath == VectorPath::avx2)
    {
        const int halfCount = decimateAvx2 (0, t[0].full, t[1].full, len, t[0].half, t[1].half);
        // Checking the first call is enough, since failure depends on the build and not on the
        // data. It leaves states and phases untouched, so the loop below can start from the
        // beginning.
        if (halfCount >= 0)
        {
            t[0].halfCount = t[1].halfCount = halfCount;
            const int quarterCount = decimateAvx2 (1, t[0].half, t[1].half, halfCount, t[0].quarter, t[1].quarter);
            t[0].quarterCount = t[1].quarterCount = quarterCount;
            const int eighthCount = decimateAvx2 (2, t[0].quarter, t[1].quarter, quarterCount, t[0].eighth, t[1].eighth);
            t[0].eighthCount = t[1].eighthCount = eighthCount;
            return;
        }
    }

    SectionPair a0 (c0[0].section1, c1[0].section1), b0 (c0[0].section2, c1[0].section2);
    SectionPair a1 (c0[1].section1, c1[1].section1), b1 (c0[1].section2, c1[1].section2);
    SectionPair a2 (c0[2].section1, c1[2].section1), b2 (c0[2].section2, c1[2].section2);
    int phase0 = c0[0].phase, phase1 = c0[1].phase, phase2 = c0[2].phase;

    for (int j = 0; j < len; ++j)
    {
        const Double2 vHalf = b0.process (a0.process (Double2::of (t[0].full[j], t[1].full[j])));
        phase0 ^= 1;
        if (phase0 != 0)
            continue;
        t[0].half[t[0].halfCount++] = vHalf.lane0();
        t[1].half[t[1].halfCount++] = vHalf.lane1();

        const Double2 vQuarter = b1.process (a1.process (vHalf));
        phase1 ^= 1;
        if (phase1 != 0)
            continue;
        t[0].quarter[t[0].quarterCount++] = vQuarter.lane0();
        t[1].quarter[t[1].quarterCount++] = vQuarter.lane1();

        const Double2 vEighth = b2.process (a2.process (vQuarter));
        phase2 ^= 1;
        if (phase2 != 0)
            continue;
        t[0].eighth[t[0].eighthCount++] = vEighth.lane0();
        t[1].eighth[t[1].eighthCount++] = vEighth.lane1();
    }

    a0.storeStates (c0[0].section1, c1[0].section1);
    b0.storeStates (c0[0].section2, c1[0].section2);
    a1.storeStates (c0[1].section1, c1[1].section1);
    b1.storeStates (c0[1].section2, c1[1].section2);
    a2.storeStates (c0[2].section1, c1[2].section1);
    b2.storeStates (c0[2].section2, c1[2].section2);
    c0[0].phase = c1[0].phase = phase0;
    c0[1].phase = c1[1].phase = phase1;
    c0[2].phase = c1[2].phase = phase2;
}

void DynamicEQEngine::runDetectorBands (int channel, const TierSamples& t, int len) noexcept
{
    auto& bank = detBanks[channel];
    // The initialisers are positional and must follow the field order of DetectorBankView. The
    // envelope coefficients are shared by the channels, the envelopes are not.
    const DetectorBankView view { bank.b0, bank.a1, bank.a2, bank.s1a, bank.s2a, bank.s1b, bank.s2b,
                                  detEnv[channel], envCoef, peakAttackCoef };
    const bool avx2 = vectorPath == VectorPath::avx2;
    const int n = processBandCount;
    // Choosing the instantiation once keeps the peak test out of the per-sample loop.
    auto run = peakDetect ? runBandRange<true> : runBandRange<false>;
    // Higher band indices run at higher rates. With limits 3, 7 and 11 and 16 bands, 12..15 run at
    // full rate, 8..11 at half, 4..7 at a quarter and 0..3 at an eighth. Equal neighbouring limits
    // leave a tier empty. The limits must ascend, or a band would be run twice.
    run (view, avx2, tierLast2 + 1, n - 1, t.full, len);
    run (view, avx2, tierLast4 + 1, tierLast2, t.half, t.halfCount);
    run (view, avx2, tierLast8 + 1, tierLast4, t.quarter, t.quarterCount);
    run (view, avx2, 0, tierLast8, t.eighth, t.eighthCount);
}

void DynamicEQEngine::runDetectorBandsBoth (const TierSamples (&t)[2], int len) noexcept
{
    auto viewOf = [this] (int ch)
    {
        auto& bank = detBanks[ch];
        return DetectorBankView { bank.b0, bank.a1, bank.a2, bank.s1a, bank.s2a, bank.s1b, bank.s2b,
                                  detEnv[ch], envCoef, peakAttackCoef };
    };
    const DetectorBankView v0 = viewOf (0), v1 = viewOf (1);
    // Channel 0's counts stand for both channels, which is why detectChunk compares them first.
    const DetectorTier tiers[4] = {
        { tierLast2 + 1, processBandCount - 1, t[0].full, t[1].full, len },
        { tierLast4 + 1, tierLast2, t[0].half, t[1].half, t[0].halfCount },
        { tierLast8 + 1, tierLast4, t[0].quarter, t[1].quarter, t[0].quarterCount },
        { 0, tierLast8, t[0].eighth, t[1].eighth, t[0].eighthCount },
    };
    // With AVX2 its own unit runs all four tiers in one call.
    if (vectorPath == VectorPath::avx2 && runDetectorTiersBothAvx2 (v0, v1, tiers, peakDetect))
        return;

    auto run = peakDetect ? runBandRangeBoth<true> : runBandRangeBoth<false>;
    for (const auto& tier : tiers)
        run (v0, v1, tier.first, tier.last, tier.u0, tier.u1, tier.count);
}

} // namespace duvodad
