// Overlap compensation visits only the bands with a target; the result must
// be exactly that of the four full Gauss-Seidel sweeps.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// The plain reference: every band, four times. x is updated in place, so band b sees this sweep's
// values from lower bands and the previous sweep's from higher ones.
std::vector<double> fullSweeps (const duvodad::DynamicEQEngine& e, std::vector<double> x)
{
    const int n = e.processBandCount;
    const std::vector<double> t = x;
    for (int sweep = 0; sweep < 4; ++sweep)
        for (int b = 0; b < n; ++b)
        {
            double spill = 0.0;
            // Column k + 3 holds the weight of band b + k; column 3 is the band itself and is
            // skipped, as are neighbours off either end.
            for (int k = -3; k <= 3; ++k)
                if (k != 0 && b + k >= 0 && b + k < n)
                    spill += e.hugRows[b][k + 3] * x[static_cast<size_t> (b + k)];
            // Subtracts from the original target, not the last result, and never goes below zero.
            x[static_cast<size_t> (b)] = std::max (0.0, t[static_cast<size_t> (b)] - spill);
        }
    return x;
}

void expectSameAsFullSweeps (duvodad::DynamicEQEngine& e, const std::vector<double>& targets)
{
    std::vector<double> x = targets;
    e.compensateOverlap (x.data());
    const auto expected = fullSweeps (e, targets);
    // Exact equality leaves no room for even a rounding difference.
    for (size_t b = 0; b < x.size(); ++b)
        EXPECT_EQ (x[b], expected[b]) << "band " << b;
}

std::unique_ptr<duvodad::DynamicEQEngine> engineWithRows()
{
    auto e = makeEngine (48000.0);
    runProcessorDuties (*e);
    e->buildHugRows (duvodad::kMaxBands);
    return e;
}
} // namespace

TEST (OverlapCompensation, SparseTargetsGiveTheFullSweepResult)
{
    auto e = engineWithRows();
    ASSERT_TRUE (e->hugRowsComplete);
    const auto n = static_cast<size_t> (e->processBandCount);
    Noise noise;
    for (int trial = 0; trial < 50; ++trial)
    {
        std::vector<double> t (n, 0.0);
        // Two draws: the first picks the band, the second sets its target between 0 and 40 dB.
        for (auto& v : t)
            if (noise.next() > 0.3f)
                v = 20.0 * (1.0 + noise.next());
        expectSameAsFullSweeps (*e, t);
    }
    expectSameAsFullSweeps (*e, std::vector<double> (n, 0.0));
    expectSameAsFullSweeps (*e, std::vector<double> (n, 6.0));
}

TEST (OverlapCompensation, NegativeOverlapEntriesFallBackToEveryBand)
{
    auto e = engineWithRows();
    e->hugRows[10][4] = -0.2; // a band without a target could then rise above zero
    std::vector<double> t (static_cast<size_t> (e->processBandCount), 0.0);
    t[11] = 12.0;
    expectSameAsFullSweeps (*e, t);
    std::vector<double> x = t;
    e->compensateOverlap (x.data());
    // Column 4 of row 10 weights band 11: the spill is -0.2 * 12 = -2.4, which lifts band 10 from
    // 0 to 2.4 in the first sweep.
    EXPECT_GT (x[10], 0.0);
}
