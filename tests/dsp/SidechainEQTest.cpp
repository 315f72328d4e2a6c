// The detector's shaping filter: its response, its activity rules and the
// state handling when its settings move.
#include "EngineTestSupport.h"
#include "dsp/SidechainEQ.h"

#include <gtest/gtest.h>

using duvodad::SidechainEQ;
using namespace enginetest;

namespace
{
constexpr double kFs = 48000.0;

// The rate is written straight into the object, without a prepare step. No settings are applied
// here, so a test calls setParams before it processes or looks at the activity flags.
SidechainEQ makeEq (double fs = kFs)
{
    SidechainEQ eq;
    eq.fs = fs;
    return eq;
}

// Level in dB of a steady sine after the filter (settled for a second first).
double measuredGainDb (SidechainEQ& eq, double freqHz, double fs = kFs)
{
    // One second each for settling and measuring. A window of exactly one second holds a whole
    // number of cycles at a whole-Hz frequency (60 at 60 Hz), so the level isn't skewed by a
    // cut-off cycle.
    const int settle = static_cast<int> (fs), measure = static_cast<int> (fs);
    std::vector<float> out (static_cast<size_t> (measure));
    for (int i = 0; i < settle + measure; ++i)
    {
        // The sine runs on one index through both halves. Restarting it at the measuring half
        // would put a phase jump into the filter and a new transient into the window.
        const double y = eq.process (std::sin (2.0 * kPi * freqHz * i / fs));
        if (i >= settle)
            out[static_cast<size_t> (i - settle)] = static_cast<float> (y);
    }
    return toDb (amplitudeAt (out.data(), 0, measure, freqHz, fs));
}

struct MagnitudeCase
{
    double freqHz, hpfHz;
    int hpfStages;
    double lpfHz;
    int lpfStages;
    double bellHz, bellDb, bellQ;
    double expectedDb, toleranceDb;
};
} // namespace

TEST (SidechainEQ, MagnitudeMatchesTheListedButterworthValues)
{
    // Each stage adds 12 dB/oct. The corner reads 10·log10(1/2) = -3.0103 dB with one stage and
    // with four, so the stages must share one Butterworth response; four equal stages would give
    // about -12 dB there. An octave below, four stages give -10·log10(1 + 2^16) = -48.165 dB.
    const MagnitudeCase cases[] = {
        { 100.0, 100.0, 4, 20000.0, 4, 1000.0, 0.0, 1.0, -3.0103, 0.001 }, // corner
        { 50.0, 100.0, 4, 20000.0, 4, 1000.0, 0.0, 1.0, -48.17, 0.01 },    // an octave below
        { 1000.0, 100.0, 4, 20000.0, 4, 1000.0, 0.0, 1.0, 0.0, 1e-8 },
        { 100.0, 100.0, 1, 20000.0, 4, 1000.0, 0.0, 1.0, -3.0103, 0.001 }, // 12 dB/oct corner
        { 5000.0, 20.0, 4, 5000.0, 3, 1000.0, 0.0, 1.0, -3.0103, 0.001 },  // low-pass corner
        { 1000.0, 20.0, 4, 20000.0, 4, 1000.0, 9.0, 2.0, 9.0, 1e-9 },     // bell centre
    };
    for (const auto& c : cases)
        EXPECT_NEAR (SidechainEQ::magnitudeDbAt (c.freqHz, kFs, c.hpfHz, c.hpfStages, c.lpfHz, c.lpfStages,
                                                 c.bellHz, c.bellDb, c.bellQ),
                     c.expectedDb, c.toleranceDb)
            << c.freqHz << " Hz";
}

// The comparisons are exact on purpose. Once the default rate or the lower frequency limit is
// applied, both sides work on the same numbers, so even a last-bit difference means another value
// was used.
TEST (SidechainEQ, MagnitudeEdgeRules)
{
    // Every element off: exactly 0 dB.
    EXPECT_EQ (SidechainEQ::magnitudeDbAt (3000.0, kFs, 20.0, 4, 20000.0, 4, 632.0, 0.0, 1.0), 0.0);
    // No sample rate: 48 kHz.
    EXPECT_EQ (SidechainEQ::magnitudeDbAt (150.0, 0.0, 100.0, 2, 20000.0, 4, 632.0, 3.0, 1.0),
               SidechainEQ::magnitudeDbAt (150.0, 48000.0, 100.0, 2, 20000.0, 4, 632.0, 3.0, 1.0));
    // Below 1 Hz the response is taken at 1 Hz.
    EXPECT_EQ (SidechainEQ::magnitudeDbAt (0.5, kFs, 100.0, 2, 20000.0, 4, 632.0, 0.0, 1.0),
               SidechainEQ::magnitudeDbAt (1.0, kFs, 100.0, 2, 20000.0, 4, 632.0, 0.0, 1.0));
    // Never below -120 dB.
    EXPECT_GE (SidechainEQ::magnitudeDbAt (1.0, kFs, 19000.0, 4, 20000.0, 4, 632.0, 0.0, 1.0), -120.0);
}

TEST (SidechainEQ, FilteringMatchesTheMagnitudeTheDisplayDraws)
{
    auto eq = makeEq();
    // All three elements are active at once. The test frequencies take in both corners, the bell
    // centre and a point beyond each corner.
    eq.setParams (120.0, 3, 6000.0, 2, 900.0, -7.5, 1.7);
    for (double f : { 60.0, 120.0, 900.0, 6000.0, 11000.0 })
    {
        // Clears the tail of the previous sine but keeps the settings, so one setParams serves all
        // five frequencies.
        eq.clearStates();
        EXPECT_NEAR (measuredGainDb (eq, f),
                     SidechainEQ::magnitudeDbAt (f, kFs, 120.0, 3, 6000.0, 2, 900.0, -7.5, 1.7), 0.02)
            << f << " Hz";
    }
}

