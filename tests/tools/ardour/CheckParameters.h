#pragma once

#include <juce_core/juce_core.h>

// Parameter values as Ardour's controls take them: VST3 controls are
// normalised (0 to 1), LV2 controls are in the parameter's own units.
namespace ardour_check
{
    // One line per parameter: ID, name, value in its own units and normalised,
    // separated by tabs. Without assignments, every parameter is moved away
    // from its default (the values a state round trip must bring back).
    juce::String describeParameters (const juce::StringArray& assignments);
}
