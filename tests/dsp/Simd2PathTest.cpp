#include "dsp/Simd2.h"

#include <gtest/gtest.h>

// The build option BRIMEL_NO_SIMD must really select the plain two-lane
// kernels, or the build that is meant to test them tests SSE2 again.
TEST (Simd2, UsesThePlainFallbackExactlyWhenTheBuildAsksForIt)
{
#if defined(DUVODAD_SIMD2_SSE2)
    constexpr bool usesSse2 = true;
#else
    constexpr bool usesSse2 = false;
#endif
#if defined(BRIMEL_NO_SIMD)
    EXPECT_FALSE (usesSse2);
#elif defined(__x86_64__)
    EXPECT_TRUE (usesSse2);
#endif
    const auto sum = duvodad::Double2::of (1.5, -2.0) + duvodad::Double2::fill (0.25);
    EXPECT_EQ (sum.lane0(), 1.75);
    EXPECT_EQ (sum.lane1(), -1.75);
}
