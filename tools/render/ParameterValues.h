#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace brimelrender
{
    // A --set value read for its parameter, in the parameter's own units
    // (choice index, 0/1 for switches), already limited to its range.
    struct ResolvedAssignment
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
        juce::String warning; // set when the value was clamped
        juce::String error;   // unknown ID or unreadable value
    };

    ResolvedAssignment resolveAssignment (juce::AudioProcessorValueTreeState& state, const ParameterAssignment& assignment);

    // Sets the parameter as a host would: through its normalised value.
    void applyAssignment (const ResolvedAssignment& assignment);

    // Every parameter's normalised value, in the processor's parameter order,
    // so a fresh processor can be given exactly the same settings.
    std::vector<float> captureParameterValues (juce::AudioProcessor& processor);
    void restoreParameterValues (juce::AudioProcessor& processor, const std::vector<float>& values);

    // The --list-params table.
    juce::String describeParameters (juce::AudioProcessor& processor);
}
