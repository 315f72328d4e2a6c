#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Brings state trees written by older versions up to the current parameter
// IDs and scales. Children are found by their "id" only; the root's type is
// not examined.
namespace statemigration
{
    // The format version every tree written by this version carries ("resVer").
    inline constexpr int currentVersion = 6;

    // Rewrites the children of state in place and stamps the current version.
    // A tree that already uses the current IDs passes unchanged.
    void migrate (juce::ValueTree& state);
} // namespace statemigration
