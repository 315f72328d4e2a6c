/*
 * Renders one audio file through a plug-in processor, block by block, into a temporary file that
 * replaces the target at the end. Each block is read with zeros past the end of the input,
 * processed and made finite, then split: frames inside the input go to the writer at once, later
 * ones into a tail buffer that is trimmed before it is written. One flag, shared by the output
 * stream and the render loop, collects write failures, so it must outlive the writer. Early exits
 * rely on destructors to close the stream and hand the processor back.
 */
#include "FileRenderer.h"

#include "MetadataCopy.h"

#include <cfloat>
#include <cmath>

namespace brimelrender
{
namespace
{
    // Remembers a failed write even after the writer has deleted the stream.
    class CheckedFileStream final : public juce::OutputStream
    {
    public:
        // The flag belongs to the caller and must outlive this stream, whose destructor may still
        // set it. Opening sets it to true or false, so it can be tested straight after
        // construction.
        CheckedFileStream (const juce::File& file, bool& failedFlag)
            : stream (file), failed (failedFlag)
        {
            failed = stream.failedToOpen();
        }

        ~CheckedFileStream() override
        {
            // Buffered bytes may reach the disk only here, so a full disk can first show up in
            // this flush.
            stream.flush();
            if (stream.getStatus().failed())
                failed = true;
        }

        void flush() override { stream.flush(); }
        bool setPosition (juce::int64 position) override { return record (stream.setPosition (position)); }
        juce::int64 getPosition() override { return stream.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return record (stream.write (data, numBytes)); }

    private:
        bool record (bool ok)
        {
            if (! ok || stream.getStatus().failed())
                failed = true;
            return ok;
        }

        juce::FileOutputStream stream;
        bool& failed;
    };

    // The last frame of the tail that the output can still tell from silence.
    juce::int64 lastAudibleFrame (const juce::AudioBuffer<float>& tail, int frames, float threshold)
    {
        // Scans backwards and stops at the first frame with a channel at or above the threshold. A
        // silent or empty tail gives -1, so that the caller's index + 1 comes out as 0 frames.
        for (int i = frames; --i >= 0;)
            for (int ch = 0; ch < tail.getNumChannels(); ++ch)
                if (std::abs (tail.getSample (ch, i)) >= threshold)
                    return i;
        return -1;
    }

    // Counts samples, not frames: two channels over full scale in one frame count as 2. Exactly
    // 1.0 or -1.0 is not counted.
    int countClipped (const float* const* channels, int numChannels, int frames)
    {
        int clipped = 0;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < frames; ++i)
                if (std::abs (channels[ch][i]) > 1.0f)
                    ++clipped;
        return clipped;
    }

    // Absurdly loud input can overflow the plug-in's float output to infinity
    // (a NaN may follow from it); the file gets the largest finite value of
    // that sign instead, and zero for a NaN. Ordinary output passes untouched.
    void keepFinite (float* const* channels, int numChannels, int frames) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = channels[ch];
            double sum = 0.0; // finite exactly when every sample is
            // An infinity or a NaN stays in the sum, and finite floats cannot overflow a double
            // here, so one check per channel spares the second pass.
            for (int i = 0; i < frames; ++i)
                sum += (double) x[i];
            if (std::isfinite (sum))
                continue;
            for (int i = 0; i < frames; ++i)
                if (std::isnan (x[i]))
                    x[i] = 0.0f;
                else if (std::isinf (x[i]))
                    x[i] = std::copysign (FLT_MAX, x[i]);
        }
    }

    // Takes the first option whose text contains "default", in either case. Index 0 stands in when
    // none does or the format has no options.
    int qualityIndexFor (juce::AudioFormat& format)
    {
        const auto options = format.getQualityOptions();
        for (int i = 0; i < options.size(); ++i)
            if (options[i].containsIgnoreCase ("default"))
                return i;
        return 0;
    }

    // Reads up to "frames" frames starting at "position" into the channels,
    // zero past the end of what the file holds.
    bool readBlock (juce::AudioFormatReader* reader, juce::int64 present, float* const* channels, int numChannels,
                    juce::int64 position, int frames)
    {
        // With 1000 frames present, position 512 and 512 frames wanted, 488 are read and 24
        // cleared. Beyond the end the difference is negative and limited to 0, so the whole block
        // is zeroed without a read.
        const int available = (int) juce::jlimit ((juce::int64) 0, (juce::int64) frames, present - position);
        bool ok = true;
        if (available > 0)
            ok = reader->read (channels, numChannels, position, available);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (channels[ch] + available, frames - available);
        return ok;
    }

    RenderResult failure (juce::String error)
    {
        RenderResult result;
        result.status = RenderResult::Status::failed;
        result.error = std::move (error);
        return result;
    }

    RenderResult cancelled()
    {
        RenderResult result;
        result.status = RenderResult::Status::cancelled;
        return result;
    }

    // Hands the processor back to its source on every way out of the render, including errors and
    // cancellation. Nothing is released if acquiring gave null.
    struct ProcessorLease
    {
        ProcessorSource& source;
        std::unique_ptr<juce::AudioProcessor> processor;
        ~ProcessorLease()
        {
            if (processor != nullptr)
                source.release (std::move (processor));
        }
    };
} // namespace

