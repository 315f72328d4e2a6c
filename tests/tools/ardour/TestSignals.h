#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The program material the Ardour check plays: deterministic, with partials
// loud enough above a -30 dB threshold for the detector to cut them, and a
// key signal whose bursts differ from the program, so a side-chain that is
// really heard changes the result.
namespace ardourcheck
{
    constexpr double kSampleRate = 48000.0;

    juce::AudioBuffer<float> makeProgram (int numChannels);
    juce::AudioBuffer<float> makeKey();
}
