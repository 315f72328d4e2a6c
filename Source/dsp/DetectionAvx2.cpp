// Compiled with -mavx2 (and nothing else: no FMA, so every product and sum is
// rounded as written). Only this unit's own functions run AVX2 code; it uses
// nothing inline from other headers that another unit could share.
#include "DetectionAvx2.h"

#define DUVODAD_KERNEL_NS avx2detect
#include "DetectorBandKernel.h"

#if defined(__AVX2__) && ! defined(BRIMEL_NO_SIMD)

 #include <immintrin.h>

namespace duvodad
{
namespace avx2detect
{
    // Four lanes; every operation is the plain IEEE operation lane by lane.
    struct Double4
    {
        __m256d v;
    };

    inline Double4 operator+ (Double4 a, Double4 b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
    inline Double4 operator- (Double4 a, Double4 b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
    inline Double4 operator* (Double4 a, Double4 b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
    inline Double4 operator- (Double4 a) noexcept { return { _mm256_xor_pd (a.v, _mm256_set1_pd (-0.0)) }; }
    inline Double4 abs (Double4 a) noexcept { return { _mm256_andnot_pd (_mm256_set1_pd (-0.0), a.v) }; }

    struct Mask4
    {
        __m256d m;
    };
    inline Mask4 greaterThan (Double4 a, Double4 b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GT_OQ) }; }
    inline Double4 select (Mask4 mask, Double4 ifTrue, Double4 ifFalse) noexcept
    {
        return { _mm256_blendv_pd (ifFalse.v, ifTrue.v, mask.m) };
    }

    template <> inline Double4 loadLanes<Double4> (const double* p) noexcept { return { _mm256_loadu_pd (p) }; }
    template <> inline void storeLanes<Double4> (double* p, Double4 x) noexcept { _mm256_storeu_pd (p, x.v); }
    template <> inline Double4 broadcast<Double4> (double x) noexcept { return { _mm256_set1_pd (x) }; }
    template <> constexpr int laneCount<Double4> = 4;

    // Two adjacent bands of both channels: channel 0 low, channel 1 high.
    template <> inline Double4 loadAcross<Double4> (const double* p0, const double* p1, int b) noexcept
    {
        return { _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (p0 + b)), _mm_loadu_pd (p1 + b), 1) };
    }
    template <> inline void storeAcross<Double4> (double* p0, double* p1, int b, Double4 x) noexcept
    {
        _mm_storeu_pd (p0 + b, _mm256_castpd256_pd128 (x.v));
        _mm_storeu_pd (p1 + b, _mm256_extractf128_pd (x.v, 1));
    }
    template <> inline Double4 inputAcross<Double4> (double u0, double u1) noexcept { return { _mm256_set_pd (u1, u1, u0, u0) }; }
    template <> constexpr int bandsAcross<Double4> = 2;

    // Two lanes: one band of both channels.
    struct Pair
    {
        __m128d v;
    };

    inline Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    inline Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    inline Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    inline Pair operator- (Pair a) noexcept { return { _mm_xor_pd (a.v, _mm_set1_pd (-0.0)) }; }
    inline Pair abs (Pair a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }

    struct Mask2
    {
        __m128d m;
    };
    inline Mask2 greaterThan (Pair a, Pair b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }
    inline Pair select (Mask2 mask, Pair ifTrue, Pair ifFalse) noexcept { return { _mm_blendv_pd (ifFalse.v, ifTrue.v, mask.m) }; }

    template <> inline Pair loadAcross<Pair> (const double* p0, const double* p1, int b) noexcept
    {
        return { _mm_set_pd (p1[b], p0[b]) };
    }
    template <> inline void storeAcross<Pair> (double* p0, double* p1, int b, Pair x) noexcept
    {
        _mm_storel_pd (p0 + b, x.v);
        _mm_storeh_pd (p1 + b, x.v);
    }
    template <> inline Pair inputAcross<Pair> (double u0, double u1) noexcept { return { _mm_set_pd (u1, u0) }; }
    template <> constexpr int bandsAcross<Pair> = 1;

    // Each channel's bands in groups of four adjacent ones, then the one to
    // three bands left of both channels together, in one run.
    template <bool Peak>
    void runTier (const DetectorBankView& view0, const DetectorBankView& view1, int first, int last,
                  const double* u0, const double* u1, int count) noexcept
    {
        int b = first;
        const DetectorBankView* views[2] = { &view0, &view1 };
        const double* inputs[2] = { u0, u1 };
        for (int ch = 0; ch < 2; ++ch)
        {
            b = first;
            for (; b + 7 <= last; b += 8)
                runBandGroup<Peak, Double4, 2> (*views[ch], b, inputs[ch], count);
            for (; b + 3 <= last; b += 4)
                runBandGroup<Peak, Double4, 1> (*views[ch], b, inputs[ch], count);
        }
        switch (last - b + 1)
        {
            case 1: runBandsAcross<Peak, Pair, 1> (view0, view1, b, u0, u1, count); break;
            case 2: runBandsAcross<Peak, Double4, 1> (view0, view1, b, u0, u1, count); break;
            case 3: runBandsAcrossMixed<Peak, Double4, Pair> (view0, view1, b, u0, u1, count); break;
            default: break;
        }
    }
} // namespace avx2detect

int runDetectorTierBothAvx2 (const DetectorBankView& view0, const DetectorBankView& view1, int first, int last,
                             const double* u0, const double* u1, int count, bool peak) noexcept
{
    if (count > 0 && last >= first)
    {
        if (peak)
            avx2detect::runTier<true> (view0, view1, first, last, u0, u1, count);
        else
            avx2detect::runTier<false> (view0, view1, first, last, u0, u1, count);
    }
    return last + 1;
}

} // namespace duvodad

#else

namespace duvodad
{

int runDetectorTierBothAvx2 (const DetectorBankView&, const DetectorBankView&, int first, int, const double*,
                             const double*, int, bool) noexcept
{
    return first;
}

} // namespace duvodad

#endif
