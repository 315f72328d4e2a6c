/*
 * Checks the mapping between frequencies, levels and pixels, then the hit-testing, readout boxes
 * and threshold drag that rest on it. The first half calls the free geometry functions with
 * numbers worked out from a graph 960 pixels wide. The second half sets parameters on a real
 * display, without a window, and asks it what lies under a point or where a box sits. Two scales
 * appear: u follows the width exactly and places the lines, while s stops at 0.75 and sizes
 * tolerances and boxes. They differ below a width of 720. Mapping and inverse have to agree, or a
 * dragged line would leave the pointer.
 */
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "ui/HouseStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace displaygeometry;
using displaytest::setPlain;

namespace
{
    struct AxisCase
    {
        double hz;
        float width;
        float expectedX;
    };

    class FrequencyAxis : public ::testing::TestWithParam<AxisCase> {};

    TEST_P (FrequencyAxis, MapsLogarithmicallyAndClampsAtTheEnds)
    {
        const auto c = GetParam();
        EXPECT_NEAR (xForFrequency (c.hz, c.width), c.expectedX, 1.0e-3);
    }

    // The axis covers three decades from 20 Hz, so the fraction of the width is log10 (hz / 20) /
    // 3. For 100 Hz that is 0.69897 / 3 = 0.23299, and for 1 kHz 1.69897 / 3 = 0.56632.
    INSTANTIATE_TEST_SUITE_P (Table, FrequencyAxis, ::testing::Values (
        AxisCase { 20.0, 960.0f, 0.0f },
        AxisCase { 5.0, 960.0f, 0.0f },           // below 20 Hz: left edge
        AxisCase { 20000.0, 960.0f, 960.0f },
        AxisCase { 48000.0, 960.0f, 960.0f },     // above 20 kHz: right edge
        AxisCase { 100.0, 960.0f, 960.0f * 0.23299001f },
        AxisCase { 1000.0, 1440.0f, 1440.0f * 0.56632334f },
        AxisCase { 10000.0, 720.0f, 720.0f * 0.89965665f }));

    TEST (FrequencyAxisInverse, ReturnsTheEndsOutsideTheAxisAndRoundTripsInside)
    {
        EXPECT_EQ (frequencyForX (-3.0, 960.0f), 20.0);
        EXPECT_EQ (frequencyForX (961.0, 960.0f), 20000.0);
        // The tolerance grows with the frequency because the axis is logarithmic: the same
        // rounding of x is a larger step in hertz further right.
        for (double hz : { 20.0, 63.0, 632.0, 5000.0, 19999.0 })
            EXPECT_NEAR (frequencyForX (xForFrequency (hz, 1440.0f), 1440.0f), hz, hz * 1.0e-5);
    }

    TEST (LevelAxis, AnalyserLevelsSitOnTheTopLineAboveZeroAndStopAtTheGraphBottom)
    {
        // At scale 1, 0 dB lies at y = 84 and -48 dB at y = 480, which makes 8.25 pixels per
        // decibel: -24 dB is 84 + 198 = 282. Levels above 0 stay on the top line.
        EXPECT_FLOAT_EQ (analyserY (6.0, 1.0f), 84.0f);
        EXPECT_FLOAT_EQ (analyserY (-24.0, 1.0f), 282.0f);
        EXPECT_FLOAT_EQ (analyserY (-48.0, 1.5f), 480.0f * 1.5f);
        EXPECT_FLOAT_EQ (analyserY (-50.0, 1.0f), 84.0f + 50.0f / 48.0f * 396.0f);
        // Analyser levels may run past the -48 dB line down to y = 512, which they reach just
        // below -51.8 dB. Grid lines already stop at 480.
        EXPECT_FLOAT_EQ (analyserY (-200.0, 1.0f), 512.0f);
        EXPECT_FLOAT_EQ (gridY (-60.0, 1.0f), 480.0f);
        EXPECT_FLOAT_EQ (gridY (3.0, 2.0f), 168.0f);
    }

