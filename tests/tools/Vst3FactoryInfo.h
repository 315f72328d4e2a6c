#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What a VST3 module says about its maker (IPluginFactory::getFactoryInfo),
// read from a loaded library; nothing when the library is no VST3 module.
struct Vst3FactoryInfo
{
    juce::String vendor, url, email;
};

std::optional<Vst3FactoryInfo> readVst3FactoryInfo (void* libraryHandle);
