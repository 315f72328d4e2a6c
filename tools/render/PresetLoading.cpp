#include "PresetLoading.h"

#include "state/StateXml.h"

namespace brimelrender
{
namespace
{
    // The folder the plug-in keeps its presets in (looked up, not created).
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
} // namespace

PresetLookup findPreset (const juce::String& nameOrPath)
{
    if (nameOrPath.trim().isEmpty())
        return { {}, "--preset needs a preset file or name, not an empty text" };
    const auto asGiven = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (asGiven.existsAsFile())
        return { asGiven, {} };
    if (asGiven.isDirectory())
        return { {}, "preset '" + nameOrPath + "' is a folder, not a preset file" };

    const bool bareName = ! nameOrPath.containsChar ('/') && ! nameOrPath.containsChar ('\\');
    if (bareName && nameOrPath.isNotEmpty())
    {
        const auto folder = userPresetFolder();
        for (const auto& candidate : { folder.getChildFile (nameOrPath), folder.getChildFile (nameOrPath + PresetManager::fileExtension()) })
            if (candidate.existsAsFile())
                return { candidate, {} };
        return { {}, "preset '" + nameOrPath + "' not found (neither as a file nor in " + folder.getFullPathName() + ")" };
    }
    return { {}, "preset file '" + asGiven.getFullPathName() + "' does not exist" };
}

juce::String loadPresetFile (DUVodADAudioProcessor& processor, const juce::File& file)
{
    const auto name = file.getFullPathName();
    // The plug-in's own guarded reader: size, tag and nesting limits, no DTD,
    // no processing instructions, strict UTF-8.
    const auto xml = StateXml::parseFile (file);
    if (xml == nullptr)
        return "preset '" + name + "' is not a readable preset file (no XML inside, or larger or deeper than any preset)";

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid() || ! namesOurParameters (tree, processor.apvts))
        return "preset '" + name + "' holds no Brimel Rurev Test parameters";

    if (! processor.presetManager.loadPreset (file))
        return "preset '" + name + "' could not be loaded";
    return {};
}
} // namespace brimelrender
