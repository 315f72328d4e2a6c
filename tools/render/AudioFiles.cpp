/*
 * Opens audio files for rendering and chooses the format in which the result is written.
 * openAudioFile inspects the file first and creates a decoder only if no problem was found, then
 * works out how many frames are really present. chooseOutputFormat needs the format and reader of
 * such an opened input, and its result feeds the functions for file name, silence threshold and
 * label. The format pointers handed around belong to AudioFileFormats, which must outlive the
 * inputs and outputs that use them. Inspection results are cached there under a lock.
 */
#include "AudioFiles.h"

#include "FlacFormat.h"

#include <cmath>

namespace brimelrender
{
namespace
{
    bool isReadableBitDepth (unsigned int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

    // WAV and AIFF headers state the data size; a file cut short holds fewer
    // frames than that. Mapping the file shows how many are really there.
    juce::int64 framesPresent (juce::AudioFormat& format, const juce::File& file, juce::int64 announced)
    {
        // Nothing announced means nothing to map.
        if (announced <= 0)
            return 0;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
        if (mapped == nullptr)
            return announced; // a compressed format: its decoder knows the length
        // A failed mapping counts as no frames at all, not as an error.
        if (! mapped->mapEntireFile())
            return 0;
        // If 1000 frames are announced and the mapping ends at 600, the answer is 600. Extra data
        // beyond the announced length is not counted.
        return juce::jlimit ((juce::int64) 0, announced, mapped->getMappedSection().getEnd());
    }

    juce::String formatLabel (const juce::AudioFormat& format)
    {
        // Turns "WAV file" into "WAV" for messages; a name without that ending stays whole.
        return format.getFormatName().upToFirstOccurrenceOf (" file", false, true);
    }
} // namespace

AudioFileFormats::AudioFileFormats()
{
    wavFormat = new juce::WavAudioFormat();
    aiffFormat = new juce::AiffAudioFormat();
    // registerFormat takes ownership, so the unique_ptr has to let go here. The three members are
    // plain pointers for lookup and must not be deleted.
    flacFormat = createFlacFormat().release();
    formats.registerFormat (wavFormat, true);
    formats.registerFormat (aiffFormat, false);
    formats.registerFormat (flacFormat, false);
}

// Gives null for an unknown kind; openAudioFile then words its message without a format name.
juce::AudioFormat* AudioFileFormats::forContainer (ContainerKind kind) const noexcept
{
    switch (kind)
    {
        case ContainerKind::wav:  return wavFormat;
        case ContainerKind::aiff: return aiffFormat;
        case ContainerKind::flac: return flacFormat;
        case ContainerKind::unknown: break;
    }
    return nullptr;
}

// Compares the full format name exactly, "WAV file" and not the shortened label, and gives null if
// none matches.
juce::AudioFormat* AudioFileFormats::findByName (const juce::String& formatName) const
{
    for (auto* format : formats)
        if (format->getFormatName() == formatName)
            return format;
    return nullptr;
}

Inspection AudioFileFormats::inspect (const juce::File& file, const std::atomic<bool>* cancel)
{
    // Size and modification time are part of the key, so a file that changes on disk is inspected
    // again.
    const auto key = file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
                     + juce::String (file.getLastModificationTime().toMilliseconds());
    {
        const std::lock_guard<std::mutex> guard (inspectionLock);
        if (const auto known = inspections.find (key); known != inspections.end())
            return known->second;
    }
    // The lock is not held during the inspection, so a slow file does not block other threads. Two
    // threads may inspect the same file at once; emplace then keeps the first result.
    auto inspection = inspectAudioFile (file, cancel);
    // A cancelled inspection says nothing final about the file, and caching it would make later
    // calls look interrupted too.
    if (! inspection.cancelled)
    {
        const std::lock_guard<std::mutex> guard (inspectionLock);
        inspections.emplace (key, inspection);
    }
    return inspection;
}

OpenedInput openAudioFile (AudioFileFormats& formats, const juce::File& file, const juce::String& role,
                          const std::atomic<bool>* cancel)
{
    OpenedInput result;
    const auto name = file.getFullPathName();
    const auto called = role + " '" + name + "' ";

    // Folders are tested first because existsAsFile is false for them and they would be reported
    // as missing.
    if (file.isDirectory())
        return { {}, called + "is a folder, not an audio file" };
    if (! file.existsAsFile())
        return { {}, called + "does not exist" };
    if (! file.hasReadAccess())
        return { {}, called + "cannot be read (permission denied)" };

    const auto inspection = formats.inspect (file, cancel);
    if (inspection.cancelled)
    {
        result.cancelled = true;
        result.error = called + "was not checked to the end (interrupted)";
        return result;
    }
    auto* format = formats.forContainer (inspection.kind);
    if (inspection.problem.isNotEmpty())
    {
        const auto what = format != nullptr ? "a readable " + formatLabel (*format) + " file" : juce::String ("a readable audio file");
        // Problem texts begin with a verb, since they directly follow either the quoted file name
        // or the word "it".
        result.error = inspection.unreadable ? called + "is not " + what + ": it " + inspection.problem
                                             : called + inspection.problem;
        return result;
    }

    auto& input = result.input;
    input.format = format;
    // createReaderFor owns the stream from here on and, with true, also deletes it when no reader
    // can be made. A stream that did not open leaves the reader null and ends in the same error
    // below.
    if (auto stream = std::make_unique<juce::FileInputStream> (file); stream->openedOk())
        input.reader.reset (format->createReaderFor (stream.release(), true));
    if (input.reader == nullptr)
        return { {}, called + "is not a readable " + formatLabel (*format) + " file (its header cannot be decoded)" };

    // What the inspection passed, checked once more on what the decoder made of it.
    const auto& reader = *input.reader;
    if (reader.numChannels < 1 || reader.numChannels > 2)
        result.error = called + "has " + juce::String (reader.numChannels) + " channels; only mono and stereo files can be rendered";
    else if (! isReadableBitDepth (reader.bitsPerSample))
        result.error = called + "uses a sample format that cannot be read (" + juce::String (reader.bitsPerSample) + " bits per sample)";
    else if (reader.lengthInSamples < 0)
        result.error = called + "has a damaged header (negative length)";
    // The reader and format are already set at this point, so callers must test the error text and
    // not the reader.
    if (result.error.isNotEmpty())
        return result;

    // The smaller of the two counts wins: 800 mapped and 750 held give 750. A negative framesHeld
    // leaves the mapped count as it is.
    input.presentSamples = framesPresent (*input.format, file, reader.lengthInSamples);
    if (inspection.framesHeld >= 0)
        input.presentSamples = juce::jmin (input.presentSamples, inspection.framesHeld);
    // A decoder may shorten its own length to fit the file. Taking the larger figure keeps the
    // truncation visible: a reader length of 800 with 1000 announced still warns.
    const auto announced = juce::jmax (reader.lengthInSamples, inspection.framesAnnounced);
    if (inspection.warning.isNotEmpty())
        input.warning = called + inspection.warning;
    else if (input.presentSamples < announced)
        input.warning = called + "is truncated: its header announces "
                        + juce::String (announced) + " sample frames but only "
                        + juce::String (input.presentSamples) + " are present; rendering those";
    return result;
}

// Keeps the input's format and bit depth where possible and otherwise falls back to a 32-bit float
// WAV. The note is empty when there is no change worth telling the user.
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

    // Ascending order makes the first depth that is not below the input's the smallest one that
    // loses nothing. With 16 and 24 on offer, 8-bit input is written as 16-bit, while 32-bit input
    // runs past the loop to the float WAV.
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

// An extension the output format accepts is kept, so "take.aif" stays as it is for AIFF. Otherwise
// the format's first extension replaces it: "take.flac" written as WAV becomes "take.wav".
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
    // One step at n bits is 2^(1 - n) of full scale. For 16 bits the step is 2^-15 and the
    // threshold 2^-16, about 0.000015; float output gets 2^-24.
    return 0.5f * std::ldexp (1.0f, 1 - bits);
}

// Gives labels such as "WAV 32-bit float" or "FLAC 24-bit".
juce::String describeFormat (const OutputFormat& output)
{
    return formatLabel (*output.format) + " " + juce::String (output.bitsPerSample) + "-bit" + (output.isFloat ? " float" : "");
}
} // namespace brimelrender
