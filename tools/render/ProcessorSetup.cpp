/*
 * Brings a processor into the state an offline render needs and supplies the transport position it
 * can ask for meanwhile. prepareForStream settles the buses first, then the rate and block size,
 * and calls prepareToPlay last, so that the processor prepares for the final layout.
 */
#include "ProcessorSetup.h"

namespace brimelrender
{
namespace
{
    juce::AudioChannelSet channelSetFor (int channels)
    {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }
}

juce::String prepareForStream (juce::AudioProcessor& processor, const StreamShape& shape)
{
    auto layout = processor.getBusesLayout();
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return "the processor has no main bus";

    layout.inputBuses.getReference (0) = channelSetFor (shape.mainChannels);
    layout.outputBuses.getReference (0) = channelSetFor (shape.mainChannels);
    // The layout starts as a copy of the processor's current one, so an unused side-chain has to
    // be disabled explicitly or it would keep its earlier channels.
    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = shape.sidechainChannels > 0 ? channelSetFor (shape.sidechainChannels)
                                                                          : juce::AudioChannelSet::disabled();
    else if (shape.sidechainChannels > 0)
        return "the processor has no side-chain input";

    if (! processor.setBusesLayout (layout))
        return "the processor refused a " + juce::String (shape.mainChannels) + "-channel layout with a "
               + juce::String (shape.sidechainChannels) + "-channel side-chain";

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (shape.sampleRate, shape.blockSize);
    processor.prepareToPlay (shape.sampleRate, shape.blockSize);
    return {};
}

juce::Optional<juce::AudioPlayHead::PositionInfo> OfflinePlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (position);
    // Position 96000 at 48000 Hz gives 2.0 seconds.
    info.setTimeInSeconds ((double) position / sampleRate);
    return info;
}
} // namespace brimelrender
