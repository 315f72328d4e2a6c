// Overlap compensation: four Gauss-Seidel sweeps that take from each band's
// target the cut its neighbours' filters already put on its centre.
#include "DynamicEQEngine.h"
#include "Simd2.h"

#include <algorithm>
#include <cmath>

namespace duvodad
{

namespace
{
    constexpr int kSweeps = 4;

    inline double atLeastZero (double v) noexcept { return v > 0.0 ? v : 0.0; } // std::max (0.0, v)

    // Whether every one of x[0..n-1] is zero (of either sign): a sum of
    // magnitudes is zero exactly then, whatever order it is taken in.
    bool allZero (const double* x, int n) noexcept
    {
        Double2 sum = Double2::fill (0.0);
        int b = 0;
        for (; b + 1 < n; b += 2)
            sum = sum + abs (Double2::load (x + b));
        double total = sum.lane0() + sum.lane1();
        for (; b < n; ++b)
            total += std::abs (x[b]);
        return total == 0.0;
    }

    template <typename V> V spread (double x) noexcept;
    template <> inline double spread<double> (double x) noexcept { return x; }
    template <> inline Double2 spread<Double2> (double x) noexcept { return Double2::fill (x); }

    // The cut that lands on band b's centre from its neighbours, summed in
    // the order of the offsets -3 .. +3.
    template <typename V>
    inline V neighbourSpill (const double (&row)[7], const V* x, int b, int n) noexcept
    {
        V spill = spread<V> (0.0);
        if (b >= 3 && b + 3 < n)
        {
            spill = spill + spread<V> (row[0]) * x[b - 3];
            spill = spill + spread<V> (row[1]) * x[b - 2];
            spill = spill + spread<V> (row[2]) * x[b - 1];
            spill = spill + spread<V> (row[4]) * x[b + 1];
            spill = spill + spread<V> (row[5]) * x[b + 2];
            spill = spill + spread<V> (row[6]) * x[b + 3];
            return spill;
        }
        for (int k = -3; k <= 3; ++k)
        {
            const int nb = b + k;
            if (k != 0 && nb >= 0 && nb < n)
                spill = spill + spread<V> (row[k + 3]) * x[nb];
        }
        return spill;
    }

    // The sweeps in wavefront order: the value of sweep s at the k-th visited
    // band needs the same sweep's values below it and the previous sweep's
    // values up to three bands above it, so sweep s can run four bands behind
    // sweep s - 1. The four sweeps then overlap instead of waiting on each
    // other, and every value is computed from exactly the same inputs as in
    // plain sweep order.
    template <typename V>
    void sweep (const double (*rows)[7], V* x, const V* original, const int* visit, int visitCount, int n) noexcept
    {
        constexpr int lag = 4;
        for (int step = 0; step < visitCount + lag * (kSweeps - 1); ++step)
            for (int s = 0; s < kSweeps; ++s)
            {
                const int k = step - lag * s;
                if (k < 0 || k >= visitCount)
                    continue;
                const int b = visit[k];
                x[b] = atLeastZero (original[b] - neighbourSpill (rows[b], x, b, n));
            }
    }
} // namespace

// With no negative overlap entry a band without a target stays at zero in every
// sweep (zero minus a non-negative spill, floored at zero) and adds nothing to
// its neighbours' sums, so only the bands with a target need visiting. That is
// the usual case: most bands are not cutting. With no target at all every
// band stays at zero whatever the rows hold (targets are never -0).
int DynamicEQEngine::bandsToCompensate (const double* targets0, const double* targets1, int* visit) const noexcept
{
    const int n = processBandCount;
    if (allZero (targets0, n) && (targets1 == nullptr || allZero (targets1, n)))
        return 0;

    int count = 0;
    for (int b = 0; b < n; ++b)
        if (targets0[b] != 0.0 || (targets1 != nullptr && targets1[b] != 0.0))
            visit[count++] = b;
    if (count == 0)
        return 0;

    // Without short cuts, so that the test runs as a few vector comparisons.
    bool rowsNonNegative = true;
    for (int b = 0; b < n; ++b)
        for (double entry : hugRows[b])
            rowsNonNegative &= entry >= 0.0;
    if (rowsNonNegative)
        return count;

    for (int b = 0; b < n; ++b)
        visit[b] = b;
    return n;
}

void DynamicEQEngine::compensateOverlap (double* targets) noexcept
{
    const int n = processBandCount;
    if (n < 1)
        return;

    int visit[kMaxBands];
    const int visitCount = bandsToCompensate (targets, nullptr, visit);
    if (visitCount == 0)
        return; // no target: the sweeps would leave every band at zero

    double original[kMaxBands];
    std::copy (targets, targets + n, original);
    sweep<double> (hugRows, targets, original, visit, visitCount, n);
}

// Both channels at once, side by side: the same numbers as two separate calls.
void DynamicEQEngine::compensateOverlapPair (double* targets0, double* targets1) noexcept
{
    const int n = processBandCount;
    if (n < 1)
        return;

    int visit[kMaxBands];
    const int visitCount = bandsToCompensate (targets0, targets1, visit);
    if (visitCount == 0)
        return;

    Double2 x[kMaxBands], original[kMaxBands];
    for (int b = 0; b < n; ++b)
        x[b] = original[b] = Double2::of (targets0[b], targets1[b]);
    sweep<Double2> (hugRows, x, original, visit, visitCount, n);
    for (int b = 0; b < n; ++b)
    {
        targets0[b] = x[b].lane0();
        targets1[b] = x[b].lane1();
    }
}

} // namespace duvodad
