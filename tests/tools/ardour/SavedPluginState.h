#pragma once

#include <juce_core/juce_core.h>

// Ardour keeps no values of an LV2 plug-in's parameters (they are LV2
// properties, not control ports): what it saves is the plug-in's own state,
// which JUCE's LV2 client writes as one base64 string into the state folder
// Ardour gives the plug-in. Reading that state back into a processor shows
// every parameter as the plug-in held it when Ardour saved the session.
namespace ardourcheck
{
    // The parameters of the LV2 plug-in on `route` in a saved session, one line
    // each as describeParameters prints them; or an error message in `error`.
    juce::String savedLv2Parameters (const juce::File& sessionFile, const juce::String& route, juce::String& error);
}
