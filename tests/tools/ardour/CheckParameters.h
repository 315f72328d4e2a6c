#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter values as Ardour's controls take them: VST3 controls are
// normalised (0 to 1), LV2 controls are in the parameter's own units.
namespace ardourcheck
{
    // One line per parameter: ID, name, value in its own units and normalised,
    // separated by tabs. Without assignments, every parameter is moved away
    // from its default (the values a state round trip must bring back).
    juce::String describeParameters (const juce::StringArray& assignments);

    // The same lines for the values a processor holds.
    juce::String describeCurrentParameters (juce::AudioProcessor& processor);

    // Compares two such descriptions by value; prints each difference and
    // returns how many of the expected parameters differ or are missing.
    int countDifferences (const juce::String& expected, const juce::String& actual, const juce::String& what);
}
