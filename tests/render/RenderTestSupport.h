#pragma once

#include "AudioFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

namespace rendertest
{
    // A decoded audio file.
    struct Audio
    {
        juce::AudioBuffer<float> samples;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::String formatName;
        juce::int64 frames() const { return samples.getNumSamples(); }
    };

    struct FileKind
    {
        const char* extension; // ".wav", ".aiff", ".flac"
        int bitsPerSample;     // 32 means float for WAV
    };

    // A test signal that gives the detector something to cut: noise, a loud
    // resonance at 2.5 kHz and a low note, ending abruptly.
    juce::AudioBuffer<float> resonantSignal (int channels, int frames, double sampleRate, juce::uint32 seed = 1);

    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);
    Audio readAudio (const juce::File& file);

    struct RunResult
    {
        int exitCode = -1;
        juce::String output; // standard output and error together
    };

    // Runs the built brimel-render with these arguments.
    RunResult runRenderer (const juce::StringArray& arguments, const juce::StringArray& environment = {});

    struct Reference
    {
        std::map<juce::String, float> parameters; // in the parameters' own units
        const juce::AudioBuffer<float>* sidechain = nullptr;
        double tailSeconds = 4.0;
    };

    // Processes a signal in-process through a fresh processor, as a host's
    // offline bounce would: the whole input and then the tail in silence.
    juce::AudioBuffer<float> processInProcess (const juce::AudioBuffer<float>& input, double sampleRate, const Reference& settings);

    // A scratch folder removed after the test.
    class ScratchFolder
    {
    public:
        ScratchFolder();
        ~ScratchFolder();
        const juce::File& path() const noexcept { return folder; }
        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
        juce::StringArray entries() const;

    private:
        juce::File folder;
    };
}
