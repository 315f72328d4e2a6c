#pragma once

#include <juce_graphics/juce_graphics.h>

// Texts and colours of the graph's labels and readouts.
namespace displaylabels
{
    // "85 Hz" below 1 kHz, then "2.50 kHz" below 10 kHz and "12.5 kHz" above.
    juce::String frequencyText (double hz);

    // A dB grid label turns pink at and above the deepest reduction of the
    // last paint and fades back to grey over the next 6 dB below it.
    juce::Colour dbLabelColour (int levelDb, float maxReductionDb);
} // namespace displaylabels
