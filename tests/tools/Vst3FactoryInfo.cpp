/*
 * Asks a loaded library for its VST3 factory through the exported function GetPluginFactory and
 * copies the maker's details out of it, giving nothing as soon as a step fails.
 */
#include "Vst3FactoryInfo.h"

// The SDK's own headers are not held to the project's warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/base/ipluginbase.h>
#pragma GCC diagnostic pop

#include <dlfcn.h>

std::optional<Vst3FactoryInfo> readVst3FactoryInfo (void* libraryHandle)
{
    using GetFactory = Steinberg::IPluginFactory* (*)();
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (libraryHandle, "GetPluginFactory"));
    if (getFactory == nullptr)
        return std::nullopt;
    auto* factory = getFactory();
    if (factory == nullptr)
        return std::nullopt;
    Steinberg::PFactoryInfo info;
    const bool read = factory->getFactoryInfo (&info) == Steinberg::kResultOk;
    // Released before the result is looked at, so both ways out give the reference back; info
    // holds its own characters and stays readable.
    factory->release();
    if (! read)
        return std::nullopt;
    return Vst3FactoryInfo { juce::String::fromUTF8 (info.vendor), juce::String::fromUTF8 (info.url),
                             juce::String::fromUTF8 (info.email) };
}
