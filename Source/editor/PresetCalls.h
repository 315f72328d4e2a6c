#pragma once

#include "PresetManager.h"

// Temporary: the preset store's operations the editor calls, until the manager
// provides them itself. Each does nothing for now.
namespace presetcalls
{
    inline void loadRelative (PresetManager&, int) {}
    inline void setSlot (PresetManager&, int) {}
    inline bool savePreset (PresetManager&, const juce::String&) { return false; }
    inline bool loadPreset (PresetManager&, const juce::File&) { return false; }
    inline juce::Array<juce::File> presetFiles (const PresetManager&) { return {}; }
    inline juce::File presetDirectory (PresetManager&) { return {}; }
}
