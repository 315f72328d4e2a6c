#pragma once

// The gain glides of steady bands over a chunk, written once for any vector
// type V and compiled by each instruction-set unit into a namespace of its own
// (see VectorLanes.h).

#include "GlideBatch.h"
#include "VectorLanes.h"

#include <cstddef>
#include <cstdint>

namespace duvodad
{

namespace DUVODAD_KERNEL_NS
{
    // Vectors first .. first + G - 1 of the batch (lanes of V each) over len samples.
    template <typename V, int G>
    void glideVectors (GlideBatch& batch, int first, int len, double stepDb) noexcept
    {
        constexpr int lanes = laneCount<V>;
        constexpr size_t n = G;
        V target[n], coef[n], smooth[n], oneMinusSmooth[n], cut[n], gain[n], last[n];
        V moved[n]; // the sum of 2^i over the samples i with a recomputation, exact in a double
        for (size_t k = 0; k < n; ++k)
        {
            const int o = (first + static_cast<int> (k)) * lanes;
            target[k] = loadLanes<V> (batch.target + o);
            coef[k] = loadLanes<V> (batch.coef + o);
            smooth[k] = loadLanes<V> (batch.smooth + o);
            oneMinusSmooth[k] = loadLanes<V> (batch.oneMinusSmooth + o);
            cut[k] = loadLanes<V> (batch.cut + o);
            gain[k] = loadLanes<V> (batch.gain + o);
            last[k] = loadLanes<V> (batch.last + o);
            moved[k] = broadcast<V> (0.0);
        }

        const V step = broadcast<V> (stepDb), zero = broadcast<V> (0.0);
        V bit = broadcast<V> (1.0);
        for (int i = 0; i < len; ++i, bit = bit + bit)
            for (size_t k = 0; k < n; ++k)
            {
                cut[k] = target[k] + (cut[k] - target[k]) * coef[k];
                gain[k] = gain[k] * smooth[k] - oneMinusSmooth[k] * cut[k];
                const auto m = greaterThan (abs (gain[k] - last[k]), step);
                last[k] = select (m, gain[k], last[k]);
                storeLanes (batch.gains[i] + (first + static_cast<int> (k)) * lanes, gain[k]);
                moved[k] = moved[k] + select (m, bit, zero);
            }

        for (size_t k = 0; k < n; ++k)
        {
            const int o = (first + static_cast<int> (k)) * lanes;
            storeLanes (batch.cut + o, cut[k]);
            storeLanes (batch.gain + o, gain[k]);
            storeLanes (batch.last + o, last[k]);
            double bits[static_cast<size_t> (lanes)];
            storeLanes (bits, moved[k]);
            for (int e = 0; e < lanes; ++e)
                batch.moved[o + e] = static_cast<uint32_t> (bits[e]);
        }
    }

    // The whole batch, up to four vectors at a time.
    template <typename V>
    void glideBatch (GlideBatch& batch, int len, double stepDb) noexcept
    {
        const int vectors = batch.count / laneCount<V>;
        for (int v = 0; v < vectors; v += 4)
            switch (vectors - v >= 4 ? 4 : vectors - v)
            {
                case 1: glideVectors<V, 1> (batch, v, len, stepDb); break;
                case 2: glideVectors<V, 2> (batch, v, len, stepDb); break;
                case 3: glideVectors<V, 3> (batch, v, len, stepDb); break;
                default: glideVectors<V, 4> (batch, v, len, stepDb); break;
            }
    }
} // namespace DUVODAD_KERNEL_NS

} // namespace duvodad
