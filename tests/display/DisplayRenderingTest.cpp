/*
 * Checks how the graph looks once painted, without a window or audio. The fixture writes a fixed
 * analyser state straight into the display, paints it into an image, and the tests either compare
 * that image with a stored reference or probe single pixels. A test loads the known state first
 * and then changes what it is about, since loading overwrites parameters, curves and flags. One
 * value passes from paint to paint, the deepest reduction, which tints the dB labels of the next
 * one. The label colour and frequency text are tested by direct calls, with no display at all.
 */
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"
#include "display/DisplayLabels.h"
#include "support/ReferenceImage.h"
#include "ui/HouseStyle.h"

#include <gtest/gtest.h>

#include <cmath>

using displaytest::setPlain;

namespace
{
    // Sums the differences of the three channels and ignores alpha, so the result runs from 0 to
    // 765. A limit of 3 lets every channel be off by one step.
    int colourDistance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }

    // Green is not looked at. With red at 60, blue must reach 101; with red at 0, the second
    // condition asks for at least 91.
    bool isBluish (juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getBlue() > 90; }

    class DisplayRendering : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
        }

        // A known analyser state: a tilted spectrum with three resonances being
        // cut, a side-chain, the detector filter in use and every readout shown.
        void loadKnownState (int width, int height)
        {
            display->setSize (width, height);
            setPlain (*processor, paramids::scHpfFreq, 60.0);
            setPlain (*processor, paramids::scHpfSlope, 1.0);
            setPlain (*processor, paramids::scLpfFreq, 12000.0);
            setPlain (*processor, paramids::scLpfSlope, 2.0);
            setPlain (*processor, paramids::threshold, -24.0);
            setPlain (*processor, paramids::tilt, -3.0);
            setPlain (*processor, paramids::scBellFreq, 2000.0);
            setPlain (*processor, paramids::scBellGain, 12.0);
            setPlain (*processor, paramids::scBellQ, 1.5);
            setPlain (*processor, paramids::extSc, 1.0);
            processor->engine.extScInUse.store (true);
            // The tick runs after the parameters are set and before the curves are filled, because
            // it writes curves of its own.
            display->timerCallback();

            for (int k = 0; k < duvodad::kMaxBands; ++k)
            {
                const double octavesFrom1k = (k - 17) / 3.0;
                // Band 17 is the 1 kHz reference, so its octave term is 0: -16 minus a ripple of
                // about 0.8 gives -16.8 dB, and the resonance lifts it to about -9.8.
                float level = static_cast<float> (-16.0 - 3.0 * octavesFrom1k - 2.0 * std::sin (k * 0.9));
                if (k == 17 || k == 22 || k == 8)
                    level += 7.0f;
                display->inputCurve[k] = display->inputCurvePrev[k] = level;
                // The cosine keeps the side-chain between 6 and 12 dB below the input.
                display->scCurve[k] = display->scCurvePrev[k] = level - 9.0f + 3.0f * static_cast<float> (std::cos (k * 0.5));
                const float cut = k == 17 ? 6.0f : k == 22 ? 3.0f : k == 8 ? 1.5f : 0.0f;
                display->reductionCurve[k] = display->reductionCurvePrev[k] = cut;
            }
            display->scActive = true;
            display->showCurves = true;
            display->hpfReadoutAlpha = display->lpfReadoutAlpha = 1.0f;
            for (auto& alpha : display->bellCellAlpha)
                alpha = 1.0f;
            display->lastTickMs = 1.0; // long ago: paint shows the current values
        }

        juce::Image render()
        {
            juce::Image image (juce::Image::RGB, display->getWidth(), display->getHeight(), true);
            juce::Graphics g (image);
            display->paint (g);
            return image;
        }

        // Paints twice, so the dB labels see the reduction of the first paint.
        juce::Image renderSettled()
        {
            render();
            return render();
        }

        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
    };

    TEST_F (DisplayRendering, MatchesTheReferenceImagesAtTheMinimumDefaultAndMaximumSizes)
    {
        for (auto [w, h] : { std::pair<int, int> { 720, 405 }, { 1440, 810 }, { 2560, 1440 } })
        {
            loadKnownState (w, h);
            display->hoverTarget = DetectorEqDisplay::thresholdLine;
            referenceimage::expectMatches (renderSettled(), "display-" + juce::String (w) + "x" + juce::String (h));
        }

        // Loading sets scActive to true, so the overrides must follow it.
        loadKnownState (1440, 810);
        display->bandOverlay = true;
        display->scActive = false;
        display->scMissing = true;
        display->linkFilters = true;
        display->hoverTarget = DetectorEqDisplay::highPass;
        referenceimage::expectMatches (renderSettled(), "display-bands-no-sidechain-1440x810");

        // Loading does not itself write bandOverlay, linkFilters or hoverTarget, so values set for
        // the previous image can carry over into this one. Reordering these blocks may change what
        // the reference has to show.
        loadKnownState (1440, 810);
        display->isActiveDisplay = false;
        referenceimage::expectMatches (renderSettled(), "display-paused-1440x810");
    }

    TEST_F (DisplayRendering, TheGraphSitsOnThePanelBetweenItsFades)
    {
        loadKnownState (960, 540);
        const auto image = renderSettled();
        EXPECT_LE (colourDistance (image.getPixelAt (300, 0), kFadeBlack), 3) << "the top fade is opaque at the top";
        EXPECT_LE (colourDistance (image.getPixelAt (300, 535), kFadeBlack), 3) << "solid below the bottom fade";
        // Above the spectrum, between grid lines: the panel itself.
        const int xGap = static_cast<int> (displaygeometry::xForFrequency (4500.0, 960.0f));
        // The probe points are fixed pixels, valid for a 960 by 540 graph only.
        EXPECT_LE (colourDistance (image.getPixelAt (xGap, 150), kPanel), 8);
    }

    // The probe sits on the bell's peak as loadKnownState sets it, 2000 Hz and 12 dB; change it
    // there and these numbers must follow. The second probe shows that the blue comes from the
    // bell and not from something else at that spot.
    TEST_F (DisplayRendering, TheBiasBellIsDrawnOnlyWithTheCurves)
    {
        loadKnownState (960, 540);
        const int x = juce::roundToInt (displaygeometry::xForFrequency (2000.0, 960.0f));
        const int y = juce::roundToInt (displaygeometry::bellY (12.0, 1.0f));
        EXPECT_TRUE (isBluish (render().getPixelAt (x, y)));
        display->showCurves = false;
        EXPECT_FALSE (isBluish (render().getPixelAt (x, y)));
    }

    // The same pixel is compared with itself under two filter settings, so the test needs no exact
    // hatch colour, only more blue when the zone covers it.
    TEST_F (DisplayRendering, AFilterEdgeHatchesWhatTheDetectorDoesNotHear)
    {
        loadKnownState (960, 540);
        setPlain (*processor, paramids::scHpfFreq, 400.0);
        const auto hatched = render().getPixelAt (60, 300);
        setPlain (*processor, paramids::scHpfFreq, 20.0);
        const auto open = render().getPixelAt (60, 300);
        EXPECT_GT (hatched.getBlue(), open.getBlue());
    }

    TEST_F (DisplayRendering, PaintRecordsTheDeepestReduction)
    {
        loadKnownState (960, 540);
        render();
        EXPECT_GT (display->maxReductionDb, 5.9f);
        EXPECT_LT (display->maxReductionDb, 7.5f);

        // Both curves are cleared because paint blends from the previous to the current one. The
        // maximum must then fall to exactly 0, which a value merely accumulated over paints would
        // not do.
        for (auto& cut : display->reductionCurve)
            cut = 0.0f;
        for (auto& cut : display->reductionCurvePrev)
            cut = 0.0f;
        render();
        EXPECT_EQ (display->maxReductionDb, 0.0f);
    }

    // Only isActiveDisplay changes between the two paints, so the drop in brightness is due to the
    // pause.
    TEST_F (DisplayRendering, APausedDisplayIsVeiled)
    {
        loadKnownState (960, 540);
        const auto active = render().getPixelAt (480, 400);
        display->isActiveDisplay = false;
        const auto paused = render().getPixelAt (480, 400);
        EXPECT_LT (paused.getBrightness(), active.getBrightness());
    }

    struct LabelCase
    {
        int level;
        float maxReduction;
        float pinkness; // 0 grey .. 1 pink
    };

    class DbLabelTint : public ::testing::TestWithParam<LabelCase> {};

    TEST_P (DbLabelTint, TurnsPinkDownToTheDeepestReduction)
    {
        const auto c = GetParam();
        const auto expected = kAxisText.interpolatedWith (kTestCurve, c.pinkness);
        EXPECT_LE (colourDistance (displaylabels::dbLabelColour (c.level, c.maxReduction), expected), 3)
            << c.level << " dB with " << c.maxReduction << " dB of reduction";
    }

    // The rows describe a ramp 6 dB wide that starts 6 dB above each label's level. With 10 dB of
    // reduction, the -12 label is 10 - 6 = 4 dB into its ramp, hence 2/3, while the -18 label
    // starts at 12 and stays grey. The last row has a further factor of 0.5 for a very small
    // reduction.
    INSTANTIATE_TEST_SUITE_P (Table, DbLabelTint, ::testing::Values (
        LabelCase { -6, 0.0f, 0.0f },
        LabelCase { -48, 0.0f, 0.0f },
        LabelCase { -6, 3.0f, 0.5f },
        LabelCase { -12, 3.0f, 0.0f },
        LabelCase { -6, 10.0f, 1.0f },
        LabelCase { -12, 10.0f, 2.0f / 3.0f },
        LabelCase { -18, 10.0f, 0.0f },
        LabelCase { -12, 6.0f, 0.0f },
        LabelCase { -6, 0.5f, 0.5f * (1.0f - 5.5f / 6.0f) }));

    // Kilohertz values keep three significant digits: two decimals at 2.50, one at 12.5. The 999
    // case holds the text in hertz just below the switch.
    TEST (FrequencyText, UsesHertzThenKilohertz)
    {
        EXPECT_EQ (displaylabels::frequencyText (85.4), "85 Hz");
        EXPECT_EQ (displaylabels::frequencyText (999.0), "999 Hz");
        EXPECT_EQ (displaylabels::frequencyText (2500.0), "2.50 kHz");
        EXPECT_EQ (displaylabels::frequencyText (12500.0), "12.5 kHz");
    }
} // namespace
