#include "PresetLoading.h"

#include "state/FactoryPresets.h"

namespace brimelrender
{
namespace
{

    // True when the document is a parameter tree of this plug-in: some PARAM
    // child names one of its parameters.
    bool namesOurParameters (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state)
    {
        for (const auto& child : tree)
            if (child.hasType ("PARAM") && state.getParameter (child.getProperty ("id").toString()) != nullptr)
                return true;
        return false;
    }

    PresetLookup found (const juce::File& file) { return { file, {}, {} }; }
    PresetLookup failed (const juce::String& error) { return { {}, error, {} }; }
} // namespace

PresetLookup findPreset (const juce::String& nameOrPath)
{
    const auto asGiven = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (asGiven.existsAsFile())
        return found (asGiven);
    if (asGiven.isDirectory())
        return failed ("preset '" + nameOrPath + "' is a folder, not a preset file");

    const bool bareName = ! nameOrPath.containsChar ('/') && ! nameOrPath.containsChar ('\\');
    if (bareName && nameOrPath.isNotEmpty())
    {
        // Looking in the plug-in's folder creates it, with the factory presets, as the plug-in does.
        const auto folder = PresetManager::presetDirectory();
        for (const auto& candidate : { folder.getChildFile (nameOrPath), folder.getChildFile (nameOrPath + PresetManager::fileExtension()) })
            if (candidate.existsAsFile())
                return found (candidate);
        // A factory preset the user deleted from the folder is still there by name.
        if (const auto* factory = FactoryPresets::find (nameOrPath))
            return { {}, {}, factory->name };
        return failed ("preset '" + nameOrPath + "' not found (neither as a file, nor in " + folder.getFullPathName()
                         + ", nor among the factory presets; see --list-presets)");
    }
    return failed ("preset file '" + asGiven.getFullPathName() + "' does not exist");
}

juce::String loadFactoryPreset (DUVodADAudioProcessor& processor, const juce::String& name)
{
    const auto* preset = FactoryPresets::find (name);
    if (preset == nullptr)
        return "there is no factory preset '" + name + "'";
    processor.presetManager.applyState (juce::ValueTree::fromXml (*FactoryPresets::toXml (*preset)), true);
    return {};
}

juce::String describeFactoryPresets()
{
    juce::String text;
    for (const auto& preset : FactoryPresets::all())
        text << juce::String (preset.name).paddedRight (' ', 24) << preset.purpose << "\n";
    return text;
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

    if (! processor.presetManager.loadPreset (file))
        return "preset '" + name + "' could not be loaded";
    return {};
}
} // namespace brimelrender
