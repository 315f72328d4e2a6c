#pragma once

// The detector bands' inner loop, written once for any lane type V (double,
// or a vector of adjacent bands) and compiled by each instruction-set unit
// into a namespace of its own (see VectorLanes.h).

#include "VectorLanes.h"

#include <cstddef>

namespace duvodad
{

// Where a detector bank's coefficients, states and envelopes live.
struct DetectorBankView
{
    const double* b0;
    const double* a1;
    const double* a2;
    double* s1a;
    double* s2a;
    double* s1b;
    double* s2b;
    double* env;
    const double* envCoef;
    const double* attackCoef;
};

namespace DUVODAD_KERNEL_NS
{
    // The two band-pass sections and the envelope of one band (or of a group
    // of adjacent bands), held in registers over a run of samples.
    template <typename V>
    struct BandLanes
    {
        V b0, a1, a2, s1a, s2a, s1b, s2b, env, envCoef, attackCoef;

        void load (const DetectorBankView& v, int b) noexcept
        {
            b0 = loadLanes<V> (v.b0 + b);
            a1 = loadLanes<V> (v.a1 + b);
            a2 = loadLanes<V> (v.a2 + b);
            s1a = -loadLanes<V> (v.s1a + b);
            s2a = -loadLanes<V> (v.s2a + b);
            s1b = -loadLanes<V> (v.s1b + b);
            s2b = -loadLanes<V> (v.s2b + b);
            env = loadLanes<V> (v.env + b);
            envCoef = loadLanes<V> (v.envCoef + b);
            attackCoef = loadLanes<V> (v.attackCoef + b);
        }

        void loadAcross (const DetectorBankView& v0, const DetectorBankView& v1, int b) noexcept
        {
            b0 = DUVODAD_KERNEL_NS::loadAcross<V> (v0.b0, v1.b0, b);
            a1 = DUVODAD_KERNEL_NS::loadAcross<V> (v0.a1, v1.a1, b);
            a2 = DUVODAD_KERNEL_NS::loadAcross<V> (v0.a2, v1.a2, b);
            s1a = -DUVODAD_KERNEL_NS::loadAcross<V> (v0.s1a, v1.s1a, b);
            s2a = -DUVODAD_KERNEL_NS::loadAcross<V> (v0.s2a, v1.s2a, b);
            s1b = -DUVODAD_KERNEL_NS::loadAcross<V> (v0.s1b, v1.s1b, b);
            s2b = -DUVODAD_KERNEL_NS::loadAcross<V> (v0.s2b, v1.s2b, b);
            env = DUVODAD_KERNEL_NS::loadAcross<V> (v0.env, v1.env, b);
            envCoef = DUVODAD_KERNEL_NS::loadAcross<V> (v0.envCoef, v1.envCoef, b);
            attackCoef = DUVODAD_KERNEL_NS::loadAcross<V> (v0.attackCoef, v1.attackCoef, b);
        }

        void storeAcross (const DetectorBankView& v0, const DetectorBankView& v1, int b) const noexcept
        {
            DUVODAD_KERNEL_NS::storeAcross (v0.s1a, v1.s1a, b, -s1a);
            DUVODAD_KERNEL_NS::storeAcross (v0.s2a, v1.s2a, b, -s2a);
            DUVODAD_KERNEL_NS::storeAcross (v0.s1b, v1.s1b, b, -s1b);
            DUVODAD_KERNEL_NS::storeAcross (v0.s2b, v1.s2b, b, -s2b);
            DUVODAD_KERNEL_NS::storeAcross (v0.env, v1.env, b, env);
        }

        void store (const DetectorBankView& v, int b) const noexcept
        {
            storeLanes (v.s1a + b, -s1a);
            storeLanes (v.s2a + b, -s2a);
            storeLanes (v.s1b + b, -s1b);
            storeLanes (v.s2b + b, -s2b);
            storeLanes (v.env + b, env);
        }

        // The constant-peak band-pass has b1 = 0 and b2 = -b0 (both exact), so
        // b1 u drops out and b2 u is -(b0 u). With the states held negated
        // while in registers (s1a, s2a, ... hold -s1, -s2) every step is
        // then the same numbers as the full transposed direct form II:
        // y = b0 u + s1, s1 = s2 - a1 y, s2 = -(b0 u + a2 y).
        template <bool Peak>
        inline void step (V u) noexcept
        {
            const V p1 = b0 * u;
            const V y1 = p1 - s1a;
            s1a = a1 * y1 + s2a;
            s2a = p1 + a2 * y1;

            const V p2 = b0 * y1;
            const V y = p2 - s1b;
            s1b = a1 * y + s2b;
            s2b = p2 + a2 * y;

            if constexpr (Peak)
            {
                const V magnitude = abs (y);
                const V k = select (greaterThan (magnitude, env), attackCoef, envCoef);
                env = env + (magnitude - env) * k;
            }
            else
            {
                env = env + (y * y - env) * envCoef;
            }
        }
    };

