#include "PluginProcessor.h"

// The host state is the parameter tree as JUCE's binary XML block; restoring
// goes through the same migration and application as a preset load.
void DUVodADAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    presetManager.writeHostState (destData);
}

void DUVodADAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    presetManager.restoreHostState (data, sizeInBytes); // clears the undo history too
}

void DUVodADAudioProcessor::setCurrentProgram (int index)
{
    if (index == 0)
        presetManager.resetToDefault();
}
