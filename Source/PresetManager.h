#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// User presets, A/B slots and the one entry point that applies a state from
// outside (preset file, host project, A/B slot).
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    // A copy of the live parameter tree tagged with the current state version.
    juce::ValueTree currentStateTree() const;

    std::function<void()> onChange;
    juce::AudioProcessorValueTreeState& apvts;
    juce::String currentName;
    juce::String savedStateXml;
    int activeSlot = 0;
    juce::ValueTree slots[2];
};