TEST (SidechainEQ, ActivityThresholds)
{
    auto eq = makeEq();
    // Both edges sit exactly on their limits here and still count as off. The second call moves
    // them just past, to 21.01 Hz and 19499 Hz, and lifts the bell from 0.0005 to 0.002 dB.
    eq.setParams (21.0, 4, 19500.0, 4, 632.0, 0.0005, 1.0);
    EXPECT_FALSE (eq.hpfOn);
    EXPECT_FALSE (eq.lpfOn);
    EXPECT_FALSE (eq.bellOn);
    eq.setParams (21.01, 4, 19499.0, 4, 632.0, 0.002, 1.0);
    EXPECT_TRUE (eq.hpfOn);
    EXPECT_TRUE (eq.lpfOn);
    EXPECT_TRUE (eq.bellOn);

    auto eq32 = makeEq (32000.0);
    // At a low rate the low-pass limit follows the rate: 0.45 * 32000 = 14400 Hz counts as off and
    // 14399 Hz as on, although both lie far below 19500 Hz.
    eq32.setParams (20.0, 4, 14400.0, 4, 632.0, 0.0, 1.0);
    EXPECT_FALSE (eq32.lpfOn);
    eq32.setParams (20.0, 4, 14399.0, 4, 632.0, 0.0, 1.0);
    EXPECT_TRUE (eq32.lpfOn);
}

TEST (SidechainEQ, OutOfRangeSettingsAreClampedToTheirLimits)
{
    // The bell keeps a 6 dB gain, so that a wrong clamp of its frequency or Q changes the result.
    // With a flat bell those comparisons would pass whatever the clamp did.
    auto magnitude = [] (double f, double hpf, double bellHz, double bellQ)
    { return SidechainEQ::magnitudeDbAt (f, kFs, hpf, 2, 20000.0, 4, bellHz, 6.0, bellQ); };
    EXPECT_EQ (magnitude (5000.0, 30000.0, 1000.0, 1.0), magnitude (5000.0, 0.45 * kFs, 1000.0, 1.0));
    EXPECT_EQ (magnitude (300.0, 20.0, 1000.0, 0.05), magnitude (300.0, 20.0, 1000.0, 0.1));
    EXPECT_EQ (magnitude (300.0, 20.0, 1000.0, 20.0), magnitude (300.0, 20.0, 1000.0, 12.0));
    EXPECT_EQ (magnitude (300.0, 20.0, 5.0, 1.0), magnitude (300.0, 20.0, 20.0, 1.0));

    // The running filter uses the same clamps.
    auto a = makeEq(), b = makeEq();
    // Frequency and Q are both outside their limits here, 5 Hz against 20 Hz and 20 against 12,
    // while the other filter is given the limits themselves.
    a.setParams (20.0, 4, 20000.0, 4, 5.0, 6.0, 20.0);
    b.setParams (20.0, 4, 20000.0, 4, 20.0, 6.0, 12.0);
    EXPECT_EQ (a.bellBiquad.b0, b.bellBiquad.b0);
    EXPECT_EQ (a.bellBiquad.a2, b.bellBiquad.a2);
}

// Each move is judged against the setting before it: 100 to 150 Hz is a ratio of 1.5 and keeps the
// state, 150 to 350 Hz is 2.33, over an octave, and clears it.
TEST (SidechainEQ, StatesSurviveSmallMovesAndClearOnJumpsAndSwitchOn)
{
    auto eq = makeEq();
    eq.setParams (100.0, 2, 20000.0, 4, 632.0, 0.0, 1.0);
    for (int i = 0; i < 100; ++i)
        eq.process (std::sin (i * 0.3));
    const double stateBefore = eq.hpfBiquads[0].s1;
    ASSERT_NE (stateBefore, 0.0);

    eq.setParams (150.0, 2, 20000.0, 4, 632.0, 0.0, 1.0); // less than an octave
    EXPECT_EQ (eq.hpfBiquads[0].s1, stateBefore);

    eq.setParams (350.0, 2, 20000.0, 4, 632.0, 0.0, 1.0); // more than an octave
    EXPECT_EQ (eq.hpfBiquads[0].s1, 0.0);

    // More stages clear only the stages newly in use.
    for (int i = 0; i < 100; ++i)
        eq.process (std::sin (i * 0.3));
    // Plants leftovers in the two stages that a two-stage setting does not use, so that the step
    // to four stages has something to clear.
    eq.hpfBiquads[2].s1 = eq.hpfBiquads[3].s1 = 0.5;
    const double stage0 = eq.hpfBiquads[0].s1, stage1 = eq.hpfBiquads[1].s1;
    eq.setParams (350.0, 4, 20000.0, 4, 632.0, 0.0, 1.0);
    EXPECT_EQ (eq.hpfBiquads[0].s1, stage0);
    EXPECT_EQ (eq.hpfBiquads[1].s1, stage1);
    EXPECT_EQ (eq.hpfBiquads[2].s1, 0.0);
    EXPECT_EQ (eq.hpfBiquads[3].s1, 0.0);

    // Switching a filter on starts it from silence.
    eq.bellBiquad.s1 = 0.25;
    // The gain goes from 0 to 4 dB, which turns the bell on, so the planted 0.25 must be gone. The
    // high-pass settings stay as they were.
    eq.setParams (350.0, 4, 20000.0, 4, 632.0, 4.0, 1.0);
    EXPECT_EQ (eq.bellBiquad.s1, 0.0);
}
