#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Audio through the processor, then one tick of the display: the tone
    // reaches the curve through the engine's meters and the display's own
    // analysis bank through the rings.
    TEST (DisplayPipeline, ASineThroughTheProcessorShowsUpAtItsBand)
    {
        auto processor = displaytest::makePreparedProcessor();
        auto display = std::make_unique<DetectorEqDisplay> (*processor);
        display->setSize (960, 540);
        display->timerCallback();
        ASSERT_TRUE (processor->engine.analyserOn.load());

        constexpr int k = 17; // 1016 Hz
        const double hz = 20.0 * std::exp2 (k / 3.0);
        const float amplitude = 0.25118864f; // -12 dBFS: mean square -15.05 dB
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int sample = 0;
        // A dozen ticks of about 43 ms each: past the curves' start-up glide.
        for (int tick = 0; tick < 12; ++tick)
        {
            for (int block = 0; block < 4; ++block)
            {
                for (int n = 0; n < 512; ++n, ++sample)
                {
                    const auto x = amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * hz * sample / 48000.0));
                    buffer.setSample (0, n, x);
                    buffer.setSample (1, n, x);
                }
                processor->processBlock (buffer, midi);
            }
            display->timerCallback();
        }

        EXPECT_NEAR (display->inputCurve[k], -15.05f, 1.5f);
        EXPECT_LT (display->inputCurve[k - 4], display->inputCurve[k] - 10.0f);
        EXPECT_LT (display->inputCurve[k + 4], display->inputCurve[k] - 10.0f);

        const auto& engine = processor->engine;
        const double analysedDb = 10.0 * std::log10 (engine.analysisEnv[0][k] * engine.analysisNorm[k] + 1.0e-12);
        EXPECT_NEAR (analysedDb, -15.05, 1.0);
        EXPECT_EQ (engine.inputRingConsumed.load(), engine.inputRingWrite.load()) << "the tick drained the ring";
    }
} // namespace
