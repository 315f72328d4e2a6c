#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Names in a saved state tree: the root holds one child per parameter with its
// "id" and "value", and carries the format version and, in a preset or a host's
// state, the preset's name.
namespace statenames
{
    inline const juce::Identifier root { "PARAMETERS" };
    inline const juce::Identifier parameter { "PARAM" }; // the child type JUCE's parameter state uses
    inline const juce::Identifier id { "id" };
    inline const juce::Identifier value { "value" };
    inline const juce::Identifier version { "resVer" };
    inline const juce::Identifier presetName { "presetName" };
} // namespace statenames
