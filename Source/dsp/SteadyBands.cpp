// The fast path for bands whose filters stay on through a whole chunk (the
// common case while cutting). Such a band's cut is above the activation level
// at every sample, so its per-sample update is only the two one-pole glides
// and the occasional coefficient recomputation; none of it depends on the
// audio. The gain paths of a group of bands are therefore worked out first,
// and the group's filters then run over the chunk with those recomputations
// placed at their samples: the same numbers as the general per-sample path.
#include "BandFilterStep.h"
#include "DynamicEQEngine.h"
#include "SteadyLane.h"
#include "Avx2Kernels.h"
#include "TwoWideLanes.h"
#include "GlideKernel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace duvodad
{

namespace
{
    // Works out the gain path of every lane's channels over the chunk: one
    // glide per band with linked channels (channel 1 follows channel 0), two
    // without, all side by side in the batch.
    void planGains (SteadyLane* lanes, int count, bool linked, int len, GlideBatch& batch, bool avx2) noexcept
    {
        struct Glide
        {
            SteadyLane* lane;
            int channel;
        };
        Glide glides[GlideBatch::kLanes];
        int n = 0;
        for (int q = 0; q < count; ++q)
            for (int ch = 0; ch < (linked ? 1 : 2); ++ch)
            {
                const auto& lane = lanes[q];
                batch.target[n] = lane.t[ch];
                batch.coef[n] = lane.r[ch];
                batch.cut[n] = lane.g[ch];
                batch.gain[n] = lane.a[ch];
                batch.last[n] = lane.last[ch];
                batch.smooth[n] = lane.m;
                batch.oneMinusSmooth[n] = 1.0 - lane.m;
                glides[n++] = { &lanes[q], ch };
            }
        // Unused lanes up to a whole number of vectors glide at zero.
        batch.count = (n + 3) & ~3;
        for (int l = n; l < batch.count; ++l)
            batch.target[l] = batch.coef[l] = batch.cut[l] = batch.gain[l] = batch.last[l] = batch.smooth[l]
                = batch.oneMinusSmooth[l] = 0.0;

        if (avx2)
            runGlidesAvx2 (batch, len, kCoefficientStepDb);
        else
            twowide::glideBatch<Double2> (batch, len, kCoefficientStepDb);

        for (int l = 0; l < n; ++l)
        {
            auto& lane = *glides[l].lane;
            const int ch = glides[l].channel;
            lane.g[ch] = batch.cut[l];
            lane.a[ch] = batch.gain[l];
            lane.last[ch] = batch.last[l];
            lane.changes[ch] = batch.moved[l];
            lane.plannedGain[ch] = &batch.gains[0][l];
        }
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
            const double g0 = lane.plannedGain[0][GlideBatch::kLanes * i];
            const double g1 = linked ? g0 : lane.plannedGain[1][GlideBatch::kLanes * i];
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
    template <int N, bool Stereo, bool Changes>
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
            if constexpr (Changes)
                set[q] += static_cast<int> ((changes[q] >> i) & 1u);
            const CoefficientSet& c = lanes[q].coefficients[Changes ? set[q] : 0];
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

    template <int N, bool Stereo>
    void filterLanes (const SteadyLane* lanes, Double2* x, int len) noexcept
    {
        uint32_t changes = 0;
        for (int q = 0; q < N; ++q)
            changes |= lanes[q].changes[0] | lanes[q].changes[1];
        // Without any recomputation every step reads the same coefficients.
        if (changes == 0)
            SeriesLanes<N, Stereo, false> { lanes, x, len, {}, {}, {}, {} }.run();
        else
            SeriesLanes<N, Stereo, true> { lanes, x, len, {}, {}, {}, {} }.run();
    }

    template <int N>
    void filterLanes (const SteadyLane* lanes, Double2* x, int len, bool stereo) noexcept
    {
        if (stereo)
            filterLanes<N, true> (lanes, x, len);
        else
            filterLanes<N, false> (lanes, x, len);
    }
} // namespace

void DynamicEQEngine::planSteadyBands (const int* bands, int count, SteadyLane* lanes, GlideBatch& batch, int len) noexcept
{
    for (int q = 0; q < count; ++q)
    {
        const int b = bands[q];
        auto& lane = lanes[q];
        lane.f = &bandFilters[b];
        lane.m = gainSmoothCoef[b];
        lane.changes[0] = lane.changes[1] = 0;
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

    planGains (lanes, count, linked, len, batch, vectorPath == VectorPath::avx2);

    for (int q = 0; q < count; ++q)
    {
        planCoefficients (lanes[q], linked);
        const int b = bands[q];
        for (int ch = 0; ch < 2; ++ch)
        {
            const int from = linked ? 0 : ch; // linked: channel 1 follows channel 0
            grSmoothed[ch][b] = lanes[q].g[from];
            appliedGainDb[ch][b] = lanes[q].a[from];
        }
    }
}

void DynamicEQEngine::filterSteadyBands (const SteadyLane* lanes, int count, Double2* x, int len, bool stereo) noexcept
{
    switch (count)
    {
        case 1: filterLanes<1> (lanes, x, len, stereo); break;
        case 2: filterLanes<2> (lanes, x, len, stereo); break;
        case 3: filterLanes<3> (lanes, x, len, stereo); break;
        default: filterLanes<4> (lanes, x, len, stereo); break;
    }
}

} // namespace duvodad
