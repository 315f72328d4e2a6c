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
} // namespace

void DynamicEQEngine::detectChunk (const BlockIo& io, int pos, int len, bool zeroFeed) noexcept
{
    detectChannel (0, io.det[0] + pos, len, zeroFeed);
    if (io.det[1] != nullptr)
        detectChannel (1, io.det[1] + pos, len, zeroFeed);
}

void DynamicEQEngine::detectChannel (int channel, const float* source, int len, bool zeroFeed) noexcept
{
    // The chunk's samples at each detector rate: the bands are independent of
    // one another, so each band can run over its tier's samples in one go.
    double full[kHop], half[kHop / 2 + 1], quarter[kHop / 4 + 1], eighth[kHop / 8 + 1];
    int halfCount = 0, quarterCount = 0, eighthCount = 0;

    auto& eq = scEq[channel];
    auto& chain = decimators[channel];
    for (int j = 0; j < len; ++j)
    {
        const double x = zeroFeed ? 0.0 : static_cast<double> (source[j]);
        const double v = eq.process (x);
        full[j] = v;

        const double vHalf = decimate (chain[0], v);
        chain[0].phase ^= 1;
        if (chain[0].phase != 0)
            continue;
        half[halfCount++] = vHalf;

        const double vQuarter = decimate (chain[1], vHalf);
        chain[1].phase ^= 1;
        if (chain[1].phase != 0)
            continue;
        quarter[quarterCount++] = vQuarter;

        const double vEighth = decimate (chain[2], vQuarter);
        chain[2].phase ^= 1;
        if (chain[2].phase != 0)
            continue;
        eighth[eighthCount++] = vEighth;
    }

    const BankView view { detBanks[channel], detEnv[channel], envCoef, peakAttackCoef };
    const int n = processBandCount;
    auto run = peakDetect ? runBandRange<true> : runBandRange<false>;
    run (view, tierLast2 + 1, n - 1, full, len);
    run (view, tierLast4 + 1, tierLast2, half, halfCount);
    run (view, tierLast8 + 1, tierLast4, quarter, quarterCount);
    run (view, 0, tierLast8, eighth, eighthCount);
}

} // namespace duvodad
