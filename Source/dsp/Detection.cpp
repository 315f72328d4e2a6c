#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <cmath>
#include <cstddef>

namespace duvodad
{

namespace
{
    // Scalar counterparts of the Double2 operations, so that one template runs
    // a single band or a pair of adjacent bands.
    inline double abs (double x) noexcept { return std::fabs (x); }
    inline bool greaterThan (double a, double b) noexcept { return a > b; }
    inline double select (bool m, double a, double b) noexcept { return m ? a : b; }

    template <typename V> V loadLanes (const double* p) noexcept;
    template <> inline double loadLanes<double> (const double* p) noexcept { return *p; }
    template <> inline Double2 loadLanes<Double2> (const double* p) noexcept { return Double2::load (p); }

    inline void storeLanes (double* p, double x) noexcept { *p = x; }
    inline void storeLanes (double* p, Double2 x) noexcept { x.store (p); }

    template <typename V> V broadcast (double x) noexcept;
    template <> inline double broadcast<double> (double x) noexcept { return x; }
    template <> inline Double2 broadcast<Double2> (double x) noexcept { return Double2::fill (x); }

    template <typename V> constexpr int laneCount = 1;
    template <> constexpr int laneCount<Double2> = 2;

    // Where one detector band's coefficients, states and envelope live.
    struct BankView
    {
        DetectorBankSoA& bank;
        double* env;
        const double* envCoef;
        const double* attackCoef;
    };

    // The two band-pass sections and the envelope of one band (or of two
    // adjacent bands when V is Double2), held in registers over a run of samples.
    template <typename V>
    struct BandLanes
    {
        V b0, a1, a2, s1a, s2a, s1b, s2b, env, envCoef, attackCoef;

        void load (const BankView& v, int b) noexcept
        {
            b0 = loadLanes<V> (v.bank.b0 + b);
            a1 = loadLanes<V> (v.bank.a1 + b);
            a2 = loadLanes<V> (v.bank.a2 + b);
            s1a = -loadLanes<V> (v.bank.s1a + b);
            s2a = -loadLanes<V> (v.bank.s2a + b);
            s1b = -loadLanes<V> (v.bank.s1b + b);
            s2b = -loadLanes<V> (v.bank.s2b + b);
            env = loadLanes<V> (v.env + b);
            envCoef = loadLanes<V> (v.envCoef + b);
            attackCoef = loadLanes<V> (v.attackCoef + b);
        }

