#pragma once

#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <cstdint>

// A band whose filters stay on through a whole chunk, with its gain path and
// coefficients worked out before its filters run.
namespace duvodad
{

constexpr int kMaxPlannedLanes = 8; // steady bands whose gains are planned together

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
    const double* plannedGain[2] {}; // the applied gain of sample i at [GlideBatch::kLanes * i]
    CoefficientSet coefficients[kHop + 1];
};

} // namespace duvodad
