#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brimelrender
{
    // The channel layout and rate one file is rendered with.
    struct StreamShape
    {
        int mainChannels = 2;
        int sidechainChannels = 0; // 0: the side-chain bus stays disabled
        double sampleRate = 48000.0;
        int blockSize = 512;
    };

    // Sets the processor up as a host's offline bounce does: non-realtime,
    // buses for this stream, rate and block size, then prepareToPlay.
    // Returns an error text, empty on success.
    juce::String prepareForStream (juce::AudioProcessor& processor, const StreamShape& shape);

    // Where a render gets its prepared processor from and gives it back to;
    // the batch runner does both on the message thread, as a host does.
    class ProcessorSource
    {
    public:
        virtual ~ProcessorSource() = default;
        virtual std::unique_ptr<juce::AudioProcessor> acquire (const StreamShape& shape, juce::String& error) = 0;
        virtual void release (std::unique_ptr<juce::AudioProcessor> processor) = 0;
    };

    // A transport that is playing from the start of the file, as in a bounce.
    class OfflinePlayHead final : public juce::AudioPlayHead
    {
    public:
        explicit OfflinePlayHead (double rate) : sampleRate (rate) {}
        void setPosition (juce::int64 samples) noexcept { position = samples; }
        juce::Optional<PositionInfo> getPosition() const override;

    private:
        double sampleRate;
        juce::int64 position = 0;
    };
}
