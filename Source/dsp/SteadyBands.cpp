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
#include <cstddef>
#include <cstdint>
#include <utility>

namespace duvodad
{

namespace
{
    // The coefficients of a band filter, both channels side by side.
    struct CoefficientSet
    {
        Double2 b0, b1, b2, a1, a2;

        static CoefficientSet of (const BandFilter& f) noexcept
        {
            return { Double2::loadAligned (f.b0), Double2::loadAligned (f.b1), Double2::loadAligned (f.b2),
                     Double2::loadAligned (f.a1), Double2::loadAligned (f.a2) };
        }

        void storeTo (BandFilter& f) const noexcept
        {
            b0.store (f.b0);
            b1.store (f.b1);
            b2.store (f.b2);
            a1.store (f.a1);
            a2.store (f.a2);
        }

        // BandFilter::setGain for both channels at once (the same operations lane by lane).
        static CoefficientSet forGains (const BandFilter& f, double gainDb0, double gainDb1) noexcept
        {
            const Double2 a = Double2::of (gainToAmplitude (gainDb0), gainToAmplitude (gainDb1));
            const Double2 alpha = Double2::fill (f.alpha), one = Double2::fill (1.0);
            const Double2 alphaOverA = alpha / a, alphaTimesA = alpha * a;
            const Double2 norm = one + alphaOverA;
            const Double2 b1 = Double2::fill (-2.0 * f.cosW0) / norm;
            return { (one + alphaTimesA) / norm, b1, (one - alphaTimesA) / norm, b1, (one - alphaOverA) / norm };
        }

        static CoefficientSet select (Mask2 m, const CoefficientSet& t, const CoefficientSet& e) noexcept
        {
            return { duvodad::select (m, t.b0, e.b0), duvodad::select (m, t.b1, e.b1), duvodad::select (m, t.b2, e.b2),
                     duvodad::select (m, t.a1, e.a1), duvodad::select (m, t.a2, e.a2) };
        }
    };

    // One band of a group: its gain glide inputs, the planned recomputations
    // (bit i of changes[ch]: new gain before sample i) and the coefficients
    // that result, one set per recomputation in the order they take effect.
    struct SteadyLane
    {
        BandFilter* f = nullptr;
        double t[2] {}, g[2] {}, a[2] {}, r[2] {}, last[2] {};
        double m = 0.0;
        uint32_t changes[2] {};
        double plannedGain[2][kHop]; // the applied gain at every sample
        CoefficientSet coefficients[kHop + 1];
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
        // recomputation wherever the gain has moved far enough. No branch: the
        // pattern of recomputations is what the processor cannot predict.
        inline void step (int i) noexcept
        {
            cut = target + (cut - target) * coef;
            gain = gain * smooth - oneMinusSmooth * cut;
            const Mask2 moved = greaterThan (abs (gain - last), Double2::fill (kCoefficientStepDb));
            last = duvodad::select (moved, gain, last);
            const auto bits = static_cast<uint32_t> (laneBits (moved));
            lane[0]->plannedGain[channel[0]][i] = gain.lane0();
            lane[1]->plannedGain[channel[1]][i] = gain.lane1();
            lane[0]->changes[channel[0]] |= (bits & 1u) << i;
            lane[1]->changes[channel[1]] |= (bits >> 1) << i;
        }

