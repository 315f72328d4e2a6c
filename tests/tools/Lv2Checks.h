#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Checks of the built LV2 bundle made the way lilv-based hosts read and drive
// it: lilv reads the metadata, and a small host instantiates the plug-in
// through lilv and talks to it with atom messages on its control ports.
namespace lv2checks
{
    using Report = std::function<void (bool ok, const juce::String& what)>;

    // Every parameter shows as what it is (a switch, a choice, a whole number
    // or a continuous value) and its scale points lie in its own range.
    void checkParameterMetadata (const juce::File& bundle, const juce::String& pluginUri, const Report& report);

    // patch:Get is answered with the current values (all, or the one asked
    // for), and the preset "Default" sets every parameter to its default.
    void checkParameterExchange (const juce::File& bundle, const juce::String& pluginUri, const Report& report);
} // namespace lv2checks
