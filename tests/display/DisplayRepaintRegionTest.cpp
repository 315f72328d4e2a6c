// What a tick repaints: between two ticks the graph differs from one frame to
// the next only inside the region the tick named, and a still graph names none.
#include "DisplayTestSupport.h"

#include "ParameterTable.h"
#include "display/DisplayGeometry.h"

#include <gtest/gtest.h>

namespace
{
    struct RegionCase
    {
        const char* name;
        int width, height;
        double thresholdDb;
        float toneHz;
    };

    // A tone whose level swells and fades, in a little noise, ticking the graph after every three blocks.
    void playTicks (DUVodADAudioProcessor& processor, DetectorEqDisplay& display, int ticks, float toneHz,
                    juce::Random& random, float& phase)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int tick = 0; tick < ticks; ++tick)
        {
            for (int block = 0; block < 3; ++block)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float level = 0.3f * (0.6f + 0.4f * std::sin (0.3f * (float) tick));
                    const float tone = level * std::sin (phase);
                    phase = std::fmod (phase + juce::MathConstants<float>::twoPi * toneHz / 48000.0f, juce::MathConstants<float>::twoPi);
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, tone + random.nextFloat() * 0.1f - 0.05f);
                }
                processor.processBlock (buffer, midi);
            }
            display.timerCallback();
        }
    }

    // The graph as painted at fraction t of the way from the previous tick's curves to the last one's.
    juce::Image paintAt (DetectorEqDisplay& display, double t)
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        juce::Image image (juce::Image::RGB, display.getWidth(), display.getHeight(), true);
        for (int pass = 0; pass < 2; ++pass) // the dB labels follow the previous paint's deepest reduction
        {
            // t of 0 and 1 are reached with time to spare, since the clock runs on while painting.
            const double sinceTickMs = t <= 0.0 ? -1000.0 : (t >= 1.0 ? display.tickIntervalMs + 1000.0 : t * display.tickIntervalMs);
            display.lastTickMs = now - sinceTickMs;
            juce::Graphics g (image);
            display.paintEntireComponent (g, true);
        }
        return image;
    }

    // Pixels that differ between two images and lie outside region.
    int differencesOutside (const juce::Image& a, const juce::Image& b, const juce::RectangleList<int>& region)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && ! region.containsPoint ({ x, y }))
                    ++count;
        return count;
    }

    class RepaintRegion : public ::testing::TestWithParam<RegionCase>
    {
    };

    TEST_P (RepaintRegion, FramesBetweenTwoTicksDifferOnlyInsideTheNamedRegion)
    {
        const auto& c = GetParam();
        auto processor = displaytest::makePreparedProcessor();
        displaytest::setPlain (*processor, paramids::threshold, c.thresholdDb);
        DetectorEqDisplay display (*processor);
        display.setBounds (0, 0, c.width, c.height);
        juce::Random random (17);
        float phase = 0.0f;
        playTicks (*processor, display, 40, c.toneHz, random, phase);

        for (int tick = 0; tick < 6; ++tick)
        {
            playTicks (*processor, display, 1, c.toneHz, random, phase);
            ASSERT_FALSE (display.movingRegion.isEmpty()) << c.name;

            // The dB labels, whose tint follows the deepest reduction, are repainted by paint itself.
            auto region = display.movingRegion;
            const auto scale = displaygeometry::Scale::of ((float) c.width, (float) c.height);
            region.add (juce::Rectangle<int> ((int) (scale.width - 32.0f * scale.s) - 1, 0, (int) (28.0f * scale.s) + 2, c.height));

            const auto start = paintAt (display, 0.0), middle = paintAt (display, 0.5), end = paintAt (display, 1.0);
            EXPECT_EQ (differencesOutside (start, end, region), 0) << c.name << " tick " << tick;
            EXPECT_EQ (differencesOutside (start, middle, region), 0) << c.name << " tick " << tick;
            EXPECT_EQ (differencesOutside (middle, end, region), 0) << c.name << " tick " << tick;

            // Not the whole graph: what stays still is left alone.
            const auto graphArea = (double) c.width * displaygeometry::kBottomUnits * scale.s;
            double area = 0.0;
            for (const auto& r : display.movingRegion)
                area += (double) r.getWidth() * r.getHeight();
            EXPECT_LT (area, 0.9 * graphArea) << c.name;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Table, RepaintRegion, ::testing::Values (
        RegionCase { "reducing", 1440, 810, -30.0, 1000.0f },
        RegionCase { "not reducing", 1440, 810, 0.0, 300.0f },
        RegionCase { "smallest size", 720, 405, -30.0, 3000.0f }),
        [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters (" ").toStdString(); });

    TEST (RepaintRegion, AStillGraphNamesNothing)
    {
        auto processor = displaytest::makePreparedProcessor();
        DetectorEqDisplay display (*processor);
        display.setBounds (0, 0, 960, 540);
        for (int tick = 0; tick < 3; ++tick)
            display.timerCallback();
        EXPECT_TRUE (display.movingRegion.isEmpty());
        EXPECT_TRUE (display.pendingRegion.isEmpty());
    }
} // namespace
