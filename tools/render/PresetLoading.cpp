#include "PresetLoading.h"

#include "PresetFileCheck.h"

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
    if (auto error = checkPresetFile (file, processor.apvts); error.isNotEmpty())
        return error;
    if (! processor.presetManager.loadPreset (file))
        return "preset '" + file.getFullPathName() + "' could not be loaded";
    return {};
}
} // namespace brimelrender