    // The threshold applies as set at 1 kHz, and the tilt adds its decibels for each octave away
    // from there. Octaves are limited at both ends, so 10 Hz and 40 kHz give the end values.
    TEST (ThresholdLine, TiltsAboutOneKilohertz)
    {
        EXPECT_DOUBLE_EQ (thresholdOctaves (10.0), kLowestOctaves);
        EXPECT_DOUBLE_EQ (thresholdOctaves (1000.0), 0.0);
        EXPECT_DOUBLE_EQ (thresholdOctaves (40000.0), kHighestOctaves);
        EXPECT_NEAR (thresholdLineY (1000.0, -24.0, 6.0, 1.0f), 282.0f, 1.0e-4);
        // 2 kHz is one octave up, so a tilt of 6 raises the line from -24 to -18 dB: 6 times 8.25
        // pixels higher, at y = 232.5.
        EXPECT_NEAR (thresholdLineY (2000.0, -24.0, 6.0, 1.0f), 282.0f - 6.0f * 8.25f, 1.0e-3);
        // Not clamped: a steep tilt runs the line beyond the graph.
        EXPECT_GT (thresholdLineY (20.0, -48.0, 6.0, 1.0f), 700.0f);
    }

    // The inverse a drag uses: at every size and tilt, the threshold it finds
    // for a point puts the line through that point, and back.
    struct LineSizeCase
    {
        // Width of the graph in pixels; the test derives the height from it as 9/16.
        float width;
        double tiltDbPerOct;
    };

    // GoogleTest finds this by overload and uses it to describe the case in a failure. Without it
    // the struct would be printed as raw bytes.
    void PrintTo (const LineSizeCase& c, std::ostream* os) { *os << c.width << " px, tilt " << c.tiltDbPerOct; }

    class ThresholdLineInverse : public ::testing::TestWithParam<LineSizeCase> {};

