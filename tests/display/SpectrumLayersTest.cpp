/*
 * Checks the curves of the spectrum display as plain numbers, without rendering them. A band grid
 * read from a prepared engine and a list of reductions make a ReductionModel, which gives the
 * summed cut at a frequency. Levels go through analysisPoints to points, through smoothSpans to
 * curve spans and, together with the model, through outputPoints to the output curve;
 * reductionLine turns the model alone into paths. The layout tests with a Scale use a 960 x 540
 * graph, where 0 dB lies at y 84 and 48 dB span 396 pixels, so 1 dB is 8.25 pixels.
 */
#include "display/SpectrumLayers.h"

#include "dsp/SidechainEQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace spectrumlayers;
using displaygeometry::Scale;

namespace
{
    constexpr double kFs = 48000.0;
    constexpr double kTwoPi = 6.283185307179586;

    // The grid the engine publishes after preparing at 48 kHz.
    BandGridSnapshot preparedGrid()
    {
        auto engine = std::make_unique<duvodad::DynamicEQEngine>();
        engine->prepare (kFs);
        BandGridSnapshot grid;
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The snapshot
        // is returned by value and outlives the engine, which is destroyed on return.
        EXPECT_TRUE (grid.readFrom (*engine));
        return grid;
    }

    double centreOf (const BandGridSnapshot& grid, int b)
    {
        // Inverts cosW0 = cos(2 pi f / fs). At 48 kHz a cosine of 0 means a quarter of the rate,
        // 12000 Hz.
        return std::acos (static_cast<double> (grid.cosW0[b])) * grid.fs / kTwoPi;
    }

    TEST (ReductionModel, OneBandCutsItsOwnCentreByItsReduction)
    {
        const auto grid = preparedGrid();
        ASSERT_EQ (grid.count, 30);
        float reduction[128] {};
        reduction[17] = 6.0f;
        const ReductionModel model (grid, reduction, 128);

        EXPECT_NEAR (model.totalDbAt (centreOf (grid, 17)), -6.0, 0.01);
        EXPECT_NEAR (model.totalDbAt (100.0), 0.0, 0.05);
        EXPECT_NEAR (model.totalDbAt (15000.0), 0.0, 0.05);
        EXPECT_LT (model.totalDbAt (centreOf (grid, 18)), -0.5) << "the bell spills into the neighbour";
    }

    TEST (ReductionModel, CutsAddUpInDecibels)
    {
        const auto grid = preparedGrid();
        float one[128] {}, other[128] {}, both[128] {};
        one[10] = both[10] = 3.0f;
        other[11] = both[11] = 5.0f;
        // Probing off the centre lets both bells contribute. Filters in series multiply their
        // gains, so their decibels add.
        const double hz = centreOf (grid, 10) * 1.1;
        const double sum = ReductionModel (grid, one, 128).totalDbAt (hz) + ReductionModel (grid, other, 128).totalDbAt (hz);
        EXPECT_NEAR (ReductionModel (grid, both, 128).totalDbAt (hz), sum, 1.0e-9);
    }

    TEST (ReductionModel, IgnoresTinyCutsAndBandsBeyondTheLimit)
    {
        const auto grid = preparedGrid();
        float reduction[128] {};
        reduction[5] = 0.019f;
        EXPECT_TRUE (ReductionModel (grid, reduction, 128).isEmpty());
        reduction[5] = 0.021f;
        EXPECT_FALSE (ReductionModel (grid, reduction, 128).isEmpty());
        // The limit counts bands from index 0, so 5 reads indices 0 to 4 and leaves band 5 out.
        EXPECT_TRUE (ReductionModel (grid, reduction, 5).isEmpty());
        reduction[40] = 6.0f; // beyond the grid's 30 bands
        reduction[5] = 0.0f;
        EXPECT_TRUE (ReductionModel (grid, reduction, 128).isEmpty());
    }

    TEST (ReductionModel, AHandBuiltBandMatchesThePeakingFilterFormula)
    {
        // One band at 1 kHz with the audio filter's 4/9-octave bandwidth.
        BandGridSnapshot grid;
        grid.count = 1;
        grid.fs = kFs;
        const double w0 = kTwoPi * 1000.0 / kFs;
        const double r4 = std::exp2 (4.0 / 9.0);
        // Bandwidth in octaves to Q: 2^(4/9) is about 1.361 and its root 1.167, so Q is 1.167 /
        // 0.361, about 3.23.
        const double q = std::sqrt (r4) / (r4 - 1.0);
        grid.cosW0[0] = static_cast<float> (std::cos (w0));
        grid.alpha[0] = static_cast<float> (std::sin (w0) / (2.0 * q));
        float reduction[128] {};
        reduction[0] = 12.0f;
        const ReductionModel model (grid, reduction, 128);
        EXPECT_NEAR (model.totalDbAt (1000.0), -12.0, 1.0e-3);
        EXPECT_NEAR (model.totalDbAt (0.2), model.totalDbAt (1.0), 1.0e-12) << "below 1 Hz counts as 1 Hz";
        // Above the Nyquist frequency of 24000 Hz the probe is held at 0.499 of the rate, 23952
        // Hz.
        EXPECT_NEAR (model.totalDbAt (30000.0), model.totalDbAt (0.499 * kFs), 1.0e-12);

        reduction[0] = 75.0f; // beyond the table: the deepest entry
        const ReductionModel deepest (grid, reduction, 128);
        reduction[0] = 60.0f;
        EXPECT_NEAR (deepest.totalDbAt (1000.0), ReductionModel (grid, reduction, 128).totalDbAt (1000.0), 1.0e-9);
    }

