/*
 * Checks the tables that prepare() derives from the sample rate: the third-octave grid, the rate
 * tier of each band, detector and gain filter coefficients, and the overlap rows used to correct
 * cuts that spill into neighbouring bands. Expected values are recomputed here from closed
 * formulas, so a changed definition in the engine has to be changed here too. The tests read and
 * write engine fields directly. Overlap tests start the row build by hand: they set hugRowNext to
 * 0, call buildHugRows, and only then call compensateOverlap.
 */
#include "dsp/DynamicEQEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using duvodad::DynamicEQEngine;

namespace
{
    std::unique_ptr<DynamicEQEngine> preparedEngine (double fs)
    {
        auto engine = std::make_unique<DynamicEQEngine>();
        engine->prepare (fs);
        return engine;
    }

    // Three bands make an octave, starting at 20 Hz: band 15 is 20 * 2^5 = 640 Hz, and band 17
    // about 1016 Hz.
    double centreHz (int band) { return 20.0 * std::pow (2.0, band / 3.0); }

    // Power response of b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2 at angle w.
    double biquadPower (double b0, double b1, double b2, double a1, double a2, double w)
    {
        // z holds z^-1, hence the negative angle. std::norm is the squared magnitude, so callers
        // turn the result into decibels with 10 * log10.
        const auto z = std::polar (1.0, -w);
        return std::norm ((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z));
    }
} // namespace

TEST (BandGrid, BandCountsAndTiersPerSampleRate)
{
    // The last8, last4 and last2 fields are inclusive band indices. At 48 kHz the slowest tier
    // runs at 6000 Hz: band 15 needs 8 * 640 = 5120 Hz and fits, while band 16 needs about 6450 Hz
    // and moves up a tier. Doubling the rate to 96 kHz shifts each boundary by three bands, one
    // octave, but leaves the count at 30.
    struct Case { double fs; int bands, last8, last4, last2; };
    const Case cases[] = {
        { 8000.0, 23, 7, 10, 13 },
        { 32000.0, 29, 13, 16, 19 },
        { 44100.0, 30, 15, 18, 21 },
        { 48000.0, 30, 15, 18, 21 },
        { 96000.0, 30, 18, 21, 24 },
    };
    for (const auto& c : cases)
    {
        auto e = preparedEngine (c.fs);
        EXPECT_EQ (e->gridBandCount, c.bands) << c.fs;
        EXPECT_EQ (e->processBandCount, c.bands) << c.fs;
        EXPECT_EQ (e->detBanks[0].bandCount, c.bands) << c.fs;
        EXPECT_EQ (e->tierLast8, c.last8) << c.fs;
        EXPECT_EQ (e->tierLast4, c.last4) << c.fs;
        EXPECT_EQ (e->tierLast2, c.last2) << c.fs;
    }
}

TEST (BandGrid, BandRatesFollowTheTiersAndKeepEightSamplesPerCycle)
{
    auto e = preparedEngine (48000.0);
    for (int i = 0; i < e->gridBandCount; ++i)
    {
        const double expected = i <= 15 ? 6000.0 : i <= 18 ? 12000.0 : i <= 21 ? 24000.0 : 48000.0;
        EXPECT_DOUBLE_EQ (e->bandRate[i], expected) << i;
        // Full-rate bands are exempt because no faster tier exists: band 29 is near 16.3 kHz and
        // could not get eight samples per cycle at 48 kHz.
        if (e->bandRate[i] < 48000.0)
        {
            EXPECT_GE (e->bandRate[i], 8.0 * centreHz (i)) << i;
        }
    }
}

TEST (BandGrid, ATinySampleRateStillYieldsTwoBands)
{
    // Half of 40 Hz is 20 Hz, so even band 0 sits at the Nyquist limit. The grid still keeps a
    // minimum of two bands.
    auto e = preparedEngine (40.0);
    EXPECT_EQ (e->gridBandCount, 2);
}

TEST (BandGrid, DetectorBandPassPeaksAtZeroDbWithTheTargetWidthForThePair)
{
    auto e = preparedEngine (48000.0);
    const auto& bank = e->detBanks[0];
    for (int i : { 0, 10, 16, 20, 25 }) // below the top octave, where the bilinear mapping bends the shape
    {
        // The angle uses the band's own decimated rate, not 48 kHz, because the detector sections
        // run after the decimators.
        const double w = 2.0 * duvodad::kPi * centreHz (i) / e->bandRate[i];
        const double peak = biquadPower (bank.b0[i], bank.b1[i], bank.b2[i], bank.a1[i], bank.a2[i], w);
        EXPECT_NEAR (10.0 * std::log10 (peak), 0.0, 1e-9) << i;
        EXPECT_NEAR (e->bandWeight[i], 1.0, 1e-9) << i;

        // The two sections together are 3 dB down one sixth of an octave either side.
        const double edge = 2.0 * duvodad::kPi * centreHz (i) * std::pow (2.0, 1.0 / 6.0) / e->bandRate[i];
        // biquadPower covers one section. Two identical sections in series double the decibels,
        // which is why the factor is 20 and not 10.
        const double pairDb = 20.0 * std::log10 (biquadPower (bank.b0[i], bank.b1[i], bank.b2[i], bank.a1[i], bank.a2[i], edge));
        EXPECT_NEAR (pairDb, -3.0, 0.35) << i;

        EXPECT_DOUBLE_EQ (e->detBanks[1].a1[i], bank.a1[i]);
    }
}

