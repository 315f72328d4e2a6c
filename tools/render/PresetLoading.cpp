#include "PresetLoading.h"

#include <type_traits>

namespace brimelrender
{
namespace
{
    const char* const kPresetExtension = ".brpreset";

    juce::File userPresetFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Brimel Rurev Test")
            .getChildFile ("Presets");
    }

    // True when the document is a parameter tree of this plug-in: some PARAM
    // child names one of its parameters.
    bool namesOurParameters (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
    {
        for (const auto& child : tree)
            if (child.hasType ("PARAM") && state.getParameter (child.getProperty ("id").toString()) != nullptr)
                return true;
        return false;
    }

    // Until the preset manager can load files itself, the values of a preset
    // are applied directly (preset files of the current version need no
    // migration).
    void applyParameterTree (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            auto* parameter = state.getParameter (child.getProperty ("id").toString());
            if (parameter == nullptr || ! child.hasProperty ("value"))
                continue;
            const auto value = (float) (double) child.getProperty ("value");
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    template <typename Manager, typename = void>
    struct CanLoadPresetFiles : std::false_type {};

    template <typename Manager>
    struct CanLoadPresetFiles<Manager, std::void_t<decltype (std::declval<Manager&>().loadPreset (std::declval<const juce::File&>()))>>
        : std::true_type {};

    template <typename Manager>
    bool loadThroughManager (Manager& manager, juce::AudioProcessorValueTreeState& state, const juce::File& file, const juce::ValueTree& tree)
    {
        if constexpr (CanLoadPresetFiles<Manager>::value)
        {
            juce::ignoreUnused (state, tree);
            return manager.loadPreset (file);
        }
        else
        {
            juce::ignoreUnused (manager, file);
            applyParameterTree (state, tree);
            return true;
        }
    }
} // namespace

PresetLookup findPreset (const juce::String& nameOrPath)
{
    const auto asGiven = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (asGiven.existsAsFile())
        return { asGiven, {} };
    if (asGiven.isDirectory())
        return { {}, "preset '" + nameOrPath + "' is a folder, not a preset file" };

    const bool bareName = ! nameOrPath.containsChar ('/') && ! nameOrPath.containsChar ('\\');
    if (bareName && nameOrPath.isNotEmpty())
    {
        const auto folder = userPresetFolder();
        for (const auto& candidate : { folder.getChildFile (nameOrPath), folder.getChildFile (nameOrPath + kPresetExtension) })
            if (candidate.existsAsFile())
                return { candidate, {} };
        return { {}, "preset '" + nameOrPath + "' not found (neither as a file nor in " + folder.getFullPathName() + ")" };
    }
    return { {}, "preset file '" + asGiven.getFullPathName() + "' does not exist" };
}

juce::String loadPresetFile (DUVodADAudioProcessor& processor, const juce::File& file)
{
    const auto name = file.getFullPathName();
    auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return "preset '" + name + "' is not a readable preset file (no XML inside)";

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! namesOurParameters (tree, processor.apvts))
        return "preset '" + name + "' holds no Brimel Rurev Test parameters";

    if (! loadThroughManager (processor.presetManager, processor.apvts, file, tree))
        return "preset '" + name + "' could not be loaded";
    return {};
}
} // namespace brimelrender
