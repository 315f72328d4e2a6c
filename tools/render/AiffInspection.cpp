/*
 * Checks the chunk structure of an AIFF or AIFF-C file and counts the sample frames it really
 * holds. inspectAiff passes two callbacks to walkChunks, one for the sound chunk and one for the
 * other chunks. Both write to the same local flags, shape and result: COMM fills the shape, and
 * SSND then divides its data bytes by that frame size. COMM therefore has to come before SSND, and
 * the flags decide after the walk whether a needed chunk was absent. Problems come back as text,
 * where an empty string means none was found.
 */
#include "ChunkWalk.h"

#include <cmath>
#include <limits>

namespace brimelrender::inspection
{
namespace
{
    // The 80-bit extended-precision sample rate of a COMM chunk.
    double extendedToDouble (const juce::uint8* p)
    {
        const int exponent = ((p[0] & 0x7f) << 8) | p[1];
        const juce::uint64 mantissa = ((juce::uint64) be32 (p + 2) << 32) | be32 (p + 6);
        if (exponent == 0 && mantissa == 0)
            return 0.0;
        // This exponent marks infinity or NaN. Infinity would equal its own floor and look like a
        // whole-number rate, while NaN fails that comparison.
        if (exponent == 0x7fff)
            return std::numeric_limits<double>::quiet_NaN();
        // The mantissa carries its integer bit explicitly, so 63 comes off along with the bias of
        // 16383. For 44100 Hz the exponent is 0x400E (16398) and the mantissa 0xAC44 shifted left
        // by 48; the scale is 2^(15 - 63), which leaves 0xAC44 = 44100.
        const double value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
        return (p[0] & 0x80) != 0 ? -value : value;
    }

    juce::String aifcEncodingName (const juce::uint8* type)
    {
        if (isTag (type, "fl64") || isTag (type, "FL64")) return "64-bit float samples";
        if (isTag (type, "alaw") || isTag (type, "ALAW")) return "A-law compression";
        if (isTag (type, "ulaw") || isTag (type, "ULAW")) return "mu-law compression";
        if (isTag (type, "ima4")) return "IMA ADPCM compression";
        return "the compression type " + tagText (type);
    }

    struct AiffShape
    {
        juce::int64 frames = 0;
        int bytesPerFrame = 0;
    };

    juce::String checkAiffCommon (const juce::uint8* comm, juce::uint64 size, AiffShape& shape)
    {
        if (size < 18)
            return damaged ("its COMM chunk holds " + juce::String ((juce::int64) size) + " bytes, fewer than the 18 it needs");
        // Channels and bits are signed fields: 0xFFFF becomes -1 here, not 65535.
        const int channels = (juce::int16) be16 (comm);
        const int bits = (juce::int16) be16 (comm + 6);
        const double rate = extendedToDouble (comm + 8);

        // The size alone tells whether a compression type follows, not the form type in the file's
        // head. Sizes 19 to 21 cut the four-character type short.
        if (size > 18)
        {
            if (size < 22)
                return damaged ("its COMM chunk ends inside the compression type");
            const auto* type = comm + 18;
            const bool plain = isTag (type, "NONE") || isTag (type, "twos") || isTag (type, "sowt");
            const bool isFloat = isTag (type, "fl32") || isTag (type, "FL32");
            if (! plain && ! isFloat)
                return unsupportedEncoding (aifcEncodingName (type));
            if (isFloat && bits != 32)
                return damaged ("it declares float samples of " + juce::String (bits) + " bits");
        }
        if (auto problem = checkStreamShape (channels, rate); problem.isNotEmpty())
            return problem;
        if (rate != std::floor (rate))
            return "has a sample rate of " + juce::String (rate) + " Hz, which is not a whole number; resample it first";
        if (! isReadableIntegerDepth (bits))
            return unsupportedEncoding (juce::String (bits) + "-bit samples");

        // The shape is filled only after every check has passed. Stereo 24-bit gives 2 x 24 / 8 =
        // 6 bytes per frame.
        shape.frames = be32 (comm + 2);
        shape.bytesPerFrame = channels * bits / 8;
        return {};
    }

