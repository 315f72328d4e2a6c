#pragma once

#include "FileRenderer.h"

#include <functional>
#include <vector>

namespace brimelrender
{
    // One parameter as the report shows it.
    struct SettingText
    {
        juce::String name, value;
    };

    // What the engine cut in one rendered file, as it published it for the
    // plug-in's display: the largest cut of every band in each processed block.
    struct ReductionHistory
    {
        juce::File input;
        double sampleRate = 0.0;
        double secondsPerBlock = 0.0;
        std::vector<double> bandHz;                // centre frequency of each band, low to high
        std::vector<std::vector<float>> blocks;    // per block: dB of cut per band (>= 0)
        std::vector<SettingText> settings;

        int bandCount() const noexcept { return (int) bandHz.size(); }
        float cutDb (size_t block, int band) const noexcept;
        double averageDb (int band) const noexcept;
        double maximumDb (int band) const noexcept;
    };

    // Where a recorder tells what it has, on the rendering thread.
    struct ReductionSink
    {
        // After the first block: everything but the cuts is known, and how
        // many blocks there will be.
        std::function<void (const ReductionHistory& firstBlock, size_t blockCount)> outlined;
        // After the last block: the whole history (the recorder's is then empty).
        std::function<void (ReductionHistory)> completed;
    };

    // Collects a ReductionHistory while a file renders. It turns on the
    // engine's reduction hold meters (the ones the display shows) and empties
    // them after every block, exactly as the display does once per frame.
    class ReductionRecorder final : public RenderObserver
    {
    public:
        // "frames": the sample frames the render will process.
        explicit ReductionRecorder (juce::File inputFile, juce::int64 frames = 0, ReductionSink sink = {});

        void prepared (juce::AudioProcessor& processor, double sampleRate) override;
        void processed (juce::AudioProcessor& processor, int frames) override;
        void allProcessed() override;

        const ReductionHistory& history() const noexcept { return recorded; }

    private:
        void readGrid (juce::AudioProcessor& processor);

        ReductionHistory recorded;
        size_t blocksToCome = 0;
        ReductionSink listener;
        int lastGridSeq = -1;
    };
}
