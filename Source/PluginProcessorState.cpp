#include "PluginProcessor.h"

// Placeholder host state: the parameter tree as JUCE's binary XML block.
void DUVodADAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = presetManager.currentStateTree();
    tree.setProperty ("presetName", presetManager.currentName, nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void DUVodADAudioProcessor::setStateInformation (const void*, int)
{
    undoManager.clearUndoHistory();
}
