#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The presets that ship with the plug-in, compiled in. They are written into
// the preset folder when that folder is created (the first time the plug-in
// or the renderer finds it missing), so a preset the user later changes or
// deletes stays changed or deleted.
namespace factorypresets
{
    struct Setting
    {
        const char* id;
        float value; // in the parameter's own units
    };

    struct Preset
    {
        const char* name;
        const char* purpose; // one line, shown by the renderer's --list-presets
        std::vector<Setting> settings; // everything else stays at its default
    };

    const std::vector<Preset>& all();

    // The preset of this name (ignoring case), or nullptr.
    const Preset* find (const juce::String& name);

    // The preset as a preset document: every parameter, at its default unless set.
    std::unique_ptr<juce::XmlElement> toXml (const Preset& preset);

    // Writes every factory preset into the folder; an existing file of the
    // same name is left alone. Returns false when a file could not be written.
    bool writeInto (const juce::File& folder);
} // namespace factorypresets
