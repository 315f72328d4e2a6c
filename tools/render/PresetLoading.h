#pragma once

#include "PluginProcessor.h"

namespace brimelrender
{
    struct PresetLookup
    {
        juce::File file;
        juce::String error;
    };

    // A path to a preset file, or the name of one in the plug-in's preset folder.
    PresetLookup findPreset (const juce::String& nameOrPath);

    // Applies a preset file to the processor the way the plug-in's preset bar
    // does. Returns an error text, empty on success.
    juce::String loadPresetFile (DUVodADAudioProcessor& processor, const juce::File& file);
}
