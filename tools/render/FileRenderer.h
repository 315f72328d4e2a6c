#pragma once

#include "AudioFiles.h"
#include "ProcessorSetup.h"

#include <atomic>
#include <optional>

namespace brimelrender
{
    // Samples per processing block; the plug-in's results do not depend on it.
    constexpr int kRenderBlockSize = 512;

    // Told about a file's render as it goes (the report's recorder listens here).
    class RenderObserver
    {
    public:
        virtual ~RenderObserver() = default;
        virtual void prepared (juce::AudioProcessor& processor, double sampleRate) = 0;
        virtual void processed (juce::AudioProcessor& processor, int frames) = 0; // after each block
        virtual void allProcessed() {} // after the last block; the output may still fail to be written
    };

    struct RenderRequest
    {
        juce::File input;
        juce::File output;
        std::optional<juce::File> sidechain;
        bool floatOutput = false;
        double tailSeconds = 4.0;
        RenderObserver* observer = nullptr; // not owned; may be null
        juce::int64 frames = 0;             // sample frames to process: the input and the tail
    };

    struct RenderResult
    {
        enum class Status { rendered, failed, cancelled };
        Status status = Status::failed;
        juce::String error;
        juce::StringArray warnings;
        juce::StringArray notes;
    };

    // Sample frames processed for one input: the input plus the tail.
    juce::int64 framesToProcess (juce::int64 inputFrames, double sampleRate, double tailSeconds) noexcept;

    // Renders one input file into its output. The output is written to a
    // hidden temporary file beside the target and moved into place only when
    // everything succeeded; on failure or cancellation nothing is left.
    // "framesDone" grows as blocks are processed (for the progress bar).
    RenderResult renderFile (const RenderRequest& request,
                             AudioFileFormats& formats,
                             ProcessorSource& processors,
                             std::atomic<juce::int64>& framesDone,
                             const std::atomic<bool>& cancelRequested);
}