    TEST (BiasBell, IsTheDetectorBellAlone)
    {
        for (double hz : { 20.0, 200.0, 632.0, 1000.0, 5000.0, 23000.0 })
        {
            // The full detector response with its filters at 20 and 20000 Hz serves as the
            // reference. The probes near both ends would expose a filter that still contributed.
            const double expected = duvodad::SidechainEQ::magnitudeDbAt (hz, kFs, 20.0, 1, 20000.0, 1, 1000.0, 6.0, 2.0);
            EXPECT_NEAR (biasBellDb (hz, kFs, 1000.0, 6.0, 2.0), expected, 1.0e-9) << hz;
        }
        EXPECT_NEAR (biasBellDb (1000.0, kFs, 1000.0, 6.0, 2.0), 6.0, 1.0e-9);
        EXPECT_EQ (biasBellDb (1000.0, kFs, 1000.0, 0.001, 2.0), 0.0);
        EXPECT_NEAR (biasBellDb (1000.0, 0.0, 1000.0, -6.0, 1.0), -6.0, 1.0e-9) << "48 kHz when the rate is unknown";
    }

    TEST (Interpolation, LiesBetweenTheLastTwoTicks)
    {
        float current[kCurveSize], previous[kCurveSize], out[kCurveSize];
        for (int i = 0; i < kCurveSize; ++i)
        {
            current[i] = -10.0f;
            previous[i] = -30.0f;
        }
        // The third argument is the position from previous to current: -30 + 0.5 * 20 = -20.
        // Values outside 0 to 1 are held at the ends, so 1.7 gives the current curve and -1 the
        // previous one.
        interpolate (current, previous, 0.5f, out);
        EXPECT_FLOAT_EQ (out[3], -20.0f);
        interpolate (current, previous, 1.7f, out);
        EXPECT_FLOAT_EQ (out[3], -10.0f);
        interpolate (current, previous, -1.0f, out);
        EXPECT_FLOAT_EQ (out[3], -30.0f);
    }

    TEST (AnalysisPoints, SubtractTheBiasBellAndKeepLevelsInsideTheGraph)
    {
        const auto scale = Scale::of (960.0f, 540.0f);
        float input[kCurveSize] {};
        for (int k = 0; k < 30; ++k)
            input[k] = -24.0f;
        input[0] = 6.0f;     // above 0 dB
        input[29] = -90.0f;  // below -48 dB

        // Band k sits at 20 * 2^(k/3) Hz, so band 17 is at about 1016 Hz. The bell is centred
        // there to subtract its full 6 dB.
        const double bandHz = 20.0 * std::exp2 (17.0 / 3.0);
        const auto points = analysisPoints (input, 30, 1.0 / 3.0, { kFs, bandHz, 6.0, 1.0 }, scale);
        // 30 bands plus one point at either edge of the graph make 32, so band k is points[1 + k].
        ASSERT_EQ (points.size(), 32u);
        EXPECT_EQ (points.front().x, 0.0f);
        EXPECT_EQ (points.back().x, 960.0f);
        EXPECT_EQ (points.back().y, points[30].y);
        EXPECT_NEAR (points[1 + 17].y, displaygeometry::analyserY (-30.0, 1.0f), 1.0e-3) << "6 dB below its curve value";
        EXPECT_EQ (points[1].y, 84.0f);
        EXPECT_EQ (points[30].y, 512.0f);

        const auto flat = analysisPoints (input, 30, 1.0 / 3.0, { kFs, bandHz, 0.0005, 1.0 }, scale);
        // -24 dB lies at 84 + 24 * 8.25 = 282.
        EXPECT_NEAR (flat[1 + 17].y, 282.0f, 1.0e-4) << "a bell within 0.001 dB subtracts nothing";
    }

