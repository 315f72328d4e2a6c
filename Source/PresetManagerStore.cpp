#include "PresetManager.h"

#include "state/FactoryPresets.h"
#include "state/StateXml.h"

namespace
{
    // A preset name becomes a file name directly inside the preset folder, so
    // it may not hold a separator of any platform the folder may travel to.
    bool isUsablePresetName (const juce::String& trimmedName)
    {
        return trimmedName.isNotEmpty() && ! trimmedName.containsAnyOf ("/\\");
    }

    // Built from the folder's full path rather than with getChildFile, which
    // reads a leading '~' as somebody's home folder.
    juce::File presetFileFor (const juce::File& folder, const juce::String& trimmedName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString()
                           + trimmedName + PresetManager::fileExtension());
    }

    // Writes through a temporary file beside the target, so a failed write
    // leaves any older file of that name as it was.
    bool writeReplacing (const juce::File& target, const juce::XmlElement& xml)
    {
        if (target.isDirectory())
            return false;

        juce::TemporaryFile temporary (target);
        bool written = false;
        {
            juce::FileOutputStream out (temporary.getFile());
            if (out.openedOk())
            {
                xml.writeTo (out);
                out.flush();
                written = out.getStatus().wasOk();
            }
        }
        return written && temporary.overwriteTargetFileWithTemporary();
    }

    struct PathOrderIgnoringCase
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto& pathA = a.getFullPathName();
            const auto& pathB = b.getFullPathName();
            if (const int order = pathA.compareIgnoreCase (pathB); order != 0)
                return order;
            return pathA.compare (pathB); // names differing only in case keep a fixed order
        }
    };
} // namespace

juce::File PresetManager::presetDirectory()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                      .getChildFile ("Brimel Rurev Test")
                      .getChildFile ("Presets");
    // A folder that has never existed gets the factory presets once; after
    // that the folder is the user's, deletions and edits included.
    if (! folder.isDirectory() && folder.createDirectory().wasOk())
        factorypresets::writeInto (folder);
    return folder;
}

juce::File PresetManager::presetFile (const juce::String& name)
{
    return presetFileFor (presetDirectory(), name);
}

juce::Array<juce::File> PresetManager::presetFiles() const
{
    auto files = presetDirectory().findChildFiles (juce::File::findFiles, false, "*" + fileExtension());
    PathOrderIgnoringCase order;
    files.sort (order);
    return files;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (! isUsablePresetName (trimmed))
        return false;

    const auto folder = presetDirectory();
    const auto file = presetFileFor (folder, trimmed);
    if (file.getParentDirectory() != folder)
        return false;

    auto tree = currentStateTree();
    tree.setProperty (statenames::presetName, trimmed, nullptr);
    const auto xml = tree.createXml();
    if (xml == nullptr || ! writeReplacing (file, *xml))
        return false;

    currentName = trimmed;
    savedStateXml = currentStateTree().toXmlString();
    announceChange();
    return true;
}

bool PresetManager::loadPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    const auto xml = statexml::parseFile (file);
    if (xml == nullptr)
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    if (! tree.hasProperty (statenames::presetName))
        tree.setProperty (statenames::presetName, file.getFileNameWithoutExtension(), nullptr);

    applyState (tree, true);
    return true;
}

bool PresetManager::loadRelative (int delta)
{
    const auto files = presetFiles();
    const int count = files.size();
    if (count == 0)
        return false;

    int index = delta >= 0 ? -1 : 0;
    for (int i = 0; i < count; ++i)
    {
        if (files.getReference (i).getFileNameWithoutExtension() == currentName)
        {
            index = i;
            break;
        }
    }

    // C++ '%' truncates, so the outer wrap brings negative steps back into range.
    const auto step = ((long long) index + delta) % count;
    const auto target = (int) ((count + step) % count);
    return loadPreset (files.getReference (target));
}

bool PresetManager::deleteCurrentPreset()
{
    const auto name = currentName;
    if (! isUsablePresetName (name))
        return false;

    const auto file = presetFile (name);
    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    if (currentName == name)
    {
        currentName = {};
        announceChange();
    }
    return true;
}
