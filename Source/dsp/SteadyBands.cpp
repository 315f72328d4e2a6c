// The fast path for bands whose filters stay on through a whole chunk (the
// common case while cutting). Such a band's cut is above the activation level
// at every sample, so its per-sample update is only the two one-pole glides
// and the occasional coefficient recomputation; none of it depends on the
// audio. The gain paths of a group of bands are therefore worked out first,
// and the group's filters then run over the chunk with those recomputations
// placed at their samples: the same numbers as the general per-sample path.
#include "BandFilterStep.h"
#include "DynamicEQEngine.h"

#include <cmath>
#include <cstdint>

namespace duvodad
{

namespace
{
    // One band of a group: its gain glide inputs and the planned
    // recomputations (bit i of changes[ch]: new gain before sample i).
    struct SteadyLane
    {
        BandFilter* f = nullptr;
        double t[2] {}, g[2] {}, a[2] {}, r[2] {}, last[2] {};
        double m = 0.0;
        uint32_t changes[2] {};
        double changedGain[2][kHop]; // read only where a change is planned
    };

    // A pair of glides computed side by side: two bands' channel 0 when the
    // channels are linked, or one band's two channels.
    struct GlidePair
    {
        SteadyLane* lane[2];
        int channel[2];
        Double2 target, coef, smooth, oneMinusSmooth, cut, gain, last;

        void load() noexcept
        {
            auto& l0 = *lane[0];
            auto& l1 = *lane[1];
            const int c0 = channel[0], c1 = channel[1];
            target = Double2::of (l0.t[c0], l1.t[c1]);
            coef = Double2::of (l0.r[c0], l1.r[c1]);
            cut = Double2::of (l0.g[c0], l1.g[c1]);
            gain = Double2::of (l0.a[c0], l1.a[c1]);
            last = Double2::of (l0.last[c0], l1.last[c1]);
            smooth = Double2::of (l0.m, l1.m);
            oneMinusSmooth = Double2::of (1.0 - l0.m, 1.0 - l1.m);
        }

        // Cut smoothing toward the target, the applied gain toward -cut, and a
        // recomputation wherever the gain has moved far enough.
        inline void step (int i) noexcept
        {
            cut = target + (cut - target) * coef;
            gain = gain * smooth - oneMinusSmooth * cut;
            if (const int moved = laneBits (greaterThan (abs (gain - last), Double2::fill (kCoefficientStepDb))))
                planChange (i, moved);
        }

        void planChange (int i, int moved) noexcept
        {
            alignas (16) double gains[2], lasts[2];
            gain.store (gains);
            last.store (lasts);
            for (int e = 0; e < 2; ++e)
                if ((moved & (1 << e)) != 0)
                {
                    lasts[e] = gains[e];
                    lane[e]->changes[channel[e]] |= 1u << i;
                    lane[e]->changedGain[channel[e]][i] = gains[e];
                }
            last = Double2::load (lasts);
        }

        void store() const noexcept
        {
            alignas (16) double g[2], a[2];
            cut.store (g);
            gain.store (a);
            for (int e = 0; e < 2; ++e)
            {
                lane[e]->g[channel[e]] = g[e];
                lane[e]->a[channel[e]] = a[e];
            }
        }
    };

    // Works out the gain path of every lane over the chunk.
    void planGains (SteadyLane* lanes, int count, bool linked, int len) noexcept
    {
        // With linked channels an odd band is paired with itself; its second
        // result is the same and is simply written twice.
        GlidePair pairs[4];
        int pairCount = 0;
        if (linked)
        {
            for (int q = 0; q < count; q += 2)
                pairs[pairCount++] = GlidePair { { &lanes[q], &lanes[q + 1 < count ? q + 1 : q] }, { 0, 0 }, {}, {}, {}, {}, {}, {}, {} };
        }
        else
        {
            for (int q = 0; q < count; ++q)
                pairs[pairCount++] = GlidePair { { &lanes[q], &lanes[q] }, { 0, 1 }, {}, {}, {}, {}, {}, {}, {} };
        }

        for (int p = 0; p < pairCount; ++p)
            pairs[p].load();

        // Two pairs per pass keep two independent glides in flight.
        if (pairCount == 2)
        {
            for (int i = 0; i < len; ++i)
            {
                pairs[0].step (i);
                pairs[1].step (i);
            }
        }
        else
        {
            for (int i = 0; i < len; ++i)
                for (int p = 0; p < pairCount; ++p)
                    pairs[p].step (i);
        }

        for (int p = 0; p < pairCount; ++p)
            pairs[p].store();
    }

    // Puts the planned gain of sample i into the band's coefficients.
    void applyChanges (SteadyLane& lane, int i, bool linked) noexcept
    {
        auto& f = *lane.f;
        for (int ch = 0; ch < (linked ? 1 : 2); ++ch)
            if ((lane.changes[ch] & (1u << i)) != 0)
            {
                const double gainDb = lane.changedGain[ch][i];
                f.lastGainDb[ch] = gainDb;
                f.setGain (ch, gainDb);
                if (linked)
                    copyCoefficientsToChannel1 (f);
            }
    }

