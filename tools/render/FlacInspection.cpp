/*
 * Checks a FLAC file by decoding it once with libFLAC, keeping counts and findings but no audio.
 * The library reports through three callbacks, for metadata, frames and errors, which share one
 * Scan record. The stream information block fills in the header values; they are judged before
 * decoding goes on, and each frame is then compared with them. When the decoder stops, the record
 * is turned into a result, with cancellation ahead of mismatches and mismatches ahead of decode
 * errors.
 */
#include "FlacInspection.h"

#include "InspectionRules.h"

#include <FLAC/stream_decoder.h>

#include <memory>

namespace brimelrender
{
namespace
{
    struct Scan
    {
        const std::atomic<bool>* cancel = nullptr;
        bool haveInfo = false;
        unsigned int channels = 0, bits = 0, rate = 0;
        // Total sample frames according to the header; 0 means the header does not say.
        juce::uint64 announced = 0;

        juce::int64 decoded = 0;
        int errors = 0;
        // The number of frames decoded when the first error came; -1 until then.
        juce::int64 firstErrorAt = -1;
        FLAC__StreamDecoderErrorStatus firstError {};
        // Tells a gap inside the audio from a cut-off end: it stays 0 when nothing could be
        // decoded after the first error.
        juce::int64 decodedAfterError = 0;
        juce::String mismatch;
        bool cancelled = false;
    };

    // Returns the first difference found, or an empty string if the frame agrees. The position
    // given is the number of sample frames decoded before this one.
    juce::String frameMismatch (const Scan& scan, const FLAC__FrameHeader& header)
    {
        const auto at = ", from sample frame " + juce::String (scan.decoded);
        if (header.bits_per_sample != scan.bits)
            return "its header says " + juce::String (scan.bits) + "-bit samples but its audio frames hold "
                   + juce::String (header.bits_per_sample) + "-bit samples" + at;
        if (header.channels != scan.channels)
            return "its header says " + juce::String (scan.channels) + " channels but its audio frames hold "
                   + juce::String (header.channels) + at;
        if (header.sample_rate != scan.rate)
            return "its header says " + juce::String (scan.rate) + " Hz but its audio frames are at "
                   + juce::String (header.sample_rate) + " Hz" + at;
        return {};
    }

    FLAC__StreamDecoderWriteStatus onFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const*, void* context)
    {
        auto& scan = *static_cast<Scan*> (context);
        if (! scan.haveInfo)
        {
            scan.mismatch = "its audio frames come before the stream header";
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        // Runs before the frame is counted, so scan.decoded holds only frames that agree with the
        // header.
        if (auto mismatch = frameMismatch (scan, frame->header); mismatch.isNotEmpty())
        {
            scan.mismatch = mismatch;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        scan.decoded += frame->header.blocksize;
        if (scan.errors > 0)
            scan.decodedAfterError += frame->header.blocksize;
        // Looked at once per audio frame, so a long file can be given up soon after the flag turns
        // true.
        if (scan.cancel != nullptr && scan.cancel->load())
        {
            scan.cancelled = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void onMetadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* context)
    {
        auto& scan = *static_cast<Scan*> (context);
        // Only the first stream information block counts; other metadata is passed over.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || scan.haveInfo)
            return;
        const auto& info = metadata->data.stream_info;
        scan.haveInfo = true;
        scan.channels = info.channels;
        scan.bits = info.bits_per_sample;
        scan.rate = info.sample_rate;
        scan.announced = info.total_samples;
    }

    void onError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* context)
    {
        auto& scan = *static_cast<Scan*> (context);
        // Later errors only raise the count, because the message names the first one.
        if (scan.errors++ == 0)
        {
            scan.firstError = status;
            scan.firstErrorAt = scan.decoded;
        }
    }

    juce::String describeError (FLAC__StreamDecoderErrorStatus status)
    {
        switch (status)
        {
            case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:          return "the decoder lost the frame sync";
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:         return "a frame header is corrupt";
            case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "a frame fails its checksum";
            case FLAC__STREAM_DECODER_ERROR_STATUS_UNPARSEABLE_STREAM:
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_METADATA:
            default:                                                   return "the data cannot be parsed";
        }
    }

    // Deleting also finishes the decoder and closes its file, so early returns need no clean-up of
    // their own.
    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
    };

    // Presence is tested first: without the stream information the other values are still 0 and
    // mean nothing.
    juce::String checkHeader (const Scan& scan)
    {
        if (! scan.haveInfo)
            return inspection::damaged ("it has no readable FLAC stream header");
        if (auto problem = inspection::checkStreamShape (scan.channels, scan.rate); problem.isNotEmpty())
            return problem;
        if (! inspection::isReadableIntegerDepth ((int) scan.bits))
            return inspection::unsupportedEncoding (juce::String (scan.bits) + "-bit samples");
        return {};
    }
} // namespace

Inspection inspectFlac (const juce::File& file, const std::atomic<bool>* cancel)
{
    Inspection result;
    result.kind = ContainerKind::flac;

    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    Scan scan;
    scan.cancel = cancel;
    if (decoder == nullptr
        || FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), onFrame, onMetadata, onError, &scan)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return inspection::failed (ContainerKind::flac, inspection::damaged ("the FLAC decoder cannot open it"));

    // Header first, so that a header the renderer refuses is not decoded at all.
    FLAC__stream_decoder_process_until_end_of_metadata (decoder.get());
    if (auto problem = checkHeader (scan); problem.isNotEmpty())
        return inspection::failed (ContainerKind::flac, problem);

    // The return value is not used, because the callbacks have recorded in the scan what the
    // checks below need.
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    FLAC__stream_decoder_finish (decoder.get());

    // Comes first because a cancelled scan has partial counts that must not pass for a short file.
    if (scan.cancelled)
    {
        result.cancelled = true;
        return result;
    }
    if (scan.mismatch.isNotEmpty())
        return inspection::failed (ContainerKind::flac, inspection::damaged (scan.mismatch));
    // An error at frame 40960 followed by 4096 more decoded frames is a gap and fails the file, as
    // does an error with nothing decoded at all. If no audio follows the error, the file counts as
    // cut off and its 40960 frames are still accepted.
    if (scan.errors > 0 && (scan.decodedAfterError > 0 || scan.decoded == 0))
        return inspection::failed (ContainerKind::flac, inspection::damaged (describeError (scan.firstError) + " at sample frame "
                                                                           + juce::String (scan.firstErrorAt) + "; the audio has a gap there"));

    result.framesHeld = scan.decoded;
    // Passed on only when the header gives a total, so that 0 is not taken for an empty file.
    if (scan.announced > 0)
        result.framesAnnounced = (juce::int64) scan.announced;
    // More frames than announced draw a warning here. Fewer draw none, but the result carries both
    // counts for comparison.
    if (scan.announced > 0 && (juce::uint64) scan.decoded > scan.announced)
        result.warning = "holds " + juce::String (scan.decoded) + " sample frames but its header announces "
                         + juce::String ((juce::int64) scan.announced) + "; rendering the first "
                         + juce::String ((juce::int64) scan.announced);
    else if (scan.errors > 0 && scan.announced == 0)
        result.warning = "ends inside an audio frame; rendering the " + juce::String (scan.decoded) + " complete sample frames";
    return result;
}
} // namespace brimelrender