TEST (BandGrid, PerBandCoefficientsMatchTheirDefinitions)
{
    auto e = preparedEngine (48000.0);
    const double fs = 48000.0;
    for (int i = 0; i < e->gridBandCount; ++i)
    {
        const double f = centreHz (i);
        EXPECT_NEAR (e->tiltOct[i], std::log2 (f / 1000.0), 1e-12);
        // The two detector coefficients are step sizes (1 - exp) at the band's rate. The envelope
        // time is five periods held within 1 to 20 ms, so bands below 250 Hz all get 20 ms.
        EXPECT_NEAR (e->peakAttackCoef[i], 1.0 - std::exp (-1.0 / (e->bandRate[i] * 0.0002)), 1e-12);
        EXPECT_NEAR (e->envCoef[i], 1.0 - std::exp (-1.0 / (e->bandRate[i] * std::clamp (5.0 / f, 0.001, 0.02))), 1e-12);
        // This one is the retained fraction (exp without the 1 -) and counts full-rate samples.
        // Its time is one period but at least 4 ms, which is the floor for bands above 250 Hz.
        EXPECT_NEAR (e->gainSmoothCoef[i], std::exp (-1.0 / (std::max (1.0 / f, 0.004) * fs)), 1e-12);

        const auto& filter = e->bandFilters[i];
        // The gain filter's Q comes from a bandwidth of 4/9 octave: r4 is about 1.361, giving a Q
        // near 3.23. Unlike the detector, this filter is designed at the full sample rate.
        const double r4 = std::pow (2.0, 4.0 / 9.0);
        const double qa = std::sqrt (r4) / (r4 - 1.0);
        EXPECT_NEAR (filter.cosW0, std::cos (2.0 * duvodad::kPi * f / fs), 1e-12);
        EXPECT_NEAR (filter.alpha, std::sin (2.0 * duvodad::kPi * f / fs) / (2.0 * qa), 1e-12);
        EXPECT_FALSE (filter.active[0] || filter.active[1]);
        EXPECT_EQ (filter.b0[0], 1.0);
    }
}

TEST (BandGrid, ReleaseKeepsOnePeriodOfTheBandCentreAsItsShortestTime)
{
    auto e = preparedEngine (48000.0);
    e->setParameters (0.0, 10.0, 10.0, 20.0, 4, 20000.0, 4, false, false, false,
                      1.0, 1.0, false, 0.0, 632.0, 0.0, 1.0, 1.0, false);
    // 20 Hz: 50 ms period beats the 10 ms release.
    EXPECT_DOUBLE_EQ (e->releaseCoefBand[0], std::exp (-1.0 / (0.05 * 48000.0)));
    // 1 kHz band (index 17 is 1016 Hz): the release time itself.
    EXPECT_DOUBLE_EQ (e->releaseCoefBand[17], std::exp (-1.0 / (0.01 * 48000.0)));
    // Entries past the grid hold the plain release coefficient, without the one-period minimum.
    EXPECT_DOUBLE_EQ (e->releaseCoefBand[100], e->releaseCoef);
    // The 16th power applies sixteen samples of release in a single step, so it must be rebuilt
    // whenever the per-band coefficient changes.
    EXPECT_DOUBLE_EQ (e->releaseCoefBand16[17], std::pow (e->releaseCoefBand[17], 16.0));
}

TEST (OverlapRows, BuiltOnTheFirstBlockDutyAndZeroBeyondTheGridEdges)
{
    auto e = preparedEngine (48000.0);
    // Before any block the rows are not scheduled.
    EXPECT_EQ (e->hugRowNext, -1);
    EXPECT_FALSE (e->hugRowsComplete);

    // Setting the cursor to 0 starts a build. The argument limits the rows per call: the first
    // call builds rows 0 to 15, the second the remaining 14, after which the cursor returns to -1.
    e->hugRowNext = 0;
    e->buildHugRows (16);
    EXPECT_EQ (e->hugRowNext, 16);
    e->buildHugRows (16);
    EXPECT_EQ (e->hugRowNext, -1);
    EXPECT_TRUE (e->hugRowsComplete);

    const int last = e->gridBandCount - 1;
    for (int k = 0; k < 3; ++k)
    {
        // Column k of row b stands for band b + k - 3, so column 3 is the band itself. Row 0 has
        // no bands for columns 0 to 2, and the last row none for columns 4 to 6.
        EXPECT_EQ (e->hugRows[0][k], 0.0);
        EXPECT_EQ (e->hugRows[last][4 + k], 0.0);
    }
    for (int b = 0; b <= last; ++b)
    {
        EXPECT_EQ (e->hugRows[b][3], 1.0);
        for (int k = 0; k < 7; ++k)
        {
            EXPECT_GE (e->hugRows[b][k], 0.0);
            EXPECT_LE (e->hugRows[b][k], 1.0);
        }
    }
}

