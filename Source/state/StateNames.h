#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Names in a saved state tree: each parameter is a child holding its "id" and
// "value"; the root carries the format version and, in a preset or a host's
// state, the preset's name.
namespace statenames
{
    inline const juce::Identifier id { "id" };
    inline const juce::Identifier value { "value" };
    inline const juce::Identifier version { "resVer" };
    inline const juce::Identifier presetName { "presetName" };
} // namespace statenames
