#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Compares the channels of one Ardour export with what they should hold.
// Control channels come from tracks without the plug-in: they must equal the
// imported input, and tell whether Ardour itself delivered this export intact.
// Plug-in channels must equal the renderer's output for the same input.
// A mono reference stands for a mono track, which Ardour pans to two channels
// with one gain (its pan law); that gain is read from the mono control.
namespace ardour_check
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
        int firstChannel; // 0-based channel of the export
        juce::File reference;
    };

    enum class Verdict
    {
        identical,     // every channel holds what it should
        ardourDamaged, // a control channel is wrong: Ardour spoiled this export
        pluginDiffers  // controls intact, a plug-in channel is wrong
    };

    Verdict compareExport (const juce::File& exportFile, const std::vector<ChannelExpectation>& expectations);
}
