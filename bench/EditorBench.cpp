// Time to paint the whole editor (graph, controls and grain) into an image, with
// a live spectrum: noise runs through the processor and the graph takes a tick
// before every paint, as it does on screen. The editor sits inside a parent
// component, as every plug-in host and the stand-alone window hold it. The
// plain variant paints into an ARGB image; the RGB one into the kind of image
// an opaque window is painted into on Linux; the last one paints the editor on
// its own (as a window of its own or a scaled editor is painted), which leaves
// out the editor's compositing.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    // Started once and never shut down: the framework's own statics may already
    // be gone when the process's static objects are destroyed.
    void guiInitialiser()
    {
        static auto* initialiser = new juce::ScopedJuceInitialiser_GUI();
        juce::ignoreUnused (initialiser);
    }

    struct LiveEditor
    {
        LiveEditor (int width, int height)
        {
            guiInitialiser();
            processor = std::make_unique<DUVodADAudioProcessor>();
            processor->setPlayConfigDetails (2, 2, 48000.0, kBlock);
            processor->prepareToPlay (48000.0, kBlock);
            editor = std::make_unique<DUVodADAudioProcessorEditor> (*processor);
            editor->setSize (width, height);
            host.setSize (width, height);
            host.addAndMakeVisible (*editor);
            graphTimer = dynamic_cast<juce::Timer*> (editor->getChildComponent (0));
            buffer.setSize (2, kBlock);
        }

        ~LiveEditor()
        {
            host.removeChildComponent (editor.get());
            editor.reset();
            processor->releaseResources();
        }

        // About one display tick's worth of audio (33 ms at 48 kHz).
        void playAndTick()
        {
            for (int block = 0; block < 3; ++block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < kBlock; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 0.6f - 0.3f);
                processor->processBlock (buffer, midi);
            }
            if (graphTimer != nullptr)
                graphTimer->timerCallback();
        }

        void paint (juce::Image& image, bool hosted)
        {
            juce::Graphics g (image);
            if (hosted)
                host.paintEntireComponent (g, true);
            else
                editor->paintEntireComponent (g, true);
        }

        static constexpr int kBlock = 512;
        std::unique_ptr<DUVodADAudioProcessor> processor;
        std::unique_ptr<DUVodADAudioProcessorEditor> editor;
        juce::Component host; // stands in for the plug-in wrapper's component
        juce::Timer* graphTimer = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        juce::Random random { 11 };
    };

    void paintEditorInto (benchmark::State& state, juce::Image::PixelFormat format, bool hosted = true)
    {
        const int width = (int) state.range (0), height = width * 9 / 16;
        LiveEditor live (width, height);
        juce::Image image (format, width, height, true, juce::SoftwareImageType());

        for (int warmUp = 0; warmUp < 30; ++warmUp)
            live.playAndTick();

        for (auto _ : state)
        {
            state.PauseTiming();
            live.playAndTick();
            state.ResumeTiming();
            live.paint (image, hosted);
            benchmark::DoNotOptimize (image.getPixelAt (width / 2, height / 2));
        }
        state.counters["frames/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }

    void paintWholeEditor (benchmark::State& state) { paintEditorInto (state, juce::Image::ARGB); }
    void paintWholeEditorRgb (benchmark::State& state) { paintEditorInto (state, juce::Image::RGB); }
    void paintWholeEditorOnItsOwn (benchmark::State& state) { paintEditorInto (state, juce::Image::ARGB, false); }
}

BENCHMARK (paintWholeEditor)->Arg (1440)->Arg (2560)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (paintWholeEditorRgb)->Arg (1440)->Arg (2560)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (paintWholeEditorOnItsOwn)->Arg (1440)->Arg (2560)->Unit (benchmark::kMillisecond)->UseRealTime();
