// The graph keeps its unchanging layers in images between paints. These tests
// paint it with the caches and compare every pixel with a render that draws
// everything anew, in several states, so a stale cache cannot go unnoticed.

#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>

using displaytest::setPlain;

namespace
{
    // Each test gets its own prepared processor and display. There is no window: the tests call
    // timerCallback and paint themselves and so decide when state moves on.
    class DisplayLayerCache : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            processor = displaytest::makePreparedProcessor();
            display = std::make_unique<DetectorEqDisplay> (*processor);
            display->setSize (1440, 810);
        }

        // A busy graph: spectrum, side-chain, reductions and every readout.
        void tickIntoLiveState()
        {
            auto& d = *display;
            // The tick comes first because it writes the curves itself; run later, it would
            // replace the values set below.
            d.timerCallback();
            for (int k = 0; k < duvodad::kMaxBands; ++k)
            {
                // The level falls 2.5 dB per octave, three bands to the octave, with a ripple of
                // up to 3 dB: band 0 gets about -3.8 dB, band 17 about -16.1. Current and previous
                // curves are set alike, so blending them gives the same value at any moment.
                const float level = static_cast<float> (-18.0 - 2.5 * (k - 17) / 3.0 - 3.0 * std::sin (k * 0.7));
                d.inputCurve[k] = d.inputCurvePrev[k] = level;
                d.scCurve[k] = d.scCurvePrev[k] = level - 8.0f;
                d.reductionCurve[k] = d.reductionCurvePrev[k] = k % 4 == 1 ? 3.5f : 0.0f;
            }
            d.scActive = true;
            d.showCurves = true;
            d.hpfReadoutAlpha = d.lpfReadoutAlpha = 1.0f;
            for (auto& alpha : d.bellCellAlpha)
                alpha = 1.0f;
            d.lastTickMs = 1.0; // long ago: paint shows the current values
        }

        // The image has physical size, and the transform maps the display's coordinates onto it:
        // 960 by 540 at scale 2 becomes 1920 by 1080.
        juce::Image paint (juce::Image::PixelFormat format, float pixelScale = 1.0f)
        {
            juce::Image image (format, juce::roundToInt (display->getWidth() * pixelScale),
                               juce::roundToInt (display->getHeight() * pixelScale), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (pixelScale));
            display->paint (g);
            return image;
        }

        // Paints with the caches (twice: the dB labels follow the reduction of
        // the paint before) and then without them, and compares the two.
        void expectSamePixels (const std::string& state, juce::Image::PixelFormat format = juce::Image::RGB, float pixelScale = 1.0f)
        {
            paint (format, pixelScale);
            const auto withCaches = paint (format, pixelScale);
            // The labels in this third paint follow the second as the second's followed the first,
            // so both compared images start from the same reduction.
            display->setLayerCachingEnabled (false);
            const auto drawnAnew = paint (format, pixelScale);
            display->setLayerCachingEnabled (true);
            const auto difference = imagecompare::compare (withCaches, drawnAnew);
            EXPECT_EQ (difference.pixels, 0) << state << ": " << imagecompare::describe (difference);
        }

        // Declared before the display so that it outlives it: members are destroyed in reverse
        // order, and the display was built on a reference to the processor.
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DetectorEqDisplay> display;
    };

    TEST_F (DisplayLayerCache, TheDefaultGraphIsPaintedAsWithoutCaches)
    {
        expectSamePixels ("default, nothing analysed");
        tickIntoLiveState();
        expectSamePixels ("default, live spectrum");
        expectSamePixels ("default, live spectrum, ARGB target", juce::Image::ARGB);
    }

    // The test runs no tick between a change and the paint, so paint itself has to notice that a
    // cached layer no longer fits. The comparison before the loop fills the caches with the old
    // state; without it nothing stale could be caught.
    TEST_F (DisplayLayerCache, AParameterChangeShowsAtOnce)
    {
        tickIntoLiveState();
        expectSamePixels ("before the change");

        struct Change
        {
            const char* id;
            double value;
        };
        // The changes add up, each painted on top of those before it, so their order matters: the
        // high-pass zone must exist at 80 Hz before it can move to 140.
        const Change changes[] = {
            { paramids::scHpfFreq, 80.0 },  // a hatched zone appears
            { paramids::scLpfFreq, 9000.0 },
            { paramids::scHpfFreq, 140.0 }, // the zone moves
            { paramids::threshold, -31.0 }, // the dashes move
            { paramids::tilt, 2.5 },
            { paramids::scBellGain, -6.0 },
            { paramids::scLpfFreq, 20000.0 }, // a zone goes away
        };
        for (const auto& change : changes)
        {
            setPlain (*processor, change.id, change.value);
            expectSamePixels (change.id);
        }

        display->hoverTarget = DetectorEqDisplay::thresholdLine;
        expectSamePixels ("threshold line lit");
        display->hoverTarget = DetectorEqDisplay::highPass;
        expectSamePixels ("high-pass edge lit");
    }

    TEST_F (DisplayLayerCache, AResizeShowsAtOnce)
    {
        setPlain (*processor, paramids::scHpfFreq, 60.0);
        tickIntoLiveState();
        expectSamePixels ("before the resize");
        // Covers shrinking, growing and, last, odd dimensions one pixel away from the default
        // size.
        for (auto [w, h] : { std::pair<int, int> { 1000, 563 }, { 720, 405 }, { 2560, 1440 }, { 1441, 811 } })
        {
            display->setSize (w, h);
            tickIntoLiveState();
            expectSamePixels ("resized to " + std::to_string (w));
        }
    }

    TEST_F (DisplayLayerCache, APausedGraphIsPaintedAsWithoutCaches)
    {
        tickIntoLiveState();
        display->isActiveDisplay = false;
        expectSamePixels ("paused");
    }

    TEST_F (DisplayLayerCache, OnADoubleDensityScreenTheCachesHoldPhysicalPixels)
    {
        display->setSize (960, 540);
        setPlain (*processor, paramids::scLpfFreq, 11000.0);
        tickIntoLiveState();
        expectSamePixels ("pixel scale 2", juce::Image::RGB, 2.0f);
    }

    // Equal pixels cannot tell a reused layer from one redrawn at every paint, so this test counts
    // renders instead.
    TEST_F (DisplayLayerCache, UnchangedLayersAreNotDrawnAgain)
    {
        tickIntoLiveState();
        for (int i = 0; i < 3; ++i)
            paint (juce::Image::RGB);
        EXPECT_EQ (display->backdropLayer.renderCount(), 1);
        EXPECT_EQ (display->topFadeLayer.renderCount(), 1);
        EXPECT_EQ (display->outputGradientLayer.renderCount(), 1);

        setPlain (*processor, paramids::threshold, -12.0);
        paint (juce::Image::RGB);
        EXPECT_EQ (display->backdropLayer.renderCount(), 1) << "the threshold is not part of the background";

        // The hatched zone belongs to the background, so a new filter frequency costs exactly one
        // more backdrop render, while the top fade keeps its first image.
        setPlain (*processor, paramids::scHpfFreq, 100.0);
        paint (juce::Image::RGB);
        EXPECT_EQ (display->backdropLayer.renderCount(), 2);
        EXPECT_EQ (display->topFadeLayer.renderCount(), 1);
    }
} // namespace
