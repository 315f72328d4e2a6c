#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Ardour has no import call without its GUI; a "copy to session" import puts
// the file into the session's audio folder and adds Source and Region entries
// to the session file. This does the same for a closed session.
namespace ardourcheck
{
    struct TrackImport
    {
        juce::String playlist; // the track's playlist, named after the track
        juce::File audio;
    };

    // Returns an error message, or an empty string when the session was written.
    juce::String importIntoSession (const juce::File& sessionFile, const std::vector<TrackImport>& imports);
}