        void store() const noexcept
        {
            alignas (16) double g[2], a[2], l[2];
            cut.store (g);
            gain.store (a);
            last.store (l);
            for (int e = 0; e < 2; ++e)
            {
                lane[e]->g[channel[e]] = g[e];
                lane[e]->a[channel[e]] = a[e];
                lane[e]->last[channel[e]] = l[e];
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

    // The coefficient sets of a lane: the filter's present set, then one more
    // for every sample with a recomputation. Linked channels share channel 0's
    // gain. The last set and gains go back into the filter.
    void planCoefficients (SteadyLane& lane, bool linked) noexcept
    {
        auto& f = *lane.f;
        lane.coefficients[0] = CoefficientSet::of (f);
        uint32_t pending = linked ? lane.changes[0] : lane.changes[0] | lane.changes[1];
        int k = 0;
        while (pending != 0)
        {
            const int i = __builtin_ctz (pending);
            pending &= pending - 1;
            const double g0 = lane.plannedGain[0][i];
            const double g1 = linked ? g0 : lane.plannedGain[1][i];
            const Mask2 changed = linked ? laneMask (true, true)
                                         : laneMask (((lane.changes[0] >> i) & 1u) != 0, ((lane.changes[1] >> i) & 1u) != 0);
            lane.coefficients[k + 1] = CoefficientSet::select (changed, CoefficientSet::forGains (f, g0, g1),
                                                               lane.coefficients[k]);
            ++k;
        }
        lane.coefficients[k].storeTo (f);
        f.lastGainDb[0] = lane.last[0];
        f.lastGainDb[1] = linked ? lane.last[0] : lane.last[1];
    }

    // N lanes in series over the chunk, with their states in registers. Lane q
    // works on sample j - q in step j, so the filter recursions of a step are
    // independent of one another and overlap in the processor instead of
    // waiting on each other. Each lane filters x[i] in place, right after the
    // lane before it did; a lane moves on to its next coefficient set at each
    // planned recomputation.
    template <int N, bool Stereo>
    struct SeriesLanes
    {
        const SteadyLane* lanes;
        Double2* x;
        int len;
        static constexpr size_t kLanes = N;
        Double2 s1[kLanes], s2[kLanes];
        uint32_t changes[kLanes];
        int set[kLanes];

        template <int q>
        inline void lane (int i) noexcept
        {
            set[q] += static_cast<int> ((changes[q] >> i) & 1u);
            const CoefficientSet& c = lanes[q].coefficients[set[q]];
            const Double2 in = x[i];
            const Double2 y = c.b0 * in + s1[q];
            const Double2 n1 = c.b1 * in - c.a1 * y + s2[q];
            const Double2 n2 = c.b2 * in - c.a2 * y;
            if constexpr (Stereo)
            {
                s1[q] = n1;
                s2[q] = n2;
                x[i] = y;
            }
            else
            {
                // Mono: channel 1 passes unchanged and keeps its states.
                const Mask2 left = laneMask (true, false);
                s1[q] = select (left, n1, s1[q]);
                s2[q] = select (left, n2, s2[q]);
                x[i] = select (left, y, in);
            }
        }

        template <int q>
        inline void laneIfInRange (int j) noexcept
        {
            if (j - q >= 0 && j - q < len)
                lane<q> (j - q);
        }

        template <int... q>
        inline void fullStep (int j, std::integer_sequence<int, q...>) noexcept
        {
            (lane<N - 1 - q> (j - (N - 1 - q)), ...);
        }

        template <int... q>
        inline void edgeStep (int j, std::integer_sequence<int, q...>) noexcept
        {
            (laneIfInRange<N - 1 - q> (j), ...);
        }

        void run() noexcept
        {
            for (int q = 0; q < N; ++q)
            {
                s1[q] = Double2::loadAligned (lanes[q].f->s1);
                s2[q] = Double2::loadAligned (lanes[q].f->s2);
                changes[q] = lanes[q].changes[0] | lanes[q].changes[1];
                set[q] = 0;
            }

            const auto all = std::make_integer_sequence<int, N>();
            const int steps = len + N - 1;
            int j = 0;
            for (; j < N - 1 && j < steps; ++j)
                edgeStep (j, all);
            for (; j < len; ++j)
                fullStep (j, all);
            for (; j < steps; ++j)
                edgeStep (j, all);

            for (int q = 0; q < N; ++q)
            {
                s1[q].store (lanes[q].f->s1);
                s2[q].store (lanes[q].f->s2);
            }
        }
    };

    template <int N>
    void filterLanes (const SteadyLane* lanes, Double2* x, int len, bool stereo) noexcept
    {
        if (stereo)
            SeriesLanes<N, true> { lanes, x, len, {}, {}, {}, {} }.run();
        else
            SeriesLanes<N, false> { lanes, x, len, {}, {}, {}, {} }.run();
    }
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
    for (int q = 0; q < count; ++q)
        planCoefficients (lanes[q], linked);

    switch (count)
    {
        case 1: filterLanes<1> (lanes, x, len, stereo); break;
        case 2: filterLanes<2> (lanes, x, len, stereo); break;
        case 3: filterLanes<3> (lanes, x, len, stereo); break;
        default: filterLanes<4> (lanes, x, len, stereo); break;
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
