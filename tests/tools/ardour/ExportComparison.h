#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Compares Ardour exports (stereo: the master bus) with what they should hold.
// Control exports come from tracks without the plug-in: they must equal the
// imported input, and tell whether Ardour itself delivered this export intact.
// Plug-in exports must equal the renderer's output for the same input.
// A mono reference stands for a mono track, which Ardour pans to two channels
// with one gain (its pan law); that gain is read from the mono control.
namespace ardourcheck
{
    enum class Role
    {
        control,
        plugin
    };

    struct ChannelExpectation
    {
        juce::String name;
        Role role;
        juce::File exported;
        juce::File reference;
    };

    enum class Verdict
    {
        identical,     // every channel holds what it should
        ardourDamaged, // a control channel is wrong: Ardour spoiled this export
        pluginDiffers  // controls intact, a plug-in channel is wrong
    };

    Verdict compareExports (const std::vector<ChannelExpectation>& expectations);

    // Whether two exports hold the same samples (their headers carry a time).
    bool sameSamples (const juce::File& a, const juce::File& b);
}