    // Bands b .. b + N * lanes - 1 over the input samples u[0..count-1].
    template <bool Peak, typename V, size_t N>
    inline void runBandGroup (const DetectorBankView& view, int b, const double* u, int count) noexcept
    {
        constexpr int lanes = laneCount<V>;
        BandLanes<V> group[N];
        for (size_t k = 0; k < N; ++k)
            group[k].load (view, b + static_cast<int> (k) * lanes);

        for (int j = 0; j < count; ++j)
        {
            const V x = broadcast<V> (u[j]);
            for (auto& band : group)
                band.template step<Peak> (x);
        }

        for (size_t k = 0; k < N; ++k)
            group[k].store (view, b + static_cast<int> (k) * lanes);
    }
    // The same bands of both channels in one run over the samples, so that
    // the two channels' recursions overlap.
    template <bool Peak, typename V, size_t N>
    inline void runBandGroupBoth (const DetectorBankView& v0, const DetectorBankView& v1, int b, const double* u0,
                                  const double* u1, int count) noexcept
    {
        constexpr int lanes = laneCount<V>;
        BandLanes<V> group0[N], group1[N];
        for (size_t k = 0; k < N; ++k)
        {
            group0[k].load (v0, b + static_cast<int> (k) * lanes);
            group1[k].load (v1, b + static_cast<int> (k) * lanes);
        }

        for (int j = 0; j < count; ++j)
        {
            const V x0 = broadcast<V> (u0[j]);
            const V x1 = broadcast<V> (u1[j]);
            for (size_t k = 0; k < N; ++k)
            {
                group0[k].template step<Peak> (x0);
                group1[k].template step<Peak> (x1);
            }
        }

        for (size_t k = 0; k < N; ++k)
        {
            group0[k].store (v0, b + static_cast<int> (k) * lanes);
            group1[k].store (v1, b + static_cast<int> (k) * lanes);
        }
    }

    // Bands b .. b + bandsAcross - 1 of both channels over u0 and u1 (count samples each).
    template <bool Peak, typename V>
    inline void runBandAcross (const DetectorBankView& v0, const DetectorBankView& v1, int b, const double* u0,
                               const double* u1, int count) noexcept
    {
        BandLanes<V> band;
        band.loadAcross (v0, v1, b);
        for (int j = 0; j < count; ++j)
            band.template step<Peak> (inputAcross<V> (u0[j], u1[j]));
        band.storeAcross (v0, v1, b);
    }

    // The same for N groups of bands from b on, in one run over the samples,
    // so that their recursions overlap.
    template <bool Peak, typename V, size_t N>
    inline void runBandsAcross (const DetectorBankView& v0, const DetectorBankView& v1, int b, const double* u0,
                                const double* u1, int count) noexcept
    {
        constexpr int width = bandsAcross<V>;
        BandLanes<V> group[N];
        for (size_t k = 0; k < N; ++k)
            group[k].loadAcross (v0, v1, b + static_cast<int> (k) * width);
        for (int j = 0; j < count; ++j)
        {
            const V x = inputAcross<V> (u0[j], u1[j]);
            for (auto& band : group)
                band.template step<Peak> (x);
        }
        for (size_t k = 0; k < N; ++k)
            group[k].storeAcross (v0, v1, b + static_cast<int> (k) * width);
    }

    // Bands b .. b + bandsAcross<V> - 1 in a V and the next bandsAcross<W> in a
    // W, both channels, in one run over the samples.
    template <bool Peak, typename V, typename W>
    inline void runBandsAcrossMixed (const DetectorBankView& v0, const DetectorBankView& v1, int b, const double* u0,
                                     const double* u1, int count) noexcept
    {
        BandLanes<V> wide;
        BandLanes<W> narrow;
        wide.loadAcross (v0, v1, b);
        narrow.loadAcross (v0, v1, b + bandsAcross<V>);
        for (int j = 0; j < count; ++j)
        {
            wide.template step<Peak> (inputAcross<V> (u0[j], u1[j]));
            narrow.template step<Peak> (inputAcross<W> (u0[j], u1[j]));
        }
        wide.storeAcross (v0, v1, b);
        narrow.storeAcross (v0, v1, b + bandsAcross<V>);
    }
} // namespace DUVODAD_KERNEL_NS

} // namespace duvodad