    // One lane's sample with the states in the band filter itself.
    inline void filterLaneSample (SteadyLane& lane, Double2* x, int i, bool linked, bool stereo) noexcept
    {
        if (((lane.changes[0] | lane.changes[1]) & (1u << i)) != 0)
            applyChanges (lane, i, linked);
        x[i] = stereo ? filterBothChannels (*lane.f, x[i]) : filterChannels (*lane.f, x[i], laneMask (true, false));
    }

    // Lanes in series over the chunk. Lane q works on sample j - q in step j,
    // so the filter recursions of a step are independent of one another and
    // overlap in the processor instead of waiting on each other. Each lane
    // filters x[i] in place, right after the lane before it did.
    void filterStepInMemory (SteadyLane* lanes, int count, Double2* x, int j, int len, bool linked, bool stereo) noexcept
    {
        for (int q = count - 1; q >= 0; --q)
            if (j - q >= 0 && j - q < len)
                filterLaneSample (lanes[q], x, j - q, linked, stereo);
    }

    // Four lanes with their states in registers throughout. A planned change
    // only rewrites coefficients, which are read from the filters every step.
    template <bool Stereo>
    struct FourLanes
    {
        SteadyLane* lanes;
        Double2* x;
        int len;
        bool linked;
        Double2 s1[4], s2[4];
        uint32_t changes[4];

        template <int q, bool CheckChanges>
        inline void lane (int i) noexcept
        {
            if (CheckChanges && (changes[q] & (1u << i)) != 0)
                applyChanges (lanes[q], i, linked);
            if constexpr (Stereo)
                x[i] = biquadStep (*lanes[q].f, x[i], s1[q], s2[q]);
            else
                x[i] = biquadStepMasked (*lanes[q].f, x[i], s1[q], s2[q], laneMask (true, false));
        }

        template <bool CheckChanges>
        inline void fullStep (int j) noexcept
        {
            lane<3, CheckChanges> (j - 3);
            lane<2, CheckChanges> (j - 2);
            lane<1, CheckChanges> (j - 1);
            lane<0, CheckChanges> (j);
        }

        void run() noexcept
        {
            uint32_t changeSteps = 0; // bit j: some lane has a planned change in step j
            for (int q = 0; q < 4; ++q)
            {
                s1[q] = Double2::loadAligned (lanes[q].f->s1);
                s2[q] = Double2::loadAligned (lanes[q].f->s2);
                changes[q] = lanes[q].changes[0] | lanes[q].changes[1];
                changeSteps |= changes[q] << q;
            }

            // Steps 0..2: only the first lanes have a sample yet.
            lane<0, true> (0);
            lane<1, true> (0);
            lane<0, true> (1);
            lane<2, true> (0);
            lane<1, true> (1);
            lane<0, true> (2);

            for (int j = 3; j < len; ++j)
            {
                if ((changeSteps & (1u << j)) == 0)
                    fullStep<false> (j);
                else
                    fullStep<true> (j);
            }

            // Steps len..len + 2: the last lanes finish.
            lane<3, true> (len - 3);
            lane<2, true> (len - 2);
            lane<1, true> (len - 1);
            lane<3, true> (len - 2);
            lane<2, true> (len - 1);
            lane<3, true> (len - 1);

            for (int q = 0; q < 4; ++q)
            {
                s1[q].store (lanes[q].f->s1);
                s2[q].store (lanes[q].f->s2);
            }
        }
    };
} // namespace

void DynamicEQEngine::runSteadyBands (const int* bands, int count, Double2* x, int len, bool stereo) noexcept
{
    SteadyLane lanes[kMaxSteadyGroup];
    for (int q = 0; q < count; ++q)
    {
        const int b = bands[q];
        auto& lane = lanes[q];
        lane.f = &bandFilters[b];
        lane.m = gainSmoothCoef[b];
        for (int ch = 0; ch < 2; ++ch)
        {
            lane.t[ch] = grTarget[ch][b];
            lane.g[ch] = grSmoothed[ch][b];
            lane.a[ch] = appliedGainDb[ch][b];
            lane.last[ch] = lane.f->lastGainDb[ch];
            // The cut never crosses its target, so the smoothing direction holds.
            lane.r[ch] = lane.t[ch] > lane.g[ch] ? attackCoef : releaseCoefBand[b];
        }
    }

    planGains (lanes, count, linked, len);

    if (count == 4 && len >= 3)
    {
        if (stereo)
            FourLanes<true> { lanes, x, len, linked, {}, {}, {} }.run();
        else
            FourLanes<false> { lanes, x, len, linked, {}, {}, {} }.run();
    }
    else
    {
        for (int j = 0; j < len + count - 1; ++j)
            filterStepInMemory (lanes, count, x, j, len, linked, stereo);
    }

    for (int q = 0; q < count; ++q)
    {
        const int b = bands[q];
        for (int ch = 0; ch < 2; ++ch)
        {
            const int from = linked ? 0 : ch; // linked: channel 1 follows channel 0
            grSmoothed[ch][b] = lanes[q].g[from];
            appliedGainDb[ch][b] = lanes[q].a[from];
        }
    }
}

} // namespace duvodad
