#include "AudioFiles.h"

#include "FlacFormat.h"

#include <cmath>

namespace brimelrender
{
namespace
{
    constexpr double kMinSampleRate = 1000.0;
    constexpr double kMaxSampleRate = 768000.0;

    bool isReadableBitDepth (unsigned int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

    // WAV and AIFF headers state the data size; a file cut short holds fewer
    // frames than that. Mapping the file shows how many are really there.
    juce::int64 framesPresent (juce::AudioFormat& format, const juce::File& file, juce::int64 announced)
    {
        if (announced <= 0)
            return 0;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
        if (mapped == nullptr)
            return announced; // a compressed format: its decoder knows the length
        if (! mapped->mapEntireFile())
            return 0;
        return juce::jlimit ((juce::int64) 0, announced, mapped->getMappedSection().getEnd());
    }

    juce::String formatLabel (const juce::AudioFormat& format)
    {
        return format.getFormatName().upToFirstOccurrenceOf (" file", false, true);
    }
} // namespace

AudioFileFormats::AudioFileFormats()
{
    wavFormat = new juce::WavAudioFormat();
    formats.registerFormat (wavFormat, true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (createFlacFormat().release(), false);
}

juce::AudioFormat* AudioFileFormats::findByName (const juce::String& formatName) const
{
    for (auto* format : formats)
        if (format->getFormatName() == formatName)
            return format;
    return nullptr;
}

OpenedInput openAudioFile (AudioFileFormats& formats, const juce::File& file, const juce::String& role)
{
    OpenedInput result;
    const auto name = file.getFullPathName();

    if (file.isDirectory())
        return { {}, role + " '" + name + "' is a folder, not an audio file" };
    if (! file.existsAsFile())
        return { {}, role + " '" + name + "' does not exist" };
    if (! file.hasReadAccess())
        return { {}, role + " '" + name + "' cannot be read (permission denied)" };

    auto& input = result.input;
    input.reader.reset (formats.manager().createReaderFor (file));
    if (input.reader == nullptr)
        return { {}, role + " '" + name + "' is not a readable WAV, AIFF or FLAC file (empty, damaged header or another format)" };

    input.format = formats.findByName (input.reader->getFormatName());
    const auto& reader = *input.reader;

    if (reader.numChannels < 1 || reader.numChannels > 2)
        result.error = role + " '" + name + "' has " + juce::String (reader.numChannels)
                       + " channels; only mono and stereo files can be rendered";
    else if (! (reader.sampleRate >= kMinSampleRate && reader.sampleRate <= kMaxSampleRate))
        result.error = role + " '" + name + "' has an unusable sample rate (" + juce::String (reader.sampleRate) + " Hz)";
    else if (! isReadableBitDepth (reader.bitsPerSample) || input.format == nullptr)
        result.error = role + " '" + name + "' uses a sample format that cannot be read ("
                       + juce::String (reader.bitsPerSample) + " bits per sample)";
    else if (reader.lengthInSamples < 0)
        result.error = role + " '" + name + "' has a damaged header (negative length)";

    if (result.error.isNotEmpty())
        return result;

    input.presentSamples = framesPresent (*input.format, file, reader.lengthInSamples);
    if (input.presentSamples < reader.lengthInSamples)
        input.warning = role + " '" + name + "' is truncated: its header announces "
                        + juce::String (reader.lengthInSamples) + " sample frames but only "
                        + juce::String (input.presentSamples) + " are present; rendering those";
    return result;
}

OutputFormat chooseOutputFormat (const AudioFileFormats& formats, const InputFile& input, bool floatOutput)
{
    auto& inputFormat = *input.format;
    const int inputBits = (int) input.reader->bitsPerSample;
    // JUCE's WAV writer stores 32-bit samples as float; AIFF and FLAC hold none.
    const bool inputIsFloat = input.reader->usesFloatingPointData;
    const auto floatWav = [&] (juce::String note) { return OutputFormat { &formats.wav(), 32, true, note }; };

    if (floatOutput || inputIsFloat)
    {
        if (&inputFormat == &formats.wav())
            return floatWav ({});
        return floatWav (formatLabel (inputFormat) + " cannot hold float samples; writing a 32-bit float WAV");
    }

    if (&inputFormat == &formats.wav() && inputBits == 32)
        return floatWav ("32-bit integer input is written as 32-bit float");

    auto depths = inputFormat.getPossibleBitDepths();
    depths.sort();
    for (const int bits : depths)
    {
        if (bits == inputBits)
            return { &inputFormat, bits, false, {} };
        if (bits > inputBits)
            return { &inputFormat, bits, false,
                     formatLabel (inputFormat) + " cannot hold " + juce::String (inputBits) + "-bit samples; writing "
                         + juce::String (bits) + "-bit" };
    }
    return floatWav (formatLabel (inputFormat) + " cannot hold " + juce::String (inputBits)
                     + "-bit samples here; writing a 32-bit float WAV");
}

bool hasExtensionOf (const juce::File& file, const juce::AudioFormat& format)
{
    for (const auto& extension : format.getFileExtensions())
        if (file.hasFileExtension (extension))
            return true;
    return false;
}

juce::String outputFileName (const juce::File& input, const OutputFormat& output)
{
    if (hasExtensionOf (input, *output.format))
        return input.getFileName();
    return input.getFileNameWithoutExtension() + output.format->getFileExtensions()[0];
}

float silenceThreshold (const OutputFormat& output) noexcept
{
    // Integer samples below half a step round to zero; float output keeps
    // everything above the 24-bit floor.
    const int bits = output.isFloat ? 24 : output.bitsPerSample;
    return 0.5f * std::ldexp (1.0f, 1 - bits);
}

juce::String describeFormat (const OutputFormat& output)
{
    return formatLabel (*output.format) + " " + juce::String (output.bitsPerSample) + "-bit" + (output.isFloat ? " float" : "");
}
} // namespace brimelrender
