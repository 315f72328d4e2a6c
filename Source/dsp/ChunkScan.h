#pragma once

// Whole-chunk tests on float samples, four at a time where SSE2 is there.
// Both answers are exact in any order of the samples. For the units built for
// the baseline processor only (not the AVX2 units).

#include "Simd2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace duvodad
{

// The largest |x[i]| of a clean (finite) chunk.
inline float largestMagnitude (const float* x, int len) noexcept
{
    float peak = 0.0f;
    int i = 0;
#if DUVODAD_SIMD2_SSE2
    __m128 peaks = _mm_setzero_ps();
    const __m128 sign = _mm_set1_ps (-0.0f);
    for (; i + 3 < len; i += 4)
        peaks = _mm_max_ps (peaks, _mm_andnot_ps (sign, _mm_loadu_ps (x + i)));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));
#endif
    for (; i < len; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// Whether every x[i] is finite (no infinity, no NaN): exactly when the sum of
// the samples as doubles is finite, since so few floats cannot overflow it.
inline bool allFinite (const float* x, int len) noexcept
{
    constexpr uint32_t exponentBits = 0x7f800000u; // all set only for infinities and NaNs
    int i = 0;
    bool finite = true;
#if DUVODAD_SIMD2_SSE2
    const __m128i mask = _mm_set1_epi32 (static_cast<int> (exponentBits));
    __m128i hits = _mm_setzero_si128();
    for (; i + 3 < len; i += 4)
    {
        const __m128i exponent = _mm_and_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (x + i)), mask);
        hits = _mm_or_si128 (hits, _mm_cmpeq_epi32 (exponent, mask));
    }
    finite = _mm_movemask_epi8 (hits) == 0;
#endif
    for (; i < len; ++i)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, x + i, sizeof bits);
        finite = finite && (bits & exponentBits) != exponentBits;
    }
    return finite;
}

} // namespace duvodad
