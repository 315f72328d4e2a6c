#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brimelrender
{
    // Reads a preset file through the plug-in's guarded XML reader and checks
    // that it holds parameters of this plug-in, without applying anything.
    // Returns an error text naming the file, empty when it can be loaded.
    juce::String checkPresetFile (const juce::File& file, juce::AudioProcessorValueTreeState& state);
}
