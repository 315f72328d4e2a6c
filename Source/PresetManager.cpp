#include "PresetManager.h"

namespace
{
    constexpr int kStateVersion = 6;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
    savedStateXml = currentStateTree().toXmlString();
}

juce::ValueTree PresetManager::currentStateTree() const
{
    auto tree = apvts.copyState();
    tree.setProperty ("resVer", kStateVersion, nullptr);
    return tree;
}
