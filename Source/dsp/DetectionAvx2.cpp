// Compiled with -mavx2 (and nothing else: no FMA, so every product and sum is
// rounded as written). Only this unit's own functions run AVX2 code; it uses
// nothing inline from other headers that another unit could share.
#include "DetectionAvx2.h"
#include "Biquad.h"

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

    // Both channels' bands in groups of four adjacent ones, then the one to
    // three bands left of both channels together, in one run.
    template <bool Peak>
    inline void runTier (const DetectorBankView& view0, const DetectorBankView& view1, int first, int last,
                  const double* u0, const double* u1, int count) noexcept
    {
        int b = first;
        for (; b + 7 <= last; b += 8)
            runBandGroupBoth<Peak, Double4, 2> (view0, view1, b, u0, u1, count);
        for (; b + 3 <= last; b += 4)
            runBandGroupBoth<Peak, Double4, 1> (view0, view1, b, u0, u1, count);
        switch (last - b + 1)
        {
            case 1: runBandsAcross<Peak, Pair, 1> (view0, view1, b, u0, u1, count); break;
            case 2: runBandsAcross<Peak, Double4, 1> (view0, view1, b, u0, u1, count); break;
            case 3: runBandsAcrossMixed<Peak, Double4, Pair> (view0, view1, b, u0, u1, count); break;
            default: break;
        }
    }
    // One biquad stage of four signals, each lane with its own coefficients,
    // held in registers: the plain transposed direct form II lane by lane.
    struct StageLanes
    {
        Double4 b0, b1, b2, a1, a2, s1, s2;

        static Double4 gather (BiquadStage* const (&st)[4], double BiquadStage::* field) noexcept
        {
            return { _mm256_set_pd (st[3]->*field, st[2]->*field, st[1]->*field, st[0]->*field) };
        }

        explicit StageLanes (BiquadStage* const (&st)[4]) noexcept
            : b0 (gather (st, &BiquadStage::b0)), b1 (gather (st, &BiquadStage::b1)), b2 (gather (st, &BiquadStage::b2)),
              a1 (gather (st, &BiquadStage::a1)), a2 (gather (st, &BiquadStage::a2)), s1 (gather (st, &BiquadStage::s1)),
              s2 (gather (st, &BiquadStage::s2))
        {
        }

        inline Double4 process (Double4 x) noexcept
        {
            const Double4 y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        void storeStates (BiquadStage* const (&st)[4]) const noexcept
        {
            alignas (32) double v1[4], v2[4];
            _mm256_store_pd (v1, s1.v);
            _mm256_store_pd (v2, s2.v);
            for (int k = 0; k < 4; ++k)
            {
                st[k]->s1 = v1[k];
                st[k]->s2 = v2[k];
            }
        }
    };
    inline __m128d low (Double4 x) noexcept { return _mm256_castpd256_pd128 (x.v); }
    inline __m128d high (Double4 x) noexcept { return _mm256_extractf128_pd (x.v, 1); }
    inline Double4 withLow (Double4 x, __m128d lo) noexcept { return { _mm256_insertf128_pd (x.v, lo, 0) }; }
    inline Double4 withHigh (Double4 x, __m128d hi) noexcept { return { _mm256_insertf128_pd (x.v, hi, 1) }; }

    // The step of StageLanes on two lanes only (the low or the high pair).
    inline __m128d stepHalf (__m128d b0, __m128d b1, __m128d b2, __m128d a1, __m128d a2, __m128d& s1, __m128d& s2,
                             __m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        return y;
    }
} // namespace avx2detect

// The two sections run as a pipeline in one vector: while the first section
// takes sample k of both channels (low lanes), the second takes its output
// for sample k - 1 (high lanes). Every lane does the plain section step on the
// same numbers as sample by sample.
bool decimateBothAvx2 (BiquadStage* const (&sections)[4], const double* x0, const double* x1, int len, int firstKept,
                       double* out0, double* out1) noexcept
{
    using namespace avx2detect;
    if (len <= 0)
        return true;
    StageLanes st (sections);

    // Sample 0 through the first section alone.
    __m128d s1 = low (st.s1), s2 = low (st.s2);
    __m128d y1 = stepHalf (low (st.b0), low (st.b1), low (st.b2), low (st.a1), low (st.a2), s1, s2, _mm_set_pd (x1[0], x0[0]));
    st.s1 = withLow (st.s1, s1);
    st.s2 = withLow (st.s2, s2);

    for (int k = 1; k < len; ++k)
    {
        const Double4 in { _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_set_pd (x1[k], x0[k])), y1, 1) };
        const Double4 y = st.process (in);
        y1 = low (y);
        // Sample k - 1 goes where the next kept one will overwrite it unless it is kept itself.
        const __m128d done = high (y);
        const int slot = (k - firstKept) >> 1;
        _mm_storel_pd (out0 + slot, done);
        _mm_storeh_pd (out1 + slot, done);
    }

    // The last sample through the second section alone.
    s1 = high (st.s1);
    s2 = high (st.s2);
    const __m128d last = stepHalf (high (st.b0), high (st.b1), high (st.b2), high (st.a1), high (st.a2), s1, s2, y1);
    st.s1 = withHigh (st.s1, s1);
    st.s2 = withHigh (st.s2, s2);
    const int slot = (len - firstKept) >> 1;
    _mm_storel_pd (out0 + slot, last);
    _mm_storeh_pd (out1 + slot, last);

    st.storeStates (sections);
    return true;
}

bool filterSquaresFourAvx2 (BiquadStage* const (&first)[4], BiquadStage* const (&second)[4],
                            const float* const (&x)[4], int len, double (&sums)[4]) noexcept
{
    using avx2detect::Double4;
    avx2detect::StageLanes a (first), b (second);
    Double4 sum { _mm256_setzero_pd() };
    for (int i = 0; i < len; ++i)
    {
        const Double4 in { _mm256_cvtps_pd (_mm_set_ps (x[3][i], x[2][i], x[1][i], x[0][i])) };
        const Double4 y = b.process (a.process (in));
        sum = sum + y * y;
    }
    a.storeStates (first);
    b.storeStates (second);
    _mm256_storeu_pd (sums, sum.v);
    return true;
}

bool runDetectorTiersBothAvx2 (const DetectorBankView& view0, const DetectorBankView& view1,
                               const DetectorTier (&tiers)[4], bool peak) noexcept
{
    for (const auto& t : tiers)
        if (t.count > 0 && t.last >= t.first)
        {
            if (peak)
                avx2detect::runTier<true> (view0, view1, t.first, t.last, t.u0, t.u1, t.count);
            else
                avx2detect::runTier<false> (view0, view1, t.first, t.last, t.u0, t.u1, t.count);
        }
    return true;
}

} // namespace duvodad

#else

namespace duvodad
{

bool runDetectorTiersBothAvx2 (const DetectorBankView&, const DetectorBankView&, const DetectorTier (&)[4], bool) noexcept
{
    return false;
}

bool filterSquaresFourAvx2 (BiquadStage* const (&)[4], BiquadStage* const (&)[4], const float* const (&)[4], int,
                            double (&)[4]) noexcept
{
    return false;
}

bool decimateBothAvx2 (BiquadStage* const (&)[4], const double*, const double*, int, int, double*, double*) noexcept
{
    return false;
}

} // namespace duvodad

#endif
