/*
 * Makes test signals, stores and loads them as audio files, and processes them either with the
 * built renderer or inside the test's own process. A test typically writes a signal into a
 * ScratchFolder, passes its path to runRenderer and loads the result with readAudio.
 * processInProcess gives a reference for such a render without starting the program, using the
 * renderer's own block size, set-up and play head. Trouble with audio files or parameters is
 * recorded as a test failure, but the calling test carries on; a renderer that cannot be started
 * shows up as exit code -1.
 */
#include "RenderTestSupport.h"

#include "FileRenderer.h"
#include "PluginProcessor.h"
#include "ProcessorSetup.h"

#include <gtest/gtest.h>

#include <cmath>

#ifndef BRIMEL_RENDER_EXE
 #error "The renderer tests need the path of the built brimel-render (set in tools/CMakeLists.txt)"
#endif

namespace rendertest
{
juce::AudioBuffer<float> resonantSignal (int channels, int frames, double sampleRate, juce::uint32 seed)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    juce::Random random ((juce::int64) seed);
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / sampleRate;
            // The channel number is added to the phase in radians, so the channels differ. The
            // three parts peak at 0.35 + 0.2 + 0.1 = 0.65 together, which stays below full scale
            // and does not clip in integer files.
            const double resonance = 0.35 * std::sin (twoPi * 2500.0 * t + ch);
            const double note = 0.2 * std::sin (twoPi * 110.0 * t);
            const double noise = 0.1 * (random.nextDouble() * 2.0 - 1.0);
            buffer.setSample (ch, i, (float) (resonance + note + noise));
        }
    return buffer;
}

// The file extension picks the format. ASSERT and FAIL need a function that returns void, and they
// leave this helper only, not the test that called it.
void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    brimelrender::AudioFileFormats formats;
    auto* format = formats.manager().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFullPathName();
    // juce::FileOutputStream continues at the end of an existing file, so an old one has to go
    // first.
    file.deleteFile();
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream, sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));
    // The writer owns the stream only once it has been created. On failure the stream is still
    // ours to delete; on success deleting it here would free it twice.
    if (writer == nullptr)
    {
        delete stream;
        FAIL() << "cannot write " << file.getFullPathName();
    }
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

Audio readAudio (const juce::File& file)
{
    brimelrender::AudioFileFormats formats;
    Audio audio;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.manager().createReaderFor (file));
    // The caller gets an empty Audio with zero frames, next to the recorded failure.
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return audio;
    }
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = (int) reader->bitsPerSample;
    audio.isFloat = reader->usesFloatingPointData;
    audio.formatName = reader->getFormatName();
    return audio;
}

RunResult runRenderer (const juce::StringArray& arguments, const juce::StringArray& environment)
{
    juce::StringArray command;
    if (! environment.isEmpty())
    {
        // env sets the variables for the child alone: with "A=1" the command becomes /usr/bin/env
        // A=1, then the renderer and its arguments.
        command.add ("/usr/bin/env");
        command.addArray (environment);
    }
    command.add (BRIMEL_RENDER_EXE);
    command.addArray (arguments);

    RunResult result;
    juce::ChildProcess process;
    if (! process.start (command))
    {
        result.output = "could not start " + command.joinIntoString (" ");
        return result;
    }
    // Read before waiting: a child that fills the output pipe blocks until somebody empties it, so
    // waiting first could run into the timeout.
    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    result.exitCode = (int) process.getExitCode();
    return result;
}

juce::AudioBuffer<float> processInProcess (const juce::AudioBuffer<float>& input, double sampleRate, const Reference& settings)
{
    auto processor = std::make_unique<DUVodADAudioProcessor>();
    for (const auto& [id, value] : settings.parameters)
    {
        auto* parameter = processor->apvts.getParameter (id);
        // ASSERT cannot be used in a function that returns a value, so the check is followed by a
        // test for null.
        EXPECT_NE (parameter, nullptr) << id;
        // The host-facing setter takes 0 to 1, while the reference holds real units, hence the
        // conversion.
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    const int mainChannels = input.getNumChannels();
    const int sidechainChannels = settings.sidechain != nullptr ? settings.sidechain->getNumChannels() : 0;
    const int blockSize = brimelrender::kRenderBlockSize;
    EXPECT_EQ (brimelrender::prepareForStream (*processor, { mainChannels, sidechainChannels, sampleRate, blockSize }), "");

    brimelrender::OfflinePlayHead playHead (sampleRate);
    processor->setPlayHead (&playHead);

    // A part of a frame at the end of the tail is rounded up: 4800 frames and 0.5 s at 48 kHz make
    // 28800.
    const int total = input.getNumSamples() + (int) std::ceil (settings.tailSeconds * sampleRate);
    juce::AudioBuffer<float> output (mainChannels, total);
    juce::AudioBuffer<float> block (mainChannels + sidechainChannels, blockSize);
    juce::MidiBuffer midi;

    // Copies what the source still has and leaves the rest of the block silent. With 1000 source
    // frames, start 768 and 512 frames wanted, 232 are copied; past the end the count is limited
    // to 0.
    const auto copyIn = [] (juce::AudioBuffer<float>& dest, int destChannel, const juce::AudioBuffer<float>& source,
                            int sourceChannel, int start, int frames)
    {
        const int available = juce::jlimit (0, frames, source.getNumSamples() - start);
        if (available > 0)
            dest.copyFrom (destChannel, 0, source, sourceChannel, start, available);
    };

    for (int start = 0; start < total; start += blockSize)
    {
        const int frames = juce::jmin (blockSize, total - start);
        // The block is processed in place and still holds the previous output, which would
        // otherwise be fed back in where the input has ended.
        block.clear();
        for (int ch = 0; ch < mainChannels; ++ch)
            copyIn (block, ch, input, ch, start, frames);
        for (int ch = 0; ch < sidechainChannels; ++ch)
            copyIn (block, mainChannels + ch, *settings.sidechain, ch, start, frames);

        // Shares the block's memory but has the length of this step, so the last block can be
        // shorter.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), frames);
        playHead.setPosition (start);
        processor->processBlock (view, midi);
        for (int ch = 0; ch < mainChannels; ++ch)
            output.copyFrom (ch, start, view, ch, 0, frames);
    }
    // The play head is declared after the processor and so is destroyed before it; detach it
    // first.
    processor->setPlayHead (nullptr);
    return output;
}

ScratchFolder::ScratchFolder()
    // Tests run in parallel processes: the name must be unique across them.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("brimel-render-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

// Paths relative to the folder, including subfolders and hidden files. They are sorted because the
// file system gives no fixed order and tests compare whole lists.
juce::StringArray ScratchFolder::entries() const
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getRelativePathFrom (folder));
    names.sort (false);
    return names;
}
} // namespace rendertest
