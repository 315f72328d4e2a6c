#pragma once

#include "InputInspection.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <memory>
#include <mutex>

namespace brimelrender
{
    // The file formats the renderer reads and writes: WAV, AIFF and FLAC.
    class AudioFileFormats
    {
    public:
        AudioFileFormats();

        juce::AudioFormatManager& manager() noexcept { return formats; }
        juce::AudioFormat& wav() const noexcept { return *wavFormat; }
        juce::AudioFormat* findByName (const juce::String& formatName) const;
        juce::AudioFormat* forContainer (ContainerKind kind) const noexcept;

        // The inspection of a file, made once per run and remembered while the
        // file stays the same (a FLAC input is decoded for it). Any thread.
        Inspection inspect (const juce::File& file, const std::atomic<bool>* cancel);

    private:
        std::mutex inspectionLock;
        std::map<juce::String, Inspection> inspections;

        juce::AudioFormatManager formats;
        juce::AudioFormat* wavFormat = nullptr;
        juce::AudioFormat* aiffFormat = nullptr;
        juce::AudioFormat* flacFormat = nullptr;
    };

    // An opened input: its reader, the format that read it, and how many
    // sample frames the file really holds (a truncated file holds fewer than
    // its header announces).
    struct InputFile
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::AudioFormat* format = nullptr;
        juce::int64 presentSamples = 0;
        juce::String warning;

        int numChannels() const noexcept { return (int) reader->numChannels; }
        double sampleRate() const noexcept { return reader->sampleRate; }
    };

    struct OpenedInput
    {
        InputFile input;
        juce::String error; // empty when the file can be rendered
        bool cancelled = false;
    };

    // Opens a file and checks that the renderer can take it: a mono or stereo
    // WAV, AIFF or FLAC stream (told by its content) at a usable rate and bit
    // depth, whose header agrees with its data. "role" names the file in
    // messages ("input", "side-chain"). A long check gives up when "cancel"
    // turns true; the result then carries "cancelled".
    OpenedInput openAudioFile (AudioFileFormats& formats, const juce::File& file, const juce::String& role,
                               const std::atomic<bool>* cancel = nullptr);

    // What an output is written as.
    struct OutputFormat
    {
        juce::AudioFormat* format = nullptr;
        int bitsPerSample = 0;
        bool isFloat = false;
        juce::String note; // why it differs from the input, if it does
    };

    // The input's own format and bit depth where it can be written, else the
    // nearest lossless choice; 32-bit float when asked for.
    OutputFormat chooseOutputFormat (const AudioFileFormats& formats, const InputFile& input, bool floatOutput);

    // The file name an output takes in an output folder.
    juce::String outputFileName (const juce::File& input, const OutputFormat& output);

    bool hasExtensionOf (const juce::File& file, const juce::AudioFormat& format);

    // The smallest magnitude an output sample can hold apart from zero: below
    // it the tail counts as silence.
    float silenceThreshold (const OutputFormat& output) noexcept;

    juce::String describeFormat (const OutputFormat& output);
}