TEST (OverlapRows, EntryIsTheFractionOfANeighboursSixDbCutAtTheBandCentre)
{
    auto e = preparedEngine (48000.0);
    e->hugRowNext = 0;
    e->buildHugRows (128);

    const double fs = 48000.0;
    // A peaking filter takes the square root of its linear gain, hence 40 rather than 20 in the
    // exponent; for -6 dB this is about 0.708.
    const double a = std::pow (10.0, -6.0 / 40.0);
    for (int b : { 5, 17, 28 })
        for (int k : { -3, -1, 1 })
        {
            // The neighbour's filter is evaluated at band b's centre. Offsets stop at +1 because b
            // = 28 would otherwise reach past band 29, the last one.
            const auto& f = e->bandFilters[b + k];
            const double norm = 1.0 + f.alpha / a;
            const double w = 2.0 * duvodad::kPi * centreHz (b) / fs;
            const double power = biquadPower ((1.0 + f.alpha * a) / norm, -2.0 * f.cosW0 / norm, (1.0 - f.alpha * a) / norm,
                                              -2.0 * f.cosW0 / norm, (1.0 - f.alpha / a) / norm, w);
            EXPECT_NEAR (e->hugRows[b][k + 3], 10.0 * std::log10 (power) / -6.0, 1e-9) << b << " " << k;
        }
    // Adjacent bands overlap noticeably; three bands away much less.
    EXPECT_GT (e->hugRows[17][2], 0.2);
    EXPECT_LT (e->hugRows[17][0], e->hugRows[17][2]);
}

TEST (OverlapCompensation, IsolatedCutStaysAndNeighboursAreFlooredAtZero)
{
    auto e = preparedEngine (48000.0);
    e->hugRowNext = 0;
    e->buildHugRows (128);

    double targets[duvodad::kMaxBands] {};
    // The neighbours ask for no cut, so subtracting the spill from band 12 would push them
    // negative. The floor at zero prevents that, and also keeps them from altering band 12.
    targets[12] = 6.0;
    e->compensateOverlap (targets);
    for (int b = 0; b < e->processBandCount; ++b)
        EXPECT_DOUBLE_EQ (targets[b], b == 12 ? 6.0 : 0.0) << b;
}

TEST (OverlapCompensation, EqualCutsAcrossAdjacentBandsComeBackReduced)
{
    auto e = preparedEngine (48000.0);
    e->hugRowNext = 0;
    e->buildHugRows (128);

    double targets[duvodad::kMaxBands] {};
    for (int b = 8; b <= 20; ++b)
        targets[b] = 6.0;
    e->compensateOverlap (targets);
    // Only the inner bands are checked; each has at least two cutting neighbours on both sides,
    // whereas the ends of the run have fewer.
    for (int b = 10; b <= 18; ++b)
    {
        EXPECT_LT (targets[b], 6.0) << b;
        EXPECT_GE (targets[b], 0.0) << b;
    }
    EXPECT_EQ (targets[30], 0.0); // beyond the band count nothing is touched
}

TEST (OverlapCompensation, ZerosStayZeroAndUnbuiltRowsPassTargetsThrough)
{
    auto e = preparedEngine (48000.0);
    double zeros[duvodad::kMaxBands] {};
    e->hugRowNext = 0;
    e->buildHugRows (128);
    e->compensateOverlap (zeros);
    for (double v : zeros)
        EXPECT_EQ (v, 0.0);

    auto fresh = preparedEngine (48000.0);
    std::fill (std::begin (fresh->hugRows[0]), std::end (fresh->hugRows[0]), 0.0);
    double targets[duvodad::kMaxBands] {};
    targets[0] = 3.0;
    targets[1] = 3.0;
    // With every weight at zero no neighbour contributes, so two adjacent cuts, which would
    // otherwise reduce each other, come back exactly as given.
    for (auto& row : fresh->hugRows)
        std::fill (std::begin (row), std::end (row), 0.0);
    fresh->compensateOverlap (targets);
    EXPECT_EQ (targets[0], 3.0);
    EXPECT_EQ (targets[1], 3.0);
}
