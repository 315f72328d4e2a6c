#include "InputInspection.h"

#include "FlacInspection.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace brimelrender
{
namespace
{
    constexpr double kMinSampleRate = 1000.0;
    constexpr double kMaxSampleRate = 768000.0;

    juce::uint32 le32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
    juce::uint16 le16 (const juce::uint8* p) { return juce::ByteOrder::littleEndianShort (p); }
    juce::uint64 le64 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt64 (p); }
    juce::uint32 be32 (const juce::uint8* p) { return juce::ByteOrder::bigEndianInt (p); }
    juce::uint16 be16 (const juce::uint8* p) { return juce::ByteOrder::bigEndianShort (p); }

    bool isTag (const juce::uint8* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

    // Chunk names are four printable ASCII characters.
    bool isChunkName (const juce::uint8* p)
    {
        for (int i = 0; i < 4; ++i)
            if (p[i] < 0x20 || p[i] > 0x7e)
                return false;
        return true;
    }

    juce::String tagText (const juce::uint8* p)
    {
        return "'" + juce::String::fromUTF8 (reinterpret_cast<const char*> (p), 4) + "'";
    }

    // Problems are worded to follow "it": "it is damaged (...)", "it uses ...",
    // "it has 3 channels; ...". Damage and unknown encodings make a file
    // unreadable; the rest describe a readable file the renderer refuses.
    juce::String damaged (const juce::String& detail) { return "is damaged (" + detail + ")"; }

    juce::String unsupportedEncoding (const juce::String& encoding)
    {
        return "uses " + encoding + ", which cannot be read; convert it to 8-, 16-, 24- or 32-bit PCM "
               "or 32-bit float first";
    }

    Inspection failed (ContainerKind kind, const juce::String& problem)
    {
        Inspection result;
        result.kind = kind;
        result.problem = problem;
        result.unreadable = problem.startsWith ("is damaged") || problem.startsWith ("uses ")
                            || problem.startsWith ("is not") || problem.startsWith ("is empty");
        return result;
    }

    // The common checks on what a header describes; empty when it can be rendered.
    juce::String checkStreamShape (juce::int64 channels, double sampleRate)
    {
        if (channels <= 0)
            return damaged ("its header gives " + juce::String (channels) + " channels");
        if (channels > 2)
            return "has " + juce::String (channels) + " channels; only mono and stereo files can be rendered";
        if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
            return damaged ("its header gives no usable sample rate");
        if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
            return "has a sample rate of " + juce::String (sampleRate) + " Hz; the renderer takes "
                   + juce::String (kMinSampleRate) + " Hz to " + juce::String (kMaxSampleRate) + " Hz";
        return {};
    }

    bool isReadableIntegerDepth (int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

    // Reads exactly "n" bytes at "position"; false when the file holds fewer.
    bool readAt (juce::FileInputStream& in, juce::int64 position, void* destination, int n)
    {
        return in.setPosition (position) && in.read (destination, n) == n;
    }

    // One step of a chunk walk: the next chunk, or why the walk cannot go on.
    struct ChunkHeader
    {
        juce::uint8 name[4] {};
        juce::uint64 size = 0;
        juce::int64 body = 0; // where its content starts
    };

    // ---------------------------------------------------------------------------------------------
    // WAV

    juce::String wavEncodingName (unsigned int tag)
    {
        switch (tag)
        {
            case 0x0002: return "Microsoft ADPCM compression";
            case 0x0006: return "A-law compression";
            case 0x0007: return "mu-law compression";
            case 0x0011: return "IMA ADPCM compression";
            case 0x0031: return "GSM 6.10 compression";
            case 0x0050: return "MPEG compression";
            case 0x0055: return "MP3 compression";
            case 0x674f: case 0x6750: case 0x6751: case 0x676f: case 0x6770: case 0x6771: return "Ogg Vorbis compression";
            default:     return "the sample encoding 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
        }
    }

    // The WAVE_FORMAT_EXTENSIBLE sub-formats that carry plain PCM or float samples.
    unsigned int extensibleSubFormat (const juce::uint8* guid)
    {
        static const juce::uint8 standardTail[12] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static const juce::uint8 ambisonicTail[12] { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        const unsigned int code = le16 (guid);
        if (le16 (guid + 2) != 0 || (std::memcmp (guid + 4, standardTail, 12) != 0 && std::memcmp (guid + 4, ambisonicTail, 12) != 0))
            return 0xffffu; // some other GUID: named by its first bytes
        return code;
    }

    juce::String checkWavFormat (const juce::uint8* fmt, juce::uint64 size)
    {
        if (size < 16)
            return damaged ("its fmt chunk holds " + juce::String ((juce::int64) size) + " bytes, fewer than a WAV format needs");

        unsigned int tag = le16 (fmt);
        const int channels = le16 (fmt + 2);
        const double rate = le32 (fmt + 4);
        const int blockAlign = le16 (fmt + 12);
        const int bits = le16 (fmt + 14);

        if (tag == 0xfffe)
        {
            if (size < 40)
                return damaged ("its extensible fmt chunk holds " + juce::String ((juce::int64) size) + " bytes, fewer than the 40 it needs");
            tag = extensibleSubFormat (fmt + 24);
            if (tag == 0xffffu)
                return unsupportedEncoding ("a sample encoding it names by an unknown GUID");
        }

        if (tag != 1 && tag != 3)
            return unsupportedEncoding (wavEncodingName (tag));
        if (auto shape = checkStreamShape (channels, rate); shape.isNotEmpty())
            return shape;
        if (tag == 3 && bits != 32)
            return unsupportedEncoding (juce::String (bits) + "-bit float samples");
        if (tag == 1 && ! isReadableIntegerDepth (bits))
            return unsupportedEncoding (juce::String (bits) + "-bit integer samples");
        if (blockAlign != channels * bits / 8)
            return damaged ("its header is inconsistent: a frame of " + juce::String (channels) + " x " + juce::String (bits)
                            + "-bit samples takes " + juce::String (channels * bits / 8) + " bytes, but it says "
                            + juce::String (blockAlign));
        return {};
    }

    Inspection inspectWav (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head)
    {
        constexpr auto kind = ContainerKind::wav;
        const bool isRf64 = isTag (head, "RF64");
        juce::uint64 riffEnd = 8 + (juce::uint64) le32 (head + 4);
        juce::uint64 rf64DataSize = 0;

        if (isRf64)
        {
            juce::uint8 ds64[36];
            if (! readAt (in, 12, ds64, sizeof (ds64)) || ! isTag (ds64, "ds64") || le32 (ds64 + 4) < 28)
                return failed (kind, damaged ("an RF64 file must start with a complete ds64 chunk"));
            riffEnd = 8 + le64 (ds64 + 8);
            rf64DataSize = le64 (ds64 + 16);
        }

        // JUCE's reader stops where the RIFF header says the file ends.
        const auto walkEnd = (juce::int64) juce::jmin ((juce::uint64) fileSize, riffEnd);
        juce::int64 position = 12;
        bool sawFormat = false, sawData = false;
        juce::int64 bytesPerFrame = 0;
        Inspection result;
        result.kind = kind;

        while (position + 8 <= walkEnd)
        {
            juce::uint8 header[8];
            if (! readAt (in, position, header, 8))
                break;
            if (! isChunkName (header))
                return failed (kind, damaged ("no chunk starts at byte " + juce::String (position)
                                              + " (a chunk before it has a wrong size, or lacks the pad byte after an odd size)"));

            const juce::uint64 declared = le32 (header + 4);
            const juce::int64 body = position + 8;
            const juce::int64 bytesLeft = fileSize - body;

            if (isTag (header, "data"))
            {
                if (! sawFormat)
                    return failed (kind, damaged ("its audio data comes before the fmt chunk that describes it"));
                sawData = true;
                const juce::uint64 dataSize = isRf64 && declared == 0xffffffffu ? rf64DataSize : declared;
                const auto held = (juce::int64) juce::jmin ((juce::uint64) bytesLeft, dataSize);
                result.framesHeld = held / bytesPerFrame;
                result.framesAnnounced = (juce::int64) (dataSize / (juce::uint64) bytesPerFrame);
                if (dataSize > (juce::uint64) bytesLeft)
                    break; // cut short: the truncation warning tells the user
                position = body + (juce::int64) dataSize + (juce::int64) (dataSize & 1);
                continue;
            }

            if (declared > (juce::uint64) bytesLeft)
                return failed (kind, damaged ("its " + tagText (header) + " chunk at byte " + juce::String (position) + " claims "
                                              + juce::String ((juce::int64) declared) + " bytes, but only "
                                              + juce::String (bytesLeft) + " follow"));

            if (isTag (header, "fmt "))
            {
                juce::uint8 fmt[40] {};
                const int toRead = (int) juce::jmin ((juce::uint64) sizeof (fmt), declared);
                if (! readAt (in, body, fmt, toRead))
                    return failed (kind, damaged ("its fmt chunk cannot be read"));
                if (auto problem = checkWavFormat (fmt, declared); problem.isNotEmpty())
                    return failed (kind, problem);
                sawFormat = true;
                bytesPerFrame = le16 (fmt + 12);
            }
            position = body + (juce::int64) declared + (juce::int64) (declared & 1);
        }

        if (! sawFormat)
            return failed (kind, damaged (position + 8 > fileSize ? "the file ends before its fmt chunk is complete"
                                                                  : "it has no fmt chunk"));
        if (! sawData)
        {
            if (walkEnd < fileSize && (juce::uint64) fileSize > riffEnd)
                return failed (kind, damaged ("its RIFF header says the file ends at byte " + juce::String ((juce::int64) riffEnd)
                                              + ", before any audio data"));
            return failed (kind, damaged (position < fileSize ? "the file ends inside the header of its audio data chunk"
                                                              : "it has no audio data chunk"));
        }
        return result;
    }

    // ---------------------------------------------------------------------------------------------
    // AIFF

    // The 80-bit extended-precision sample rate of a COMM chunk.
    double extendedToDouble (const juce::uint8* p)
    {
        const int exponent = ((p[0] & 0x7f) << 8) | p[1];
        const juce::uint64 mantissa = ((juce::uint64) be32 (p + 2) << 32) | be32 (p + 6);
        if (exponent == 0 && mantissa == 0)
            return 0.0;
        if (exponent == 0x7fff)
            return std::numeric_limits<double>::quiet_NaN();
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
        const int channels = (juce::int16) be16 (comm);
        const int bits = (juce::int16) be16 (comm + 6);
        const double rate = extendedToDouble (comm + 8);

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

        shape.frames = be32 (comm + 2);
        shape.bytesPerFrame = channels * bits / 8;
        return {};
    }

    Inspection inspectAiff (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head)
    {
        constexpr auto kind = ContainerKind::aiff;
        const auto formEnd = (juce::int64) juce::jmin ((juce::uint64) fileSize, 8 + (juce::uint64) be32 (head + 4));
        juce::int64 position = 12;
        bool sawCommon = false, sawSound = false;
        AiffShape shape;
        Inspection result;
        result.kind = kind;

        while (position + 8 <= formEnd)
        {
            juce::uint8 header[8];
            if (! readAt (in, position, header, 8))
                break;
            if (! isChunkName (header))
                return failed (kind, damaged ("no chunk starts at byte " + juce::String (position)
                                              + " (a chunk before it has a wrong size, or lacks the pad byte after an odd size)"));

            const juce::uint64 declared = be32 (header + 4);
            const juce::int64 body = position + 8;
            const juce::int64 bytesLeft = fileSize - body;

            if (isTag (header, "SSND"))
            {
                if (! sawCommon)
                    return failed (kind, "has its sound data before the COMM chunk that describes it, which cannot be read");
                juce::uint8 offsets[8];
                if (! readAt (in, body, offsets, 8) || declared < 8)
                    return failed (kind, damaged ("its SSND chunk is too short"));
                const auto start = (juce::uint64) be32 (offsets) + 8;
                const auto inChunk = juce::jmin ((juce::uint64) bytesLeft, declared);
                const auto dataBytes = inChunk > start ? inChunk - start : 0;
                sawSound = true;
                result.framesHeld = juce::jmin (shape.frames, (juce::int64) (dataBytes / (juce::uint64) shape.bytesPerFrame));
                result.framesAnnounced = shape.frames;
                if (declared > (juce::uint64) bytesLeft)
                    break; // cut short: the truncation warning tells the user
                position = body + (juce::int64) declared + (juce::int64) (declared & 1);
                continue;
            }

            if (declared > (juce::uint64) bytesLeft)
                return failed (kind, damaged ("its " + tagText (header) + " chunk at byte " + juce::String (position) + " claims "
                                              + juce::String ((juce::int64) declared) + " bytes, but only "
                                              + juce::String (bytesLeft) + " follow"));

            // JUCE's reader takes a marker or comment count at its word and
            // reads that many entries, whatever the chunk holds.
            if (isTag (header, "MARK") || isTag (header, "COMT"))
            {
                juce::uint8 countBytes[2] {};
                const auto count = declared >= 2 && readAt (in, body, countBytes, 2) ? (juce::uint64) be16 (countBytes) : 0;
                constexpr juce::uint64 smallestEntry = 8;
                if (2 + count * smallestEntry > juce::jmax ((juce::uint64) 2, declared))
                    return failed (kind, damaged ("its " + tagText (header) + " chunk announces " + juce::String ((juce::int64) count)
                                                  + " entries but has room for " + juce::String ((juce::int64) ((declared - juce::jmin ((juce::uint64) 2, declared)) / smallestEntry))));
            }

            if (isTag (header, "COMM"))
            {
                juce::uint8 comm[22] {};
                const int toRead = (int) juce::jmin ((juce::uint64) sizeof (comm), declared);
                if (! readAt (in, body, comm, toRead))
                    return failed (kind, damaged ("its COMM chunk cannot be read"));
                if (auto problem = checkAiffCommon (comm, declared, shape); problem.isNotEmpty())
                    return failed (kind, problem);
                sawCommon = true;
            }
            position = body + (juce::int64) declared + (juce::int64) (declared & 1);
        }

        if (! sawCommon)
            return failed (kind, damaged ("it has no complete COMM chunk"));
        if (! sawSound)
        {
            if (shape.frames == 0)
            {
                result.framesHeld = 0; // no sample frames announced, none needed
                return result;
            }
            return failed (kind, damaged (position < fileSize ? "the file ends inside the header of its SSND chunk"
                                                              : "it has no SSND chunk with the sound data"));
        }
        return result;
    }

    // Where a FLAC stream starts: at once, or after an ID3v2 tag.
    juce::int64 flacStreamStart (const juce::uint8* head, size_t numBytes)
    {
        if (numBytes >= 4 && isTag (head, "fLaC"))
            return 0;
        if (numBytes >= 14 && std::memcmp (head, "ID3", 3) == 0)
        {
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
    switch (containerOf (head, (size_t) juce::jmax (0, headBytes)))
    {
        case ContainerKind::wav:  return inspectWav (in, fileSize, head);
        case ContainerKind::aiff: return inspectAiff (in, fileSize, head);
        case ContainerKind::flac:
        {
            auto start = flacStreamStart (head, (size_t) headBytes);
            return inspectFlac (file, start, cancel);
        }
        case ContainerKind::unknown: break;
    }

    if (headBytes < 12)
        return failed (ContainerKind::unknown, "is not an audio file (" + juce::String (headBytes)
                                                   + " bytes are too few for any WAV, AIFF or FLAC header)");
    return failed (ContainerKind::unknown, "is not WAV, AIFF or FLAC (its first bytes are none of theirs)");
}
} // namespace brimelrender