        void store (const BankView& v, int b) const noexcept
        {
            storeLanes (v.bank.s1a + b, -s1a);
            storeLanes (v.bank.s2a + b, -s2a);
            storeLanes (v.bank.s1b + b, -s1b);
            storeLanes (v.bank.s2b + b, -s2b);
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
    inline void runBandGroup (const BankView& view, int b, const double* u, int count) noexcept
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

    // Bands first..last (inclusive; empty when last < first), four at a time
    // while the range allows, then a pair, then a single band.
    template <bool Peak>
    void runBandRange (const BankView& view, int first, int last, const double* u, int count) noexcept
    {
        if (count <= 0)
            return;
        int b = first;
        for (; b + 3 <= last; b += 4)
            runBandGroup<Peak, Double2, 2> (view, b, u, count);
        for (; b + 1 <= last; b += 2)
            runBandGroup<Peak, Double2, 1> (view, b, u, count);
        for (; b <= last; ++b)
            runBandGroup<Peak, double, 1> (view, b, u, count);
    }

    inline double decimate (HalfbandDecimator& d, double x) noexcept
    {
        return d.section2.process (d.section1.process (x));
    }

    // One decimator section of both detector channels side by side.
    struct SectionPair
    {
        Double2 b0, b1, b2, a1, a2, s1, s2;

        SectionPair (const BiquadStage& c0, const BiquadStage& c1) noexcept
            : b0 (Double2::of (c0.b0, c1.b0)), b1 (Double2::of (c0.b1, c1.b1)), b2 (Double2::of (c0.b2, c1.b2)),
              a1 (Double2::of (c0.a1, c1.a1)), a2 (Double2::of (c0.a2, c1.a2)),
              s1 (Double2::of (c0.s1, c1.s1)), s2 (Double2::of (c0.s2, c1.s2))
        {
        }

        inline Double2 process (Double2 x) noexcept
        {
            const Double2 y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        void storeStates (BiquadStage& c0, BiquadStage& c1) const noexcept
        {
            c0.s1 = s1.lane0(), c1.s1 = s1.lane1();
            c0.s2 = s2.lane0(), c1.s2 = s2.lane1();
        }
    };
} // namespace

// The chunk's samples at each detector rate: the bands are independent of
// one another, so each band runs over its tier's samples in one go.
struct DynamicEQEngine::TierSamples
{
    double full[kHop], half[kHop / 2 + 1], quarter[kHop / 4 + 1], eighth[kHop / 8 + 1];
    int halfCount = 0, quarterCount = 0, eighthCount = 0;
};

void DynamicEQEngine::detectChunk (const BlockIo& io, int pos, int len, bool zeroFeed) noexcept
{
    TierSamples tiers[2];
    const int channels = io.det[1] != nullptr ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch)
        shapeDetectorInput (ch, io.det[ch] + pos, len, zeroFeed, tiers[ch].full);

    // Both chains run the same filters in step (same phases), so they can run
    // side by side; a chain that has run alone (mono blocks) runs on its own.
    const auto& c0 = decimators[0];
    const auto& c1 = decimators[1];
    if (channels == 2 && c0[0].phase == c1[0].phase && c0[1].phase == c1[1].phase && c0[2].phase == c1[2].phase)
        decimatePair (tiers, len);
    else
        for (int ch = 0; ch < channels; ++ch)
            decimateChannel (ch, tiers[ch], len);

    for (int ch = 0; ch < channels; ++ch)
        runDetectorBands (ch, tiers[ch], len);
}

void DynamicEQEngine::shapeDetectorInput (int channel, const float* source, int len, bool zeroFeed, double* out) noexcept
{
    auto& eq = scEq[channel];
    for (int j = 0; j < len; ++j)
        out[j] = eq.process (zeroFeed ? 0.0 : static_cast<double> (source[j]));
}

void DynamicEQEngine::decimateChannel (int channel, TierSamples& t, int len) noexcept
{
    auto& chain = decimators[channel];
    for (int j = 0; j < len; ++j)
    {
        const double vHalf = decimate (chain[0], t.full[j]);
        chain[0].phase ^= 1;
        if (chain[0].phase != 0)
            continue;
        t.half[t.halfCount++] = vHalf;

        const double vQuarter = decimate (chain[1], vHalf);
        chain[1].phase ^= 1;
        if (chain[1].phase != 0)
            continue;
        t.quarter[t.quarterCount++] = vQuarter;

        const double vEighth = decimate (chain[2], vQuarter);
        chain[2].phase ^= 1;
        if (chain[2].phase != 0)
            continue;
        t.eighth[t.eighthCount++] = vEighth;
    }
}

void DynamicEQEngine::decimatePair (TierSamples (&t)[2], int len) noexcept
{
    auto& c0 = decimators[0];
    auto& c1 = decimators[1];
    SectionPair a0 (c0[0].section1, c1[0].section1), b0 (c0[0].section2, c1[0].section2);
    SectionPair a1 (c0[1].section1, c1[1].section1), b1 (c0[1].section2, c1[1].section2);
    SectionPair a2 (c0[2].section1, c1[2].section1), b2 (c0[2].section2, c1[2].section2);
    int phase0 = c0[0].phase, phase1 = c0[1].phase, phase2 = c0[2].phase;

    for (int j = 0; j < len; ++j)
    {
        const Double2 vHalf = b0.process (a0.process (Double2::of (t[0].full[j], t[1].full[j])));
        phase0 ^= 1;
        if (phase0 != 0)
            continue;
        t[0].half[t[0].halfCount++] = vHalf.lane0();
        t[1].half[t[1].halfCount++] = vHalf.lane1();

        const Double2 vQuarter = b1.process (a1.process (vHalf));
        phase1 ^= 1;
        if (phase1 != 0)
            continue;
        t[0].quarter[t[0].quarterCount++] = vQuarter.lane0();
        t[1].quarter[t[1].quarterCount++] = vQuarter.lane1();

        const Double2 vEighth = b2.process (a2.process (vQuarter));
        phase2 ^= 1;
        if (phase2 != 0)
            continue;
        t[0].eighth[t[0].eighthCount++] = vEighth.lane0();
        t[1].eighth[t[1].eighthCount++] = vEighth.lane1();
    }

    a0.storeStates (c0[0].section1, c1[0].section1);
    b0.storeStates (c0[0].section2, c1[0].section2);
    a1.storeStates (c0[1].section1, c1[1].section1);
    b1.storeStates (c0[1].section2, c1[1].section2);
    a2.storeStates (c0[2].section1, c1[2].section1);
    b2.storeStates (c0[2].section2, c1[2].section2);
    c0[0].phase = c1[0].phase = phase0;
    c0[1].phase = c1[1].phase = phase1;
    c0[2].phase = c1[2].phase = phase2;
}

void DynamicEQEngine::runDetectorBands (int channel, const TierSamples& t, int len) noexcept
{
    const BankView view { detBanks[channel], detEnv[channel], envCoef, peakAttackCoef };
    const int n = processBandCount;
    auto run = peakDetect ? runBandRange<true> : runBandRange<false>;
    run (view, tierLast2 + 1, n - 1, t.full, len);
    run (view, tierLast4 + 1, tierLast2, t.half, t.halfCount);
    run (view, tierLast8 + 1, tierLast4, t.quarter, t.quarterCount);
    run (view, 0, tierLast8, t.eighth, t.eighthCount);
}

} // namespace duvodad
