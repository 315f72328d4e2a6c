// The peaking-filter amplitude table and its lookup.
#include "dsp/DynamicEQEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using duvodad::gainToAmplitude;
using duvodad::gGainToA;

TEST (GainTable, EntriesAreTheAmplitudesOfTheQuarterDecibelGrid)
{
    for (int k : { 0, 1, 100, 216, 240, 271, 272 })
        EXPECT_NEAR (gGainToA[k], std::pow (10.0, (0.25 * k - 60.0) / 40.0), 1e-15) << k;
    EXPECT_NEAR (gGainToA[0], std::pow (10.0, -1.5), 1e-15);
    EXPECT_NEAR (gGainToA[272], std::pow (10.0, 0.2), 1e-15);
}

TEST (GainTable, LookupIsExactAtUnityClampedAndInterpolated)
{
    EXPECT_EQ (gainToAmplitude (0.0), 1.0);
    EXPECT_EQ (gainToAmplitude (-60.0), gGainToA[0]);
    EXPECT_EQ (gainToAmplitude (-75.0), gGainToA[0]);
    EXPECT_EQ (gainToAmplitude (8.0), gGainToA[272]);
    EXPECT_EQ (gainToAmplitude (30.0), gGainToA[272]);

    // -6.1 dB sits at x = 215.6: 0.6 of the way from entry 215 to entry 216.
    const double expected = gGainToA[215] + (gGainToA[216] - gGainToA[215]) * 0.6;
    EXPECT_NEAR (gainToAmplitude (-6.1), expected, 1e-15);

    // Between grid points the lookup stays within the interpolation error of 10^(g/40).
    for (double g = -59.9; g < 7.9; g += 0.37)
        EXPECT_NEAR (gainToAmplitude (g), std::pow (10.0, g / 40.0), 3e-5 * std::pow (10.0, g / 40.0)) << g;
}
