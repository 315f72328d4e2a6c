#pragma once

#include "PluginProcessor.h"

namespace brimelrender
{
    struct PresetLookup
    {
        juce::File file;
        juce::String error;
        juce::String factoryName; // set when only a factory preset of that name was found
    };

    // A path to a preset file, or the name of one in the plug-in's preset
    // folder, or of a factory preset.
    PresetLookup findPreset (const juce::String& nameOrPath);

    // Applies a preset file to the processor the way the plug-in's preset bar
    // does. Returns an error text, empty on success.
    juce::String loadPresetFile (DUVodADAudioProcessor& processor, const juce::File& file);

    // Applies a compiled-in factory preset. Returns an error text, empty on success.
    juce::String loadFactoryPreset (DUVodADAudioProcessor& processor, const juce::String& name);

    // One line per factory preset: its name and what it is for.
    juce::String describeFactoryPresets();
}
