// Fuzz target: arbitrary bytes as a renderer input file. They go through the
// renderer's own open-and-read path: the content check, the decoder, reading
// every sample frame the check let through (up to a bound) and handing the
// bounded metadata to a writer of the same format, as an output would get it.
// Whatever the bytes, nothing may crash, overrun, hang or allocate without bound,
// and what the check promises must hold.
#include "AudioFiles.h"
#include "MetadataCopy.h"
#include "ScratchFile.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr juce::int64 kMostFramesRead = 1 << 15; // keeps a run fast; the reading path is the same beyond it
    constexpr int kBlock = 512;

    [[noreturn]] void broken (const char* rule)
    {
        std::fprintf (stderr, "render-input fuzzer: %s\n", rule);
        std::abort();
    }

    const juce::File& inputFile() { return fuzzscratch::scratchFile ("input"); }

    void readEverythingPromised (brimelrender::InputFile& input)
    {
        const int channels = input.numChannels();
        if (channels < 1 || channels > 2)
            broken ("an accepted file has an unusable channel count");
        if (input.presentSamples < 0 || input.presentSamples > input.reader->lengthInSamples)
            broken ("the frames present exceed what the reader announces");

        juce::AudioBuffer<float> block (channels, kBlock);
        const auto frames = juce::jmin (input.presentSamples, kMostFramesRead);
        for (juce::int64 position = 0; position < frames; position += kBlock)
        {
            const int count = (int) juce::jmin ((juce::int64) kBlock, frames - position);
            input.reader->read (block.getArrayOfWritePointers(), channels, position, count);
        }
    }

    void writeWithTheBoundedMetadata (brimelrender::AudioFileFormats& formats, brimelrender::InputFile& input)
    {
        const auto output = brimelrender::chooseOutputFormat (formats, input, false);
        if (output.format != input.format)
            return;

        auto* stream = new juce::MemoryOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (output.format->createWriterFor (
            stream, input.sampleRate(), (unsigned int) input.numChannels(), output.bitsPerSample,
            brimelrender::boundedMetadata (input.reader->metadataValues), 0));
        if (writer == nullptr)
        {
            delete stream;
            return;
        }
        juce::AudioBuffer<float> silence (input.numChannels(), kBlock);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, kBlock);
        writer.reset();
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (! fuzzscratch::writeScratchFile (inputFile(), data, size))
        broken ("could not write the input file");

    // A new set of formats for every input: they remember inspections by file
    // name, size and time, and every input here reuses one file name.
    brimelrender::AudioFileFormats formats;
    auto opened = brimelrender::openAudioFile (formats, inputFile(), "input");
    if (opened.error.isNotEmpty())
        return 0;
    readEverythingPromised (opened.input);
    writeWithTheBoundedMetadata (formats, opened.input);
    return 0;
}
