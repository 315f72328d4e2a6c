#pragma once

#include "RenderOptions.h"

namespace brimelrender
{
    struct ParseResult
    {
        RenderOptions options;
        juce::String error; // empty when the command line is usable
    };

    ParseResult parseCommandLine (const juce::StringArray& arguments);

    // The --help text: every option, with examples and the exit codes.
    juce::String helpText();
}