    // JUCE's reader takes a marker or comment count at its word and reads
    // that many entries, whatever the chunk holds.
    juce::String checkEntryCount (juce::FileInputStream& in, const Chunk& chunk)
    {
        // A chunk too short for a count, or one that cannot be read, counts as zero entries and
        // passes.
        juce::uint8 countBytes[2] {};
        const auto count = chunk.declared >= 2 && readAt (in, chunk.body(), countBytes, 2) ? (juce::uint64) be16 (countBytes) : 0;
        constexpr juce::uint64 smallestEntry = 8;
        // In a chunk of 20 bytes, 2 entries need 18 and pass, while 3 need 26 and are refused. The
        // jmax lets a count of zero pass even when the chunk is empty.
        if (2 + count * smallestEntry <= juce::jmax ((juce::uint64) 2, chunk.declared))
            return {};
        const auto room = (chunk.declared - juce::jmin ((juce::uint64) 2, chunk.declared)) / smallestEntry;
        return damaged ("its " + tagText (chunk.name) + " chunk announces " + juce::String ((juce::int64) count)
                        + " entries but has room for " + juce::String ((juce::int64) room));
    }
} // namespace

Inspection inspectAiff (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head)
{
    constexpr auto kind = ContainerKind::aiff;
    // The form size excludes its own 8-byte header. Widening to 64 bits before the addition keeps
    // a size near 4 GiB from wrapping.
    const auto formEnd = (juce::int64) juce::jmin ((juce::uint64) fileSize, 8 + (juce::uint64) be32 (head + 4));
    bool sawCommon = false, sawSound = false;
    AiffShape shape;
    Inspection result;
    result.kind = kind;

    const auto onSound = [&] (const Chunk& chunk) -> SoundData
    {
        // Until a COMM chunk has passed, bytesPerFrame is 0 and the frame count below would divide
        // by it.
        if (! sawCommon)
            return { "has its sound data before the COMM chunk that describes it, which cannot be read" };
        juce::uint8 offsets[8];
        if (! readAt (in, chunk.body(), offsets, 8) || chunk.declared < 8)
            return { damaged ("its SSND chunk is too short") };
        // Samples start after the 8 bytes of offset and block size, plus the offset itself. With
        // offset 0, 1008 bytes in the chunk and 4-byte frames, 1000 bytes remain, or 250 frames.
        // An offset beyond the chunk gives 0 instead of wrapping the unsigned subtraction.
        const auto start = (juce::uint64) be32 (offsets) + 8;
        const auto inChunk = juce::jmin ((juce::uint64) chunk.bytesLeft, chunk.declared);
        const auto dataBytes = inChunk > start ? inChunk - start : 0;
        sawSound = true;
        result.framesHeld = juce::jmin (shape.frames, (juce::int64) (dataBytes / (juce::uint64) shape.bytesPerFrame));
        result.framesAnnounced = shape.frames;
        return { {}, chunk.declared };
    };

    const auto onChunk = [&] (const Chunk& chunk) -> juce::String
    {
        if (chunk.is ("MARK") || chunk.is ("COMT"))
            if (auto problem = checkEntryCount (in, chunk); problem.isNotEmpty())
                return problem;
        if (chunk.is ("COMM"))
        {
            // A short COMM leaves the rest of the buffer zero; checkAiffCommon gets the declared
            // size, so it can still tell that bytes are lacking.
            juce::uint8 comm[22] {};
            const int toRead = (int) juce::jmin ((juce::uint64) sizeof (comm), chunk.declared);
            if (! readAt (in, chunk.body(), comm, toRead))
                return damaged ("its COMM chunk cannot be read");
            if (auto problem = checkAiffCommon (comm, chunk.declared, shape); problem.isNotEmpty())
                return problem;
            sawCommon = true;
        }
        return {};
    };

    const auto walk = walkChunks (in, fileSize, 12, formEnd, SizeOrder::bigEndian, "SSND", onSound, onChunk);
    if (walk.problem.isNotEmpty())
        return failed (kind, walk.problem);

    if (! sawCommon)
        return failed (kind, damaged ("it has no complete COMM chunk"));
    if (! sawSound)
    {
        // A file that announces no frames may leave out SSND altogether.
        if (shape.frames == 0)
        {
            result.framesHeld = 0; // no sample frames announced, none needed
            return result;
        }
        return failed (kind, damaged (walk.position < fileSize ? "the file ends inside the header of its SSND chunk"
                                                               : "it has no SSND chunk with the sound data"));
    }
    return result;
}
} // namespace brimelrender::inspection
