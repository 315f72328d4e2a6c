// Compiled with -mavx2 (and nothing else: no FMA, so every product and sum is
// rounded as written). Only this unit's own functions run AVX2 code; it uses
// nothing inline from other headers that another unit could share.
#include "Avx2Kernels.h"

// Must be defined before the two kernel headers, because the specialisations and calls below
// expect their templates inside the avx2 namespace.
#define DUVODAD_KERNEL_NS avx2
#include "DetectorBandKernel.h"
#include "GlideKernel.h"

#if defined(__AVX2__) && ! defined(BRIMEL_NO_SIMD)

 #include <immintrin.h>

namespace duvodad
{
namespace avx2
{
    // Four adjacent bands; every operation is the plain IEEE operation lane by lane.
    struct Double4
    {
        __m256d v;
    };

    inline Double4 operator+ (Double4 a, Double4 b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    inline Double4 operator- (Double4 a, Double4 b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
    inline Double4 operator* (Double4 a, Double4 b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
    // Flips the sign bit alone, so +0.0 becomes -0.0, which subtracting from zero would not give.
    inline Double4 operator- (Double4 a) noexcept { return { _mm256_xor_pd (a.v, _mm256_set1_pd (-0.0)) }; }
    inline Double4 abs (Double4 a) noexcept { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }

    struct Mask4
    {
        __m256d m;
    };
    // An ordered comparison: a lane holding a NaN compares false, so select then takes its ifFalse
    // value.
    inline Mask4 greaterThan (Double4 a, Double4 b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OQ) }; }
    inline Double4 select (Mask4 mask, Double4 ifTrue, Double4 ifFalse) noexcept
    {
        // Works bit by bit, which is enough because a comparison leaves each mask lane all ones or
        // all zeros. Both inputs are already computed by then; nothing is skipped.
        return { _mm256_or_pd (_mm256_and_pd (mask.m, ifTrue.v), _mm256_andnot_pd (mask.m, ifFalse.v)) };
    }

    template <> inline Double4 loadLanes<Double4> (const double* p) noexcept { return { _mm256_loadu_pd (p) }; }
    template <> inline void storeLanes<Double4> (double* p, Double4 x) noexcept { _mm256_storeu_pd (p, x.v); }
    template <> inline Double4 broadcast<Double4> (double x) noexcept { return { _mm256_set1_pd (x) }; }
    template <> constexpr int laneCount<Double4> = 4;

    // Lanes 0 and 1 take bands b and b + 1 from p0, lanes 2 and 3 the same two bands from p1.
    // storeAcross must keep this layout so that values return to the array they came from.
    template <> inline Double4 loadAcross<Double4> (const double* p0, const double* p1, int b) noexcept
    {
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (p0 + b)), _mm_loadu_pd (p1 + b), 1) };
    }
    template <> inline void storeAcross<Double4> (double* p0, double* p1, int b, Double4 x) noexcept
    {
        _mm_storeu_pd (p0 + b, _mm256_castpd256_pd128 (x.v));
        _mm_storeu_pd (p1 + b, _mm256_extractf128_pd (x.v, 1));
    }
    // _mm256_set_pd lists the highest lane first, so u0 lands in lanes 0 and 1 and u1 in lanes 2
    // and 3, matching loadAcross.
    template <> inline Double4 inputAcross<Double4> (double u0, double u1) noexcept { return { _mm256_set_pd (u1, u1, u0, u0) }; }

    // Takes eight bands per pass while they fit, then four, and returns the first band not run.
    // last is inclusive: for bands 0 to 13 the first loop runs 0 to 7, the second 8 to 11, and 12
    // is returned, leaving 12 and 13 to the caller.
    template <bool Peak>
    int runGroups (const DetectorBankView& view, int first, int last, const double* u, int count) noexcept
    {
        int b = first;
        for (; b + 7 <= last; b += 8)
            runBandGroup<Peak, Double4, 2> (view, b, u, count);
        for (; b + 3 <= last; b += 4)
            runBandGroup<Peak, Double4, 1> (view, b, u, count);
        return b;
    }
} // namespace avx2

void runGlidesAvx2 (GlideBatch& batch, int len, double stepDb) noexcept
{
    avx2::glideBatch<avx2::Double4> (batch, len, stepDb);
}

bool processorHasAvx2() noexcept
{
    // Needed before __builtin_cpu_supports if this is reached before static constructors have run;
    // repeating it does no harm.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

int runDetectorBandsAvx2 (const DetectorBankView& view, int first, int last, const double* u, int count,
                          bool peak) noexcept
{
    // The peak choice becomes a template argument here, once per call, so the kernel needs no
    // run-time test for it.
    return peak ? avx2::runGroups<true> (view, first, last, u, count)
                : avx2::runGroups<false> (view, first, last, u, count);
}

} // namespace duvodad

#else

namespace duvodad
{

bool processorHasAvx2() noexcept { return false; }

int runDetectorBandsAvx2 (const DetectorBankView&, int first, int, const double*, int, bool) noexcept
{
    return first;
}

void runGlidesAvx2 (GlideBatch&, int, double) noexcept {}

} // namespace duvodad

#endif
