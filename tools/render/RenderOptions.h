#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brimelrender
{
    // One --set ID=VALUE, as typed.
    struct ParameterAssignment
    {
        juce::String id;
        juce::String valueText;
    };

    // What the command line asks for, before any file is opened.
    struct RenderOptions
    {
        std::vector<juce::File> inputs;
        juce::File output;
        juce::String outputText; // as typed: a trailing slash asks for a folder
        bool outputGiven = false;
        std::optional<juce::File> sidechain;
        juce::String sidechainText; // as typed
        std::optional<juce::String> preset;
        std::vector<ParameterAssignment> assignments;
        bool floatOutput = false;
        std::optional<double> tailSeconds; // unset: the plug-in's own tail
        int jobs = 0;                      // 0: one per core
        bool overwrite = false;
        bool quiet = false;
        std::optional<juce::File> report; // .png or .csv

        bool showHelp = false;
        bool showVersion = false;
        bool listParameters = false;
        bool listPresets = false;
    };
}
