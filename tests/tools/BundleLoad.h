#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the plug-in in one VST3 or LV2 bundle and plays noise through it.
// Returns 0 when it loaded and played finite samples; prints what it found.
int loadBundleAndPlay (const juce::File& bundle);

// The URI of the plug-in an LV2 bundle's manifest declares; empty when none.
juce::String lv2PluginUri (const juce::File& bundle);
