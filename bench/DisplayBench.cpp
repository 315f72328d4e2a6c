// The graph's costs on the message thread: one animation tick (draining 33 ms
// of 48 kHz stereo audio through the analysis bank, taking the peaks, moving
// the curves) and the paint of the live layers and of the whole graph at the
// default editor size. Painted as in the editor, into its RGB frame (the
// graph writing its largest layers straight into it), and through the
// renderer alone, as when the editor is drawn scaled.

#include "PluginProcessor.h"
#include "display/DetectorEqDisplay.h"
#include "display/DirectFrame.h"
#include "display/SpectrumLayers.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kTickSamples = 1600; // 33.3 ms at 48 kHz
    constexpr double kTickSeconds = kTickSamples / kSampleRate;

    // Kept for the whole run and never torn down: the framework's own statics
    // may already be gone when static destructors run.
    void initialiseGui()
    {
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (gui);
    }

    std::unique_ptr<DUVodADAudioProcessor> preparedProcessor()
    {
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        processor->setRateAndBufferSizeDetails (kSampleRate, 512);
        processor->prepareToPlay (kSampleRate, 512);
        return processor;
    }

    // What the audio thread writes for one tick: pink-ish noise in both channels.
    void feedOneTick (duvodad::DynamicEQEngine& engine, juce::Random& random)
    {
        const uint64_t write = engine.inputRingWrite.load();
        float lowPassed = 0.0f;
        for (int n = 0; n < kTickSamples; ++n)
        {
            lowPassed += (random.nextFloat() * 2.0f - 1.0f - lowPassed) * 0.3f;
            const auto position = (write + static_cast<uint64_t> (n)) % duvodad::kRingSize;
            engine.inputRing[0][position].store (lowPassed, std::memory_order_relaxed);
            engine.inputRing[1][position].store (-lowPassed, std::memory_order_relaxed);
        }
        engine.inputRingWrite.store (write + kTickSamples, std::memory_order_release);
        for (int b = 0; b < 30; ++b)
        {
            engine.grHoldDb[b].store (b % 5 == 0 ? 3.0f : 0.0f);
            engine.detLevelHoldDb[b].store (-30.0f);
        }
    }

    void BM_DisplayTick (benchmark::State& state)
    {
        initialiseGui();
        auto processor = preparedProcessor();
        auto display = std::make_unique<DetectorEqDisplay> (*processor);
        display->setSize (1440, 810);
        processor->engine.pubStereo.store (true);
        juce::Random random (1);

        for (auto _ : state)
        {
            state.PauseTiming();
            feedOneTick (processor->engine, random);
            state.ResumeTiming();
            display->timerCallback();
        }
        state.counters["x_real_time"] = benchmark::Counter (kTickSeconds * static_cast<double> (state.iterations()),
                                                            benchmark::Counter::kIsRate);
    }
    BENCHMARK (BM_DisplayTick)->Unit (benchmark::kMillisecond);

    // A display after a few seconds of busy audio, with the side-chain drawn.
    struct BusyDisplay
    {
        std::unique_ptr<DUVodADAudioProcessor> processor = preparedProcessor();
        std::unique_ptr<DetectorEqDisplay> display;

        BusyDisplay()
        {
            display = std::make_unique<DetectorEqDisplay> (*processor);
            display->setSize (1440, 810);
            display->showCurves = true;
            for (int i = 0; i < 20; ++i)
                display->timerCallback();
            for (int k = 0; k < duvodad::kMaxBands; ++k)
            {
                display->inputCurve[k] = display->inputCurvePrev[k] = -20.0f - 10.0f * std::sin (0.4f * static_cast<float> (k));
                display->scCurve[k] = display->scCurvePrev[k] = -30.0f - 6.0f * std::cos (0.3f * static_cast<float> (k));
                display->reductionCurve[k] = display->reductionCurvePrev[k] = k % 3 == 0 ? 4.0f : 1.5f;
            }
            display->scActive = true;
        }
    };

    void paintLayers (benchmark::State& state, bool intoFrame)
    {
        initialiseGui();
        BusyDisplay busy;
        auto& d = *busy.display;
        juce::Image image (juce::Image::RGB, 1440, 810, true, juce::SoftwareImageType());
        const auto scale = displaygeometry::Scale::of (1440.0f, 810.0f);

        spectrumlayers::CurveFrame frame;
        spectrumlayers::interpolate (d.inputCurve, d.inputCurvePrev, 0.5f, frame.input);
        spectrumlayers::interpolate (d.reductionCurve, d.reductionCurvePrev, 0.5f, frame.reduction);
        spectrumlayers::interpolate (d.scCurve, d.scCurvePrev, 0.5f, frame.sidechain);
        CachedLayer outputGradient (juce::Image::ARGB);
        spectrumlayers::LayerInputs layers;
        layers.frame = &frame;
        layers.analysisCount = d.analysisCountSeen;
        layers.analysisStepOct = d.analysisStepSeen;
        layers.hasHistory = true;
        layers.sidechainActive = true;
        layers.bell = { kSampleRate, 632.0, 4.0, 1.0 };
        layers.grid = &d.gridSnapshot;
        layers.outputGradient = &outputGradient;

        for (auto _ : state)
        {
            juce::Graphics g (image);
            const DirectFrame::Scope scope (image, d, g);
            const auto direct = DirectFrame::find (d, g);
            layers.directFrame = intoFrame && direct ? &*direct : nullptr;
            spectrumlayers::paintSpectrum (g, layers, scale);
            benchmark::DoNotOptimize (spectrumlayers::paintReductionLine (g, layers, scale));
        }
    }

    void BM_DisplayLayersPaint (benchmark::State& state) { paintLayers (state, true); }
    void BM_DisplayLayersPaintThroughRenderer (benchmark::State& state) { paintLayers (state, false); }
    BENCHMARK (BM_DisplayLayersPaint)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_DisplayLayersPaintThroughRenderer)->Unit (benchmark::kMillisecond);

    void paintGraph (benchmark::State& state, bool intoFrame)
    {
        initialiseGui();
        BusyDisplay busy;
        juce::Image image (juce::Image::RGB, 1440, 810, true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            juce::Graphics g (image);
            if (intoFrame)
            {
                const DirectFrame::Scope scope (image, *busy.display, g);
                busy.display->paint (g);
            }
            else
            {
                busy.display->paint (g);
            }
        }
    }

    void BM_DisplayFullPaint (benchmark::State& state) { paintGraph (state, true); }
    void BM_DisplayFullPaintThroughRenderer (benchmark::State& state) { paintGraph (state, false); }
    BENCHMARK (BM_DisplayFullPaint)->Unit (benchmark::kMillisecond);
    BENCHMARK (BM_DisplayFullPaintThroughRenderer)->Unit (benchmark::kMillisecond);
} // namespace
