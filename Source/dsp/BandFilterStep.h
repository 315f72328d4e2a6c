#pragma once

#include "DynamicEQEngine.h"
#include "Simd2.h"

// The pieces of the audio band filters shared by the general per-sample path
// and the fast path for bands that stay on through a chunk.
namespace duvodad
{

constexpr double kActiveCutDb = 0.01;       // a smoothed cut above this needs the filter
constexpr double kCoefficientStepDb = 0.01; // recompute coefficients after this much movement

inline void copyCoefficientsToChannel1 (BandFilter& f) noexcept
{
    f.b0[1] = f.b0[0];
    f.b1[1] = f.b1[0];
    f.b2[1] = f.b2[0];
    f.a1[1] = f.a1[0];
    f.a2[1] = f.a2[0];
    f.lastGainDb[1] = f.lastGainDb[0];
}

// One transposed direct form II step of a band filter, both channels side by
// side, with the states held by the caller.
inline Double2 biquadStep (const BandFilter& f, Double2 x, Double2& s1, Double2& s2) noexcept
{
    const Double2 y = Double2::loadAligned (f.b0) * x + s1;
    s1 = Double2::loadAligned (f.b1) * x - Double2::loadAligned (f.a1) * y + s2;
    s2 = Double2::loadAligned (f.b2) * x - Double2::loadAligned (f.a2) * y;
    return y;
}

// The same for the channels set in the mask only; the others pass x unchanged
// and keep their states.
inline Double2 biquadStepMasked (const BandFilter& f, Double2 x, Double2& s1, Double2& s2, Mask2 mask) noexcept
{
    Double2 n1 = s1, n2 = s2;
    const Double2 y = biquadStep (f, x, n1, n2);
    s1 = select (mask, n1, s1);
    s2 = select (mask, n2, s2);
    return select (mask, y, x);
}

inline Double2 filterBothChannels (BandFilter& f, Double2 x) noexcept
{
    Double2 s1 = Double2::loadAligned (f.s1), s2 = Double2::loadAligned (f.s2);
    const Double2 y = biquadStep (f, x, s1, s2);
    s1.store (f.s1);
    s2.store (f.s2);
    return y;
}

inline Double2 filterChannels (BandFilter& f, Double2 x, Mask2 mask) noexcept
{
    Double2 s1 = Double2::loadAligned (f.s1), s2 = Double2::loadAligned (f.s2);
    const Double2 y = biquadStepMasked (f, x, s1, s2, mask);
    s1.store (f.s1);
    s2.store (f.s2);
    return y;
}

} // namespace duvodad
