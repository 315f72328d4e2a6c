// "brimel_host_check --load BUNDLE": loads one installed VST3 or LV2 bundle
// the way a host does, plays a second of noise through it and reports what it
// found. The package check uses it on the files a package installed.

#include "BundleLoad.h"

#include <cmath>
#include <iostream>

namespace
{
    std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::File& bundle)
    {
        if (bundle.hasFileExtension (".vst3"))
            return std::make_unique<juce::VST3PluginFormat>();
        if (bundle.hasFileExtension (".lv2"))
            return std::make_unique<juce::LV2PluginFormat>();
        return nullptr;
    }

    juce::String identifierFor (const juce::File& bundle)
    {
        return bundle.hasFileExtension (".vst3") ? bundle.getFullPathName() : lv2PluginUri (bundle);
    }

    int fail (const juce::String& why)
    {
        std::cout << "FAIL  " << why << std::endl;
        return 1;
    }
} // namespace

// JUCE names an LV2 plug-in by its URI: the subject the bundle's manifest
// declares "a lv2:Plugin" (other bundles on the machine are not ours).
juce::String lv2PluginUri (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    const int declaration = manifest.indexOf ("a lv2:Plugin");
    if (declaration < 0)
        return {};
    const auto before = manifest.substring (0, declaration);
    const int open = before.lastIndexOfChar ('<');
    const int close = before.lastIndexOfChar ('>');
    return open >= 0 && close > open ? before.substring (open + 1, close) : juce::String();
}

int loadBundleAndPlay (const juce::File& bundle)
{
    auto format = formatFor (bundle);
    if (format == nullptr || ! bundle.isDirectory())
        return fail ("not a .vst3 or .lv2 bundle: " + bundle.getFullPathName());

    // A scan of the bundle's folder makes an LV2 bundle outside the standard paths known.
    if (bundle.hasFileExtension (".lv2"))
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, identifierFor (bundle));
    if (types.size() != 1)
        return fail (juce::String (types.size()) + " plug-ins found in " + bundle.getFullPathName());

    juce::String error;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto plugin = format->createInstanceFromDescription (*types.getFirst(), rate, blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load: " + error);

    plugin->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    int nonFinite = 0;
    for (int block = 0; block < (int) rate / blockSize; ++block)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < plugin->getTotalNumOutputChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
    }
    plugin->releaseResources();

    std::cout << "ok    " << format->getName() << " \"" << plugin->getName() << "\" from " << types.getFirst()->manufacturerName
              << ": " << plugin->getParameters().size() << " parameters, "
              << plugin->getTotalNumInputChannels() << " in / " << plugin->getTotalNumOutputChannels() << " out" << std::endl;
    if (nonFinite != 0)
        return fail (juce::String (nonFinite) + " non-finite samples in a second of noise");
    return 0;
}
