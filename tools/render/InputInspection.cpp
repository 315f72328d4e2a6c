/*
 * Recognises a file's container from its first 16 bytes and passes it to the matching inspector.
 * The WAV and AIFF inspectors get the open stream and those bytes, while the FLAC one gets the
 * file itself, because its decoder opens it again. A file that cannot be opened, is empty or
 * matches no container comes back as a failure with a reason.
 */
#include "InputInspection.h"

#include "FlacInspection.h"
#include "InspectionRules.h"

namespace brimelrender
{
using namespace inspection;

namespace
{
    // Where a FLAC stream starts: at once, or after an ID3v2 tag (-1: not FLAC).
    juce::int64 flacStreamStart (const juce::uint8* head, size_t numBytes)
    {
        if (numBytes >= 4 && isTag (head, "fLaC"))
            return 0;
        if (numBytes >= 14 && std::memcmp (head, "ID3", 3) == 0)
        {
            // The tag size has 7 bits in each of four bytes: 00 00 02 01 is 2 * 128 + 1 = 257, so
            // the stream starts at 10 + 257 = 267. A footer, flagged by bit 0x10, adds another 10.
            const juce::int64 tagSize = ((juce::int64) (head[6] & 0x7f) << 21) | ((head[7] & 0x7f) << 14)
                                        | ((head[8] & 0x7f) << 7) | (head[9] & 0x7f);
            return 10 + tagSize + ((head[5] & 0x10) != 0 ? 10 : 0);
        }
        return -1;
    }
} // namespace

ContainerKind containerOf (const void* data, size_t numBytes)
{
    const auto* head = static_cast<const juce::uint8*> (data);
    if (numBytes >= 12 && (isTag (head, "RIFF") || isTag (head, "RF64")) && isTag (head + 8, "WAVE"))
        return ContainerKind::wav;
    if (numBytes >= 12 && isTag (head, "FORM") && (isTag (head + 8, "AIFF") || isTag (head + 8, "AIFC")))
        return ContainerKind::aiff;
    // Only the sign matters here. The bytes after an ID3 tag are not looked at, so a tagged file
    // is left to the FLAC decoder to judge.
    if (flacStreamStart (head, numBytes) >= 0)
        return ContainerKind::flac;
    return ContainerKind::unknown;
}

Inspection inspectAudioFile (const juce::File& file, const std::atomic<bool>* cancel)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return failed (ContainerKind::unknown, "cannot be opened (" + in.getStatus().getErrorMessage() + ")");

    const auto fileSize = in.getTotalLength();
    if (fileSize == 0)
        return failed (ContainerKind::unknown, "is empty");

    juce::uint8 head[16] {};
    const int headBytes = in.read (head, (int) sizeof (head));
    // The limit keeps a negative count from turning into a huge size_t.
    switch (containerOf (head, (size_t) juce::jmax (0, headBytes)))
    {
        case ContainerKind::wav:  return inspectWav (in, fileSize, head);
        case ContainerKind::aiff: return inspectAiff (in, fileSize, head);
        case ContainerKind::flac: return inspectFlac (file, cancel);
        case ContainerKind::unknown: break;
    }

    if (headBytes < 12)
        return failed (ContainerKind::unknown, "is not an audio file (" + juce::String (headBytes)
                                                   + " bytes are too few for any WAV, AIFF or FLAC header)");
    return failed (ContainerKind::unknown, "is not WAV, AIFF or FLAC (its first bytes are none of theirs)");
}
} // namespace brimelrender