// Rounds a part frame of tail up and treats a negative tail as none. For 1000 input frames at
// 44100 Hz and 4 seconds this gives 1000 + 176400 = 177400.
juce::int64 framesToProcess (juce::int64 inputFrames, double sampleRate, double tailSeconds) noexcept
{
    return inputFrames + (juce::int64) std::ceil (juce::jmax (0.0, tailSeconds) * sampleRate);
}

RenderResult renderFile (const RenderRequest& request,
                         AudioFileFormats& formats,
                         ProcessorSource& processors,
                         std::atomic<juce::int64>& framesDone,
                         const std::atomic<bool>& cancelRequested)
{
    RenderResult result;

    auto opened = openAudioFile (formats, request.input, "input", &cancelRequested);
    if (opened.cancelled)
        return cancelled();
    if (opened.error.isNotEmpty())
        return failure (opened.error);
    auto& input = opened.input;
    if (input.warning.isNotEmpty())
        result.warnings.add (input.warning);

    std::optional<InputFile> sidechain;
    if (request.sidechain.has_value())
    {
        auto openedSidechain = openAudioFile (formats, *request.sidechain, "side-chain", &cancelRequested);
        if (openedSidechain.cancelled)
            return cancelled();
        if (openedSidechain.error.isNotEmpty())
            return failure (openedSidechain.error);
        // Both files are read at the same frame position in each block, so only equal rates keep
        // them aligned in time.
        if (openedSidechain.input.sampleRate() != input.sampleRate())
            return failure ("side-chain '" + request.sidechain->getFullPathName() + "' is at "
                            + juce::String (openedSidechain.input.sampleRate()) + " Hz but input '"
                            + request.input.getFullPathName() + "' is at " + juce::String (input.sampleRate())
                            + " Hz; resample one of them first");
        if (openedSidechain.input.warning.isNotEmpty())
            result.warnings.add (openedSidechain.input.warning);
        sidechain = std::move (openedSidechain.input);
    }

    const auto outputFormat = chooseOutputFormat (formats, input, request.floatOutput);
    if (outputFormat.note.isNotEmpty())
        result.notes.add (request.input.getFileName() + ": " + outputFormat.note);

    const int mainChannels = input.numChannels();
    const int sidechainChannels = sidechain.has_value() ? sidechain->numChannels() : 0;
    const double sampleRate = input.sampleRate();
    const StreamShape shape { mainChannels, sidechainChannels, sampleRate, kRenderBlockSize };

    OfflinePlayHead playHead (sampleRate); // outlives the processor that points at it
    juce::String setupError;
    ProcessorLease lease { processors, processors.acquire (shape, setupError) };
    if (lease.processor == nullptr)
        return failure ("cannot set up the plug-in for '" + request.input.getFullPathName() + "': " + setupError);
    auto& processor = *lease.processor;
    processor.setPlayHead (&playHead);
    if (request.observer != nullptr)
        request.observer->prepared (processor, sampleRate);

    if (cancelRequested.load())
        return cancelled();

    // Declared before the writer, so that on an early return the writer closes its stream first
    // and the temporary file is deleted afterwards.
    juce::TemporaryFile temporary (request.output, juce::TemporaryFile::useHiddenFile);
    bool writeFailed = false;
    auto* stream = new CheckedFileStream (temporary.getFile(), writeFailed);
    if (writeFailed)
    {
        delete stream;
        return failure ("cannot write into '" + request.output.getParentDirectory().getFullPathName() + "'");
    }

    // Tags are carried over only when the output uses the input's format; otherwise the writer
    // gets none.
    const auto metadata = outputFormat.format == input.format ? boundedMetadata (input.reader->metadataValues)
                                                              : juce::StringPairArray();
    std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat.format->createWriterFor (
        stream, sampleRate, (unsigned int) mainChannels, outputFormat.bitsPerSample, metadata,
        qualityIndexFor (*outputFormat.format)));
    if (writer == nullptr)
    {
        // The writer takes ownership of the stream only when it is created, so here it must still
        // be deleted by hand.
        delete stream;
        return failure ("cannot create a " + describeFormat (outputFormat) + " writer for '" + request.output.getFullPathName() + "'");
    }

    const juce::int64 inputFrames = input.presentSamples;
    const juce::int64 totalFrames = framesToProcess (inputFrames, sampleRate, request.tailSeconds);
    const int tailFrames = (int) (totalFrames - inputFrames);

    juce::AudioBuffer<float> block (mainChannels + sidechainChannels, kRenderBlockSize);
    // Has one frame even without a tail. The trimming goes by tailFrames, not by the buffer's
    // size, so that spare frame is never read.
    juce::AudioBuffer<float> tail (mainChannels, juce::jmax (1, tailFrames));
    juce::MidiBuffer midi;
    int clipped = 0;

    for (juce::int64 position = 0; position < totalFrames; position += kRenderBlockSize)
    {
        if (cancelRequested.load())
            return cancelled();

        const int frames = (int) juce::jmin ((juce::int64) kRenderBlockSize, totalFrames - position);
        float* const* channels = block.getArrayOfWritePointers();
        if (! readBlock (input.reader.get(), inputFrames, channels, mainChannels, position, frames))
            return failure ("cannot read '" + request.input.getFullPathName() + "' at sample frame " + juce::String (position));
        // Side-chain channels follow the main ones in the block. A side-chain shorter than the
        // render continues as silence; a longer one is cut off.
        if (sidechain.has_value()
            && ! readBlock (sidechain->reader.get(), sidechain->presentSamples, channels + mainChannels, sidechainChannels, position, frames))
            return failure ("cannot read side-chain '" + request.sidechain->getFullPathName() + "' at sample frame " + juce::String (position));

        // Refers to the block's own samples, so processing changes them in place. Its length is
        // this round's, since the last round may have fewer than 512 frames.
        juce::AudioBuffer<float> view (channels, block.getNumChannels(), frames);
        playHead.setPosition (position);
        processor.processBlock (view, midi);
        // Must come before the samples are counted, written or kept in the tail. Only the main
        // channels are output, so the side-chain ones are left alone.
        keepFinite (channels, mainChannels, frames);
        if (request.observer != nullptr)
            request.observer->processed (processor, frames);

        // The part of the block inside the input is written at once; the tail
        // is kept until its trailing silence can be trimmed.
        const int inInput = (int) juce::jlimit ((juce::int64) 0, (juce::int64) frames, inputFrames - position);
        if (inInput > 0)
        {
            if (! outputFormat.isFloat)
                clipped += countClipped (channels, mainChannels, inInput);
            if (! writer->writeFromFloatArrays (channels, mainChannels, inInput))
                writeFailed = true;
        }
        // With 1000 input frames, the block at 512 writes 488 frames and puts the other 24 at tail
        // index 0; the next block, at 1024, continues at index 24.
        for (int ch = 0; ch < mainChannels && inInput < frames; ++ch)
            tail.copyFrom (ch, (int) (position + inInput - inputFrames), view, ch, inInput, frames - inInput);

        if (writeFailed)
            return failure ("writing '" + request.output.getFullPathName() + "' failed (disk full or no permission?)");
        framesDone += frames;
    }
    if (request.observer != nullptr)
        request.observer->allProcessed();

    // If the last audible frame is 299, 300 frames are kept; a silent tail gives -1 + 1 = 0 and is
    // dropped. What counts as audible depends on the output format.
    const int keptTail = (int) lastAudibleFrame (tail, tailFrames, silenceThreshold (outputFormat)) + 1;
    if (keptTail > 0)
    {
        if (! outputFormat.isFloat)
            clipped += countClipped (tail.getArrayOfReadPointers(), mainChannels, keptTail);
        if (! writer->writeFromFloatArrays (tail.getArrayOfReadPointers(), mainChannels, keptTail))
            writeFailed = true;
    }

    // This also runs the stream's last flush, which can still raise writeFailed, so the flag is
    // checked afterwards and the move comes last.
    writer.reset(); // finishes the header and closes the stream
    if (writeFailed)
        return failure ("writing '" + request.output.getFullPathName() + "' failed (disk full or no permission?)");
    if (! temporary.overwriteTargetFileWithTemporary())
        return failure ("cannot move the finished output into place at '" + request.output.getFullPathName() + "'");

    if (clipped > 0)
        result.warnings.add (request.output.getFileName() + ": " + juce::String (clipped)
                             + " samples went above full scale and were clipped (use --float to keep them)");
    result.status = RenderResult::Status::rendered;
    return result;
}
} // namespace brimelrender
