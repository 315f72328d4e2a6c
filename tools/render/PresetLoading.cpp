/*
 * Turns the text given for a preset into something the processor can load. findPreset answers with
 * a file, an error text or the name of a factory preset, and leaves the other two fields empty. A
 * file then goes to loadPresetFile and a name to loadFactoryPreset, and both return an empty text
 * on success.
 */
#include "PresetLoading.h"

#include "state/FactoryPresets.h"
#include "PresetFileCheck.h"

namespace brimelrender
{
namespace
{

    PresetLookup found (const juce::File& file) { return { file, {}, {} }; }
    PresetLookup failed (const juce::String& error) { return { {}, error, {} }; }
} // namespace

PresetLookup findPreset (const juce::String& nameOrPath)
{
    if (nameOrPath.trim().isEmpty())
        return failed ("--preset needs a preset file or name, not an empty text");
    // getChildFile takes an absolute path as it stands, so this covers full paths as well as ones
    // relative to the working directory.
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
        // The name as typed comes first, then the name with the extension added, so a preset can
        // be asked for either way and an exact match wins.
        for (const auto& candidate : { folder.getChildFile (nameOrPath), folder.getChildFile (nameOrPath + PresetManager::fileExtension()) })
            if (candidate.existsAsFile())
                return found (candidate);
        // A factory preset the user deleted from the folder is still there by name.
        if (const auto* factory = factorypresets::find (nameOrPath))
            return { {}, {}, factory->name };
        return failed ("preset '" + nameOrPath + "' not found (neither as a file, nor in " + folder.getFullPathName()
                         + ", nor among the factory presets; see --list-presets)");
    }
    return failed ("preset file '" + asGiven.getFullPathName() + "' does not exist");
}

juce::String loadFactoryPreset (DUVodADAudioProcessor& processor, const juce::String& name)
{
    const auto* preset = factorypresets::find (name);
    if (preset == nullptr)
        return "there is no factory preset '" + name + "'";
    processor.presetManager.applyState (juce::ValueTree::fromXml (*factorypresets::toXml (*preset)), true);
    return {};
}

juce::String describeFactoryPresets()
{
    juce::String text;
    // Names are filled up to 24 columns so that the purposes line up; a longer name is not cut.
    for (const auto& preset : factorypresets::all())
        text << juce::String (preset.name).paddedRight (' ', 24) << preset.purpose << "\n";
    return text;
}

juce::String loadPresetFile (DUVodADAudioProcessor& processor, const juce::File& file)
{
    // The check applies nothing, so a file without this plug-in's parameters is turned away before
    // the processor's state changes.
    if (auto error = checkPresetFile (file, processor.apvts); error.isNotEmpty())
        return error;
    if (! processor.presetManager.loadPreset (file))
        return "preset '" + file.getFullPathName() + "' could not be loaded";
    return {};
}
} // namespace brimelrender