    TEST_P (ThresholdLineInverse, PutsTheLineThroughThePointAndBack)
    {
        const auto c = GetParam();
        const double u = dragScale (c.width);
        ASSERT_NEAR (u, c.width / 960.0, 1.0e-12);
        // 10 Hz and 30 kHz lie beyond the axis, where the octaves are limited. The line and its
        // inverse have to apply the same limit, or the round trip would drift there.
        for (double hz : { 10.0, 20.0, 100.0, 1000.0, 4321.0, 20000.0, 30000.0 })
        {
            // Steps of 1.5 are exact in binary, so the loop does reach 0 dB.
            for (double thresholdDb = -48.0; thresholdDb <= 0.0; thresholdDb += 1.5)
            {
                const float y = thresholdLineY (hz, thresholdDb, c.tiltDbPerOct, static_cast<float> (u));
                // The line's y is a float, and at small sizes its rounding is worth more decibels,
                // hence a wider tolerance than for pure double arithmetic.
                EXPECT_NEAR (thresholdAtLineY (hz, y, c.tiltDbPerOct, u), thresholdDb, 2.0e-4) << hz << " Hz, " << thresholdDb << " dB";
            }
            // Runs over the whole height, so some points ask for a threshold above 0 dB: at 1 kHz
            // and scale 1, y = 0 means about +10.2 dB. The inverse has to return that unlimited,
            // or the way back would miss the point.
            for (float y = 0.0f; y <= c.width * 0.5625f; y += 7.25f)
            {
                const double thresholdDb = thresholdAtLineY (hz, y, c.tiltDbPerOct, u);
                EXPECT_NEAR (thresholdLineY (hz, thresholdDb, c.tiltDbPerOct, static_cast<float> (u)), y, 1.0e-3) << hz << " Hz, y " << y;
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (SizesAndTilts, ThresholdLineInverse, ::testing::Values (
        LineSizeCase { 400.0f, 0.0 },   // narrower than the editor allows: u below s
        LineSizeCase { 720.0f, -6.0 },
        LineSizeCase { 720.0f, 3.0 },
        LineSizeCase { 960.0f, 0.0 },
        LineSizeCase { 960.0f, -3.0 },
        LineSizeCase { 1440.0f, 6.0 },
        LineSizeCase { 2560.0f, -4.5 }));

    TEST (ThresholdLineInverse, MovesOfThePointerMapLikeTheLine)
    {
        // A fine drag adds up pointer moves: a move of dy changes the level as the line's own scale says.
        for (double u : { 0.4, 0.75, 1.0, 1.5, 2.6667 })
        {
            // At u = 1 the 37 pixels are worth 37 / 8.25, about 4.48 dB. Moving down lowers the
            // level, so the difference is negative, and both functions have to agree on the sign.
            const double a = thresholdAtLineY (1000.0, 100.0, 0.0, u), b = thresholdAtLineY (1000.0, 137.0, 0.0, u);
            EXPECT_NEAR (levelChangeForDy (37.0, u), b - a, 1.0e-9) << u;
        }
        // The scale has a small lower limit, so dividing by it stays finite.
        EXPECT_EQ (dragScale (0.0f), 0.001) << "a graph without width still maps";
    }

    TEST (BellAxis, HandleStaysInsideTheGraphAndInvertsForDragging)
    {
        for (float s : { 0.75f, 1.0f, 1.5f, 2.6667f })
        {
            // Gains of 40 dB either way would put the handle outside the graph. It stops at y = 84
            // and y = 512, so it can still be seen and grabbed.
            for (double gain : { -18.0, 18.0, -40.0, 40.0 })
            {
                EXPECT_GE (bellY (gain, s), 84.0f * s);
                EXPECT_LE (bellY (gain, s), 512.0f * s);
            }
            // The inverse holds where the handle has not been stopped. 12.5 dB is inside that
            // range at each of these scales.
            EXPECT_NEAR (bellGainForY (bellY (12.5, s), s), 12.5, 1.0e-4);
        }
        EXPECT_FLOAT_EQ (bellY (40.0, 1.0f), 84.0f);
        EXPECT_FLOAT_EQ (bellY (-40.0, 1.0f), 512.0f);
    }

    TEST (Boxes, ContainmentIsHalfOpen)
    {
        // The box reaches from 10 to 40 and from 20 to 35. Its left and top edges belong to it,
        // its right and bottom edges do not, so two boxes that share an edge do not both claim a
        // point on it.
        const juce::Rectangle<float> box (10.0f, 20.0f, 30.0f, 15.0f);
        EXPECT_TRUE (boxContains (box, { 10.0f, 20.0f }));
        EXPECT_TRUE (boxContains (box, { 39.99f, 34.99f }));
        EXPECT_FALSE (boxContains (box, { 40.0f, 25.0f }));
        EXPECT_FALSE (boxContains (box, { 20.0f, 35.0f }));
        EXPECT_FALSE (boxContains (box, { 9.99f, 25.0f }));
    }

    //==========================================================================
    // Hit-testing and readouts on a real display.
    class DisplayGeometryOnComponent : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
            display->setSize (960, 540); // u = s = 1
        }

        // A change needs no tick before it is checked: hit-testing and box placement use the
        // parameter values at the time of the call.
        void set (const char* id, double value) { setPlain (*processor, id, value); }

        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
    };

    struct HitCase
    {
        const char* name;
        // Plain values in the parameters' own units, which the test stores before it asks for the
        // target.
        double hpfHz, lpfHz, thresholdDb, tiltDbPerOct;
        bool showCurves;
        double bellHz, bellGainDb;
        juce::Point<float> point;
        DetectorEqDisplay::Target expected;
    };

    // Takes the parameter through WithParamInterface, because the fixture already derives from
    // Test and TestWithParam would bring in a second copy of that base.
    class TargetAt : public DisplayGeometryOnComponent, public ::testing::WithParamInterface<HitCase> {};

    TEST_P (TargetAt, FindsWhatThePointIsOver)
    {
        const auto c = GetParam();
        set (paramids::scHpfFreq, c.hpfHz);
        set (paramids::scLpfFreq, c.lpfHz);
        set (paramids::threshold, c.thresholdDb);
        set (paramids::tilt, c.tiltDbPerOct);
        set (paramids::scBellFreq, c.bellHz);
        set (paramids::scBellGain, c.bellGainDb);
        // Showing the curves is a field of the display, not a parameter, so it is set directly.
        display->showCurves = c.showCurves;
        EXPECT_EQ (display->targetAt (c.point), c.expected) << c.name;
    }

    // Positions of 1 kHz and 100 Hz at a width of 960, from the same fractions as in the axis
    // table. The points below are given as offsets from them.
    const float x1k = 960.0f * 0.56632334f;    // 543.67
    const float x100 = 960.0f * 0.23299001f;   // 223.67
    using T = DetectorEqDisplay::Target;

    // Edges at the same place normally go to the high-pass, but with both at 20 Hz the low-pass is
    // taken. The edges at 1000 and 1100 Hz lie at x = 543.67 and 556.92, so a point 9 pixels right
    // of the first is 4.25 from the second. 2 kHz lies at x = 640, where a tilt of 6 has lifted
    // the line by 49.5 pixels. The bell's reach ends between 13 and 13.7 pixels.
    INSTANTIATE_TEST_SUITE_P (Table, TargetAt, ::testing::Values (
        // Edges parked at a border are reached from the inside.
        HitCase { "both edges at 20 Hz grab the low-pass", 20, 20, -24, 0, false, 632, 0, { 3.0f, 400.0f }, T::lowPass },
        HitCase { "both edges at 20 kHz grab the high-pass", 20000, 20000, -24, 0, false, 632, 0, { 957.0f, 400.0f }, T::highPass },
        HitCase { "high-pass at the left border", 20, 20000, -24, 0, false, 632, 0, { 2.0f, 400.0f }, T::highPass },
        HitCase { "low-pass at the right border", 20, 20000, -24, 0, false, 632, 0, { 958.0f, 400.0f }, T::lowPass },
        // Tolerance 8 pixels, horizontal distance only.
        HitCase { "inside the edge tolerance", 100, 20000, -24, 0, false, 632, 0, { x100 + 7.9f, 500.0f }, T::highPass },
        HitCase { "just outside the edge tolerance", 100, 20000, -24, 0, false, 632, 0, { x100 + 8.1f, 500.0f }, T::none },
        HitCase { "edges are full height", 100, 20000, -24, 0, false, 632, 0, { x100 - 3.0f, 10.0f }, T::highPass },
        // Two edges close together: the nearer one wins, a tie goes to the high-pass.
        HitCase { "tie goes to the high-pass", 1000, 1000, -24, 0, false, 632, 0, { x1k + 2.0f, 400.0f }, T::highPass },
        HitCase { "nearer low-pass", 1000, 1100, -24, 0, false, 632, 0, { x1k + 9.0f, 400.0f }, T::lowPass },
        HitCase { "nearer high-pass", 1000, 1100, -24, 0, false, 632, 0, { x1k + 4.0f, 400.0f }, T::highPass },
        // The threshold line at -24 dB is at y = 282; tolerance 8 - 1 pixels.
        HitCase { "on the threshold line", 20, 20000, -24, 0, false, 632, 0, { 480.0f, 288.9f }, T::thresholdLine },
        HitCase { "beside the threshold line", 20, 20000, -24, 0, false, 632, 0, { 480.0f, 289.1f }, T::none },
        HitCase { "tilted line at 2 kHz", 20, 20000, -24, 6, false, 632, 0, { x1k + 96.33f, 282.0f - 49.5f }, T::thresholdLine },
        HitCase { "tilted line is not level", 20, 20000, -24, 6, false, 632, 0, { x1k + 96.33f, 282.0f }, T::none },
        // The bell comes first, but only while the curves are shown.
        HitCase { "bell handle", 20, 20000, -24, 0, true, 1000, 0, { x1k + 13.0f, 282.0f }, T::bell },
        HitCase { "just beyond the bell falls to the line", 20, 20000, -24, 0, true, 1000, 0, { x1k + 13.7f, 282.0f }, T::thresholdLine },
        HitCase { "bell hidden with the curves", 20, 20000, -24, 0, false, 1000, 0, { x1k, 282.0f }, T::thresholdLine },
        HitCase { "bell over a filter edge", 1000, 20000, -24, 0, true, 1000, 0, { x1k, 282.0f }, T::bell }));

    TEST_F (DisplayGeometryOnComponent, ToleranceScalesWithTheWidthButNotBelowThreeQuarters)
    {
        set (paramids::scHpfFreq, 1000.0);
        // The tolerance is 8 pixels times s, the larger of 0.75 and width / 960: 12 at 1440 and 6
        // at 720. At 480 the width alone would give 4, but the lower limit keeps it at 6 so that
        // the edges stay easy to grab.
        for (auto [width, tolerance] : { std::pair<int, float> { 1440, 12.0f }, { 720, 6.0f }, { 480, 6.0f } })
        {
            display->setSize (width, width * 9 / 16);
            const float x = static_cast<float> (width) * 0.56632334f;
            // One tenth of a pixel on either side of the limit. The point is near the top of the
            // graph, which does not matter to an edge that reaches over the full height.
            EXPECT_EQ (display->targetAt ({ x + tolerance - 0.1f, 5.0f }), T::highPass) << width;
            EXPECT_EQ (display->targetAt ({ x + tolerance + 0.1f, 5.0f }), T::none) << width;
        }
    }

    TEST_F (DisplayGeometryOnComponent, ReadoutBoxesSitBesideTheirEdges)
    {
        // Both edges share one frequency, the tightest case: the high-pass box starts 13 pixels to
        // the right and the low-pass box ends 13 pixels to the left, so the two do not overlap.
        set (paramids::scHpfFreq, 1000.0);
        set (paramids::scLpfFreq, 1000.0);
        const auto high = display->freqReadoutBounds (T::highPass);
        const auto low = display->freqReadoutBounds (T::lowPass);
        EXPECT_NEAR (high.getX(), x1k + 13.0f, 1.0e-3);
        EXPECT_EQ (high.getY(), 99.0f);
        EXPECT_EQ (high.getWidth(), 70.0f);
        EXPECT_EQ (high.getHeight(), 15.0f);
        EXPECT_NEAR (low.getRight(), x1k - 13.0f, 1.0e-3);
        // Asking for no target returns the low-pass box and not an empty rectangle, so the result
        // alone does not tell whether there is anything to show.
        EXPECT_EQ (display->freqReadoutBounds (T::none), low);

        display->setSize (1440, 810);
        // The boxes scale with the graph: 99 pixels become 148.5 at one and a half times the
        // width.
        EXPECT_NEAR (display->freqReadoutBounds (T::highPass).getY(), 99.0f * 1.5f, 1.0e-4);
    }

    struct ReadoutCase
    {
        double thresholdDb, tiltDbPerOct;
        bool expectAbove; // the row rides above the line (else below it)
    };

    // Varies level and tilt alone, at the fixture's 960 by 540, which is why the checks below can
    // use fixed pixel values.
    class ThresholdReadout : public DisplayGeometryOnComponent, public ::testing::WithParamInterface<ReadoutCase> {};

    // The row keeps clear of the line along its whole text, of the filter
    // handles and readouts at the top, and of the bottom of the graph.
    TEST_P (ThresholdReadout, StaysClearOfTheLineAlongItsWholeText)
    {
        const auto c = GetParam();
        set (paramids::threshold, c.thresholdDb);
        set (paramids::tilt, c.tiltDbPerOct);
        // The box has a fixed width of 92, while the text bounds are those of the label and
        // number. Only the text has to keep clear of the line.
        const auto box = display->freqReadoutBounds (T::thresholdLine);
        const auto text = display->thresholdReadoutTextBounds();
        EXPECT_EQ (box.getX(), 16.0f);
        EXPECT_EQ (box.getWidth(), 92.0f);
        EXPECT_EQ (box.getHeight(), 14.0f);
        EXPECT_EQ (box.getY(), text.getY());
        // The filter readouts end at 99 + 15 = 114, so the row begins at least 2 pixels below
        // them. The limit of 465 lets its 14 pixels end at 479, just above the -48 dB line at 480.
        EXPECT_GE (box.getY(), 116.0f);
        EXPECT_LE (box.getY(), 465.0f);

        // Walks along the text pixel by pixel, because a tilted line that clears one end can still
        // cut through the other. The 2 pixel gap has to hold at each step.
        for (float x = text.getX(); x <= text.getRight(); x += 1.0f)
        {
            const float lineY = thresholdLineY (frequencyForX (x, 960.0f), c.thresholdDb, c.tiltDbPerOct, 1.0f);
            if (c.expectAbove)
                EXPECT_LE (text.getBottom(), lineY - 2.0f) << x;
            else
                EXPECT_GE (text.getY(), lineY + 2.0f) << x;
        }
    }

    // Above is chosen when there is room between y = 116 and the line. At -1.5 dB the line is at
    // about 96, which leaves none. At -20.6 dB with a tilt of -3 it comes in at about 118 on the
    // left, too high for a row of 14 pixels, while with a tilt of +3 it lies near 389 there and
    // the row fits above.
    INSTANTIATE_TEST_SUITE_P (Table, ThresholdReadout, ::testing::Values (
        ReadoutCase { 0.0, 0.0, false },    // the line on the top line: below it
        ReadoutCase { -1.5, 0.0, false },   // above would reach the filter handles
        ReadoutCase { 0.0, -6.0, false },   // line far above the graph at the left
        ReadoutCase { -24.0, 0.0, true },
        ReadoutCase { -20.6, -3.0, false }, // falling line near the top: below its left end
        ReadoutCase { -20.6, 3.0, true },   // rising line: above its right end
        ReadoutCase { -48.0, -6.0, true },
        ReadoutCase { -48.0, 0.0, true },
        ReadoutCase { -48.0, 6.0, true })); // line far below: clamped

    TEST_F (DisplayGeometryOnComponent, ThresholdValueBoxFollowsTheLabelAndFitsTheNumber)
    {
        set (paramids::threshold, -6.0);
        const auto font = uiFont (11.0f, true);
        const auto box = display->thresholdValueBounds();
        // The box starts where the label ends, so it covers the number and not the letters in
        // front of it.
        EXPECT_NEAR (box.getX(), 16.0f + glyphWidth (font, "THR "), 1.0e-3);
        // The width is measured from the text but does not drop below that of -0.0, which keeps
        // the box from shrinking for a narrow number. The longer -36.5 below widens it.
        EXPECT_NEAR (box.getWidth(), 4.0f + std::max (glyphWidth (font, "-0.0"), glyphWidth (font, "-6.0")), 1.0e-3);
        EXPECT_EQ (box.getHeight(), 12.0f);
        EXPECT_EQ (box.getY(), display->freqReadoutBounds (T::thresholdLine).getY());

        set (paramids::threshold, -36.5);
        EXPECT_NEAR (display->thresholdValueBounds().getWidth(), 4.0f + glyphWidth (font, "-36.5"), 1.0e-3);
    }

    TEST_F (DisplayGeometryOnComponent, BellCellsFormARowCentredOverTheHandle)
    {
        const float xBell = 500.0f, yBell = 300.0f;
        for (int cell = 1; cell <= 3; ++cell)
        {
            const auto box = bellCell (cell, xBell, yBell, 1.0f);
            // Three cells of 58 make 174, so the row starts half of that, 87, to the left of the
            // handle. With the handle at 500 they begin at 413, 471 and 529, and the middle one is
            // centred on it. The row ends 13 pixels above the handle's centre.
            EXPECT_FLOAT_EQ (box.getX(), xBell - 87.0f + 58.0f * static_cast<float> (cell - 1));
            EXPECT_FLOAT_EQ (box.getY(), yBell - 27.0f);
            EXPECT_FLOAT_EQ (box.getWidth(), 58.0f);
            EXPECT_FLOAT_EQ (box.getHeight(), 14.0f);
        }
        EXPECT_FLOAT_EQ (bellCell (2, xBell, yBell, 1.0f).getCentreX(), xBell);
        // At scale 1 this is a box at (14, 6) measuring 52 by 15; all four numbers grow with the
        // scale.
        EXPECT_EQ (bandOverlayHotArea (1.5f), juce::Rectangle<float> (21.0f, 9.0f, 78.0f, 22.5f));
    }

    // A drag of the threshold line sets the threshold the geometry's inverse
    // gives for the pointer, at every size and tilt.
    struct LineDragCase
    {
        // The first and last of these widths and heights are checked against the same scale u that
        // places the line, so the case also shows that resizing alone does not disturb a drag.
        int width, height;
        double startDb, tiltDbPerOct;
        float toX, toY; // pointer at the end of the drag, as fractions of the size
    };

    void PrintTo (const LineDragCase& c, std::ostream* os)
    {
        *os << c.width << "x" << c.height << ", " << c.startDb << " dB, tilt " << c.tiltDbPerOct << ", to (" << c.toX << ", " << c.toY << ")";
    }

    class ThresholdLineDrag : public DisplayGeometryOnComponent, public ::testing::WithParamInterface<LineDragCase> {};

    TEST_P (ThresholdLineDrag, SetsTheThresholdThatPutsTheLineThroughThePointer)
    {
        const auto c = GetParam();
        display->setSize (c.width, c.height);
        set (paramids::threshold, c.startDb);
        set (paramids::tilt, c.tiltDbPerOct);
        const auto width = static_cast<float> (c.width);
        const double u = dragScale (width);

        // Starts on the line itself at 40 % of the width, so there is no offset between pointer
        // and line that the drag would have to carry along.
        const float fromX = 0.4f * width;
        const juce::Point<float> from (fromX, thresholdLineY (frequencyForX (fromX, width), c.startDb, c.tiltDbPerOct, static_cast<float> (u)));
        // Without this, a start that hit a filter edge or nothing at all would make the rest of
        // the test check the wrong gesture.
        ASSERT_EQ (display->targetAt (from), T::thresholdLine);
        const juce::Point<float> to (c.toX * width, c.toY * static_cast<float> (c.height));

        auto event = [&] (juce::Point<float> p, juce::ModifierKeys mods, bool dragged)
        {
            const auto now = juce::Time::getCurrentTime();
            // Builds the event by hand, so no window is needed. The start point is passed as the
            // mouse-down position for all three events, and the last argument tells whether the
            // mouse has moved since the press.
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure,
                                     0.0f, 0.0f, 0.0f, 0.0f, display.get(), display.get(), now, from, now, 1, dragged);
        };
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        display->mouseDown (event (from, left, false));
        display->mouseDrag (event (to, left, true));
        // The release carries no button modifier, because the button is already up by then.
        display->mouseUp (event (to, {}, true));

        // The parameter keeps whole steps of its own.
        const double wanted = std::clamp (thresholdAtLineY (frequencyForX (to.x, width), to.y, c.tiltDbPerOct, u), -48.0, 0.0);
        const auto* threshold = display->thresholdParam;
        // Sends the wanted level through the parameter's own conversion and back, which rounds it
        // to the same step the drag ends on. In the first case y = 162 asks for about -9.45 dB.
        const double expected = threshold->convertFrom0to1 (threshold->convertTo0to1 (static_cast<float> (wanted)));
        EXPECT_NEAR (displaytest::plain (*processor, paramids::threshold), expected, 1.0e-4) << "wanted " << wanted;
        // Guards against a case that would pass without any drag: the end value has to differ from
        // the start.
        EXPECT_NE (expected, c.startDb);
        EXPECT_EQ (display->dragTarget, T::none);
    }

