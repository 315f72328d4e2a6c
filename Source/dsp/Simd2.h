#pragma once

// Two doubles processed together: adjacent bands of a detector bank, or the two
// channels of a band filter. Every operation is the plain IEEE operation lane by
// lane, so results are bit-equal to the scalar formulas. BRIMEL_NO_SIMD
// selects the plain C++ fallback, which must give the very same numbers.

#if ! defined(BRIMEL_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
 #include <emmintrin.h>
 #define DUVODAD_SIMD2_SSE2 1
#endif

#include <cmath>

namespace duvodad
{

#if DUVODAD_SIMD2_SSE2

struct Double2
{
    __m128d v;

    static Double2 load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static Double2 loadAligned (const double* p) noexcept { return { _mm_load_pd (p) }; } // p 16-byte aligned
    static Double2 fill (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Double2 of (double lane0, double lane1) noexcept { return { _mm_set_pd (lane1, lane0) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
};

inline Double2 operator+ (Double2 a, Double2 b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline Double2 operator/ (Double2 a, Double2 b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
inline Double2 operator- (Double2 a) noexcept { return { _mm_xor_pd (a.v, _mm_set1_pd (-0.0)) }; }
inline Double2 abs (Double2 a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }
// Lane by lane std::max (0.0, a): a where a > 0, else +0 (also for NaN).
inline Double2 atLeastZero (Double2 a) noexcept { return { _mm_max_pd (a.v, _mm_setzero_pd()) }; }

// Lane mask of a > b, and a per-lane choice between two values by such a mask.
struct Mask2
{
    __m128d m;
};
inline Mask2 greaterThan (Double2 a, Double2 b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }
inline Double2 select (Mask2 mask, Double2 ifTrue, Double2 ifFalse) noexcept
{
    return { _mm_or_pd (_mm_and_pd (mask.m, ifTrue.v), _mm_andnot_pd (mask.m, ifFalse.v)) };
}
inline Mask2 laneMask (bool lane0, bool lane1) noexcept
{
    const __m128i bits = _mm_set_epi64x (lane1 ? -1 : 0, lane0 ? -1 : 0);
    return { _mm_castsi128_pd (bits) };
}
inline int laneBits (Mask2 mask) noexcept { return _mm_movemask_pd (mask.m); } // bit 0: lane 0, bit 1: lane 1

#else

struct Double2
{
    double a, b;

    static Double2 load (const double* p) noexcept { return { p[0], p[1] }; }
    static Double2 loadAligned (const double* p) noexcept { return { p[0], p[1] }; }
    static Double2 fill (double x) noexcept { return { x, x }; }
    static Double2 of (double lane0, double lane1) noexcept { return { lane0, lane1 }; }
    void store (double* p) const noexcept
    {
        p[0] = a;
        p[1] = b;
    }
    double lane0() const noexcept { return a; }
    double lane1() const noexcept { return b; }
};

inline Double2 operator+ (Double2 x, Double2 y) noexcept { return { x.a + y.a, x.b + y.b }; }
inline Double2 operator- (Double2 x, Double2 y) noexcept { return { x.a - y.a, x.b - y.b }; }
inline Double2 operator* (Double2 x, Double2 y) noexcept { return { x.a * y.a, x.b * y.b }; }
inline Double2 operator/ (Double2 x, Double2 y) noexcept { return { x.a / y.a, x.b / y.b }; }
inline Double2 operator- (Double2 x) noexcept { return { -x.a, -x.b }; }
inline Double2 abs (Double2 x) noexcept { return { std::fabs (x.a), std::fabs (x.b) }; }
inline Double2 atLeastZero (Double2 x) noexcept { return { x.a > 0.0 ? x.a : 0.0, x.b > 0.0 ? x.b : 0.0 }; }

struct Mask2
{
    bool a, b;
};
inline Mask2 greaterThan (Double2 x, Double2 y) noexcept { return { x.a > y.a, x.b > y.b }; }
inline Double2 select (Mask2 m, Double2 t, Double2 f) noexcept { return { m.a ? t.a : f.a, m.b ? t.b : f.b }; }
inline Mask2 laneMask (bool lane0, bool lane1) noexcept { return { lane0, lane1 }; }
inline int laneBits (Mask2 m) noexcept { return (m.a ? 1 : 0) | (m.b ? 2 : 0); }

#endif

} // namespace duvodad