    TEST (SmoothCurve, PassesThroughThePointsAndKeepsItsControlsInTheGraph)
    {
        const std::vector<juce::Point<float>> points { { 0, 100 }, { 100, 90 }, { 200, 500 }, { 300, 510 } };
        const auto spans = smoothSpans (points, 1.0f);
        ASSERT_EQ (spans.size(), 3u);
        EXPECT_EQ (spans[1].start, points[1]);
        EXPECT_EQ (spans[1].end, points[2]);
        EXPECT_EQ (spans[1].pointAt (0.0f), points[1]);
        EXPECT_EQ (spans[1].pointAt (1.0f), points[2]);
        // The control is offset by a sixth of the distance between the points on either side: 100
        // + (200 - 0) / 6 = 133.3.
        EXPECT_NEAR (spans[1].control1.x, 100.0f + 200.0f / 6.0f, 1.0e-4);
        for (const auto& span : spans)
            for (auto c : { span.control1, span.control2 })
            {
                EXPECT_GE (c.y, 84.0f);
                EXPECT_LE (c.y, 512.0f);
            }
        // By the same rule y would be 90 - (500 - 100) / 6 = 23.3, above the graph.
        EXPECT_EQ (spans[0].control2.y, 84.0f) << "a control above the graph is pulled down to its top";
    }

    TEST (OutputPoints, EqualTheInputCurveWithoutReductionAndDropByTheCutWithIt)
    {
        const auto scale = Scale::of (960.0f, 540.0f);
        const auto grid = preparedGrid();
        float input[kCurveSize] {}, none[kCurveSize] {}, cut[kCurveSize] {};
        for (int k = 0; k < 30; ++k)
            input[k] = -20.0f;
        cut[17] = 6.0f;

        const auto points = analysisPoints (input, 30, 1.0 / 3.0, {}, scale);
        const auto spans = smoothSpans (points, scale.s);
        const auto flat = outputPoints (spans, points, ReductionModel (grid, none, 30), scale);
        for (const auto& p : flat)
            EXPECT_NEAR (p.y, displaygeometry::analyserY (-20.0, 1.0f), 1.0e-3);
        EXPECT_GT (flat.size(), 380u) << "sampled every 2.5 pixels";

        const auto reduced = outputPoints (spans, points, ReductionModel (grid, cut, 30), scale);
        const float xBand = displaygeometry::xForFrequency (centreOf (grid, 17), 960.0f);
        // y grows downwards, so the largest y is the lowest level. -20 dB less the 6 dB cut is -26
        // dB, at y 298.5.
        float deepest = 0.0f, xDeepest = 0.0f;
        for (const auto& p : reduced)
            if (p.y > deepest)
            {
                deepest = p.y;
                xDeepest = p.x;
            }
        EXPECT_NEAR (deepest, displaygeometry::analyserY (-26.0, 1.0f), 0.2f);
        EXPECT_NEAR (xDeepest, xBand, 2.5f);
    }

    TEST (ReductionLine, FadesInOverTheFirstDecibelAndReportsTheDeepestPoint)
    {
        const auto scale = Scale::of (960.0f, 540.0f);
        const auto grid = preparedGrid();
        float reduction[kCurveSize] {};

        const auto nothing = reductionLine (ReductionModel (grid, reduction, 128), scale);
        EXPECT_EQ (nothing.maxReductionDb, 0.0f);
        for (const auto& bucket : nothing.buckets)
            EXPECT_TRUE (bucket.isEmpty());

        reduction[17] = 0.5f;
        const auto half = reductionLine (ReductionModel (grid, reduction, 128), scale);
        EXPECT_NEAR (half.maxReductionDb, 0.5f, 0.01f);
        // Buckets sort the line's pieces by opacity, so the highest one in use shows how opaque
        // the deepest part is.
        int deepestBucket = -1;
        for (int b = 0; b < kReductionBuckets; ++b)
            if (! half.buckets[static_cast<size_t> (b)].isEmpty())
                deepestBucket = b;
        EXPECT_GE (deepestBucket, 49) << "0.5 dB is drawn at about half opacity";
        EXPECT_LE (deepestBucket, 50);

        reduction[17] = 10.0f;
        const auto deep = reductionLine (ReductionModel (grid, reduction, 128), scale);
        EXPECT_NEAR (deep.maxReductionDb, 10.0f, 0.1f);
        EXPECT_FALSE (deep.buckets[99].isEmpty());
        // -9 dB is at y 158.25 and -9.5 dB at about 162.4. Cuts from about 1 dB up share the
        // fullest bucket, so its path starts above the first and has to reach below the second,
        // towards -10 dB at 166.5.
        const auto bounds = deep.buckets[99].getBounds();
        EXPECT_LT (bounds.getY(), (84.0f + 9.0f / 48.0f * 396.0f)) << "drawn near -10 dB on the level axis";
        EXPECT_GT (bounds.getBottom(), (84.0f + 9.5f / 48.0f * 396.0f));
    }
} // namespace