    // In the last case the pointer ends at y = 27, which would mean about +6.9 dB, so the
    // parameter stops at 0. At a width of 400, u is about 0.417 while s stays at 0.75; a drag that
    // used s would set a different level.
    INSTANTIATE_TEST_SUITE_P (SizesAndTilts, ThresholdLineDrag, ::testing::Values (
        LineDragCase { 960, 540, -24.0, 0.0, 0.4f, 0.3f },
        LineDragCase { 960, 540, -24.0, -3.0, 0.8f, 0.7f },
        LineDragCase { 720, 405, -12.0, 4.5, 0.1f, 0.5f },
        LineDragCase { 1440, 810, -30.0, -6.0, 0.6f, 0.4f },
        LineDragCase { 2560, 1440, -6.0, 3.0, 0.9f, 0.6f },
        LineDragCase { 400, 225, -24.0, 0.0, 0.5f, 0.45f },  // u below s
        LineDragCase { 960, 540, -24.0, 0.0, 0.5f, 0.05f })); // above the graph: clamped at 0 dB

    TEST_F (DisplayGeometryOnComponent, ParametersAreFoundByTheirIds)
    {
        // The display looks its parameters up by id. The pointers must not be null, and comparing
        // ids catches a lookup that found the wrong parameter.
        EXPECT_NE (display->bellFreqParam, nullptr);
        EXPECT_NE (display->linkModeParam, nullptr);
        EXPECT_EQ (display->thresholdParam->getParameterID(), paramids::threshold);
        EXPECT_EQ (display->hpfSlopeParam->getParameterID(), paramids::scHpfSlope);
    }
} // namespace
