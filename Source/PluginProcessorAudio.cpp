#include "PluginProcessor.h"

#include <cmath>

// Placeholder audio callback: runs the engine on the main bus.
void DUVodADAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    auto mainView = getBusBuffer (buffer, true, 0);
    engine.process (mainView, nullptr);
}
