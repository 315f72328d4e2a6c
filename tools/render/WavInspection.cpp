/*
 * Checks a WAV or RF64 file's headers before its samples are decoded and works out how many sample
 * frames it announces and how many it really holds. inspectWav reads the outer header, then hands
 * walkChunks two callbacks that share its local state. The fmt callback has to succeed first,
 * because the data callback divides by the frame size it stores. Problems travel as text, where an
 * empty string means none, and the first one found ends the inspection as a failed result.
 */
#include "ChunkWalk.h"

namespace brimelrender::inspection
{
namespace
{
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
            // Padded to four digits, so tag 0x22 reads as "0x0022".
            default:     return "the sample encoding 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
        }
    }

    // The WAVE_FORMAT_EXTENSIBLE sub-formats that carry plain PCM or float samples.
    unsigned int extensibleSubFormat (const juce::uint8* guid)
    {
        static const juce::uint8 standardTail[12] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static const juce::uint8 ambisonicTail[12] { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        const unsigned int code = le16 (guid);
        // The code is the low half of a 32-bit field, so the upper half must be zero, and bytes 4
        // to 15 must equal one of the two tails. Only then does the code mean the same as a plain
        // format tag.
        if (le16 (guid + 2) != 0 || (std::memcmp (guid + 4, standardTail, 12) != 0 && std::memcmp (guid + 4, ambisonicTail, 12) != 0))
            return 0xffffu; // some other GUID: named by its first bytes
        return code;
    }

    // JUCE's reader subtracts the fixed fields from each label, note and
    // region size in 32-bit arithmetic: every one must fit its LIST chunk and
    // hold its fixed fields.
    juce::String checkCueTexts (juce::FileInputStream& in, juce::int64 body, juce::uint64 size)
    {
        juce::uint8 listType[4] {};
        if (size < 4 || ! readAt (in, body, listType, 4) || ! isTag (listType, "adtl"))
            return {};

        // The end comes from the declared size, so it can lie past the end of the file; a header
        // that cannot be read then ends the loop without a complaint.
        const juce::int64 end = body + (juce::int64) size;
        for (juce::int64 position = body + 4; position + 8 <= end;)
        {
            juce::uint8 header[8];
            if (! readAt (in, position, header, 8))
                break;
            const juce::uint64 length = le32 (header + 4);
            // Entries of other kinds have no fixed fields here and need only fit the chunk. A
            // "labl" of length 4 passes with no text, one of length 3 is refused.
            const juce::uint64 fixedPart = isTag (header, "ltxt") ? 20 : isTag (header, "labl") || isTag (header, "note") ? 4 : 0;
            // The loop condition leaves at least 8 bytes before the end, so the subtraction cannot
            // go negative and turn huge in the cast.
            if (length < fixedPart || length > (juce::uint64) (end - position - 8))
                return damaged ("its cue text " + tagText (header) + " at byte " + juce::String (position) + " claims "
                                + juce::String ((juce::int64) length) + " bytes, which do not fit its LIST chunk");
            // Entries start on even offsets: a length of 5 advances 8 + 5 + 1 = 14 bytes.
            position += 8 + (juce::int64) length + (juce::int64) (length & 1);
        }
        return {};
    }

    // Takes the chunk's declared size, not the number of bytes read, and returns an empty text
    // when the format can be read. The size tests come before the fields they cover.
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
            // The GUID takes bytes 24 to 39, hence the 40.
            if (size < 40)
                return damaged ("its extensible fmt chunk holds " + juce::String ((juce::int64) size) + " bytes, fewer than the 40 it needs");
            // From here on the sub-format stands in for the tag, so extensible files go through
            // the same tests as plain ones.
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
        // Two channels of 24 bits must give 6. inspectWav later divides by this stored frame size,
        // so it has to agree with the channels and bits.
        if (blockAlign != channels * bits / 8)
            return damaged ("its header is inconsistent: a frame of " + juce::String (channels) + " x " + juce::String (bits)
                            + "-bit samples takes " + juce::String (channels * bits / 8) + " bytes, but it says "
                            + juce::String (blockAlign));
        return {};
    }
} // namespace

// Needs at least the first 8 bytes of the file in head: the tag and the 32-bit size.
Inspection inspectWav (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head)
{
    constexpr auto kind = ContainerKind::wav;
    const bool isRf64 = isTag (head, "RF64");
    // The size field leaves out its own 8 bytes of header, so a stored 36 means an end at byte 44.
    // Widening first keeps sizes near 4 GB from wrapping.
    juce::uint64 riffEnd = 8 + (juce::uint64) le32 (head + 4);
    juce::uint64 rf64DataSize = 0;

    if (isRf64)
    {
        // 8 bytes of chunk header and the 28 bytes of fixed fields. They give the 64-bit sizes
        // that replace the 32-bit ones.
        juce::uint8 ds64[36];
        if (! readAt (in, 12, ds64, sizeof (ds64)) || ! isTag (ds64, "ds64") || le32 (ds64 + 4) < 28)
            return failed (kind, damaged ("an RF64 file must start with a complete ds64 chunk"));
        riffEnd = 8 + le64 (ds64 + 8);
        rf64DataSize = le64 (ds64 + 16);
    }

    // JUCE's reader stops where the RIFF header says the file ends.
    const auto walkEnd = (juce::int64) juce::jmin ((juce::uint64) fileSize, riffEnd);
    bool sawFormat = false, sawData = false;
    juce::int64 bytesPerFrame = 0;
    Inspection result;
    result.kind = kind;

    const auto onData = [&] (const Chunk& chunk) -> SoundData
    {
        if (! sawFormat)
            return { damaged ("its audio data comes before the fmt chunk that describes it") };
        sawData = true;
        // In RF64 a data size of 0xffffffff is a marker that sends the reader to ds64; any other
        // value is taken as it stands.
        const juce::uint64 dataSize = isRf64 && chunk.declared == 0xffffffffu ? rf64DataSize : chunk.declared;
        // A file cut short holds less than it announces: with 4-byte frames, 4000 bytes declared
        // and 1000 left give 250 frames held and 1000 announced. An incomplete last frame is not
        // counted.
        const auto held = (juce::int64) juce::jmin ((juce::uint64) chunk.bytesLeft, dataSize);
        result.framesHeld = held / bytesPerFrame;
        result.framesAnnounced = (juce::int64) (dataSize / (juce::uint64) bytesPerFrame);
        return { {}, dataSize };
    };

    const auto onChunk = [&] (const Chunk& chunk) -> juce::String
    {
        if (chunk.is ("LIST"))
            if (auto problem = checkCueTexts (in, chunk.body(), chunk.declared); problem.isNotEmpty())
                return problem;
        if (chunk.is ("fmt "))
        {
            juce::uint8 fmt[40] {};
            // A longer fmt chunk is read only as far as the buffer goes. A shorter one leaves
            // zeros behind it, and checkWavFormat refuses it by its declared size where fields
            // would be missing.
            const int toRead = (int) juce::jmin ((juce::uint64) sizeof (fmt), chunk.declared);
            if (! readAt (in, chunk.body(), fmt, toRead))
                return damaged ("its fmt chunk cannot be read");
            if (auto problem = checkWavFormat (fmt, chunk.declared); problem.isNotEmpty())
                return problem;
            // Set only once the format has passed, so onData never works with an unchecked frame
            // size.
            sawFormat = true;
            bytesPerFrame = le16 (fmt + 12);
        }
        return {};
    };

    // Starts at byte 12, behind the outer header, so in RF64 the walk meets ds64 again and onChunk
    // lets it pass.
    const auto walk = walkChunks (in, fileSize, 12, walkEnd, SizeOrder::littleEndian, "data", onData, onChunk);
    if (walk.problem.isNotEmpty())
        return failed (kind, walk.problem);
    const auto position = walk.position;

    // Fewer than 8 bytes after the stopping point cannot hold another chunk header, which tells a
    // file cut short from one that lacks the chunk.
    if (! sawFormat)
        return failed (kind, damaged (position + 8 > fileSize ? "the file ends before its fmt chunk is complete"
                                                              : "it has no fmt chunk"));
    if (! sawData)
    {
        // The walk stopped at the header's end although the file goes on, so the message names
        // that byte instead of calling the chunk absent.
        if (walkEnd < fileSize && (juce::uint64) fileSize > riffEnd)
            return failed (kind, damaged ("its RIFF header says the file ends at byte " + juce::String ((juce::int64) riffEnd)
                                          + ", before any audio data"));
        return failed (kind, damaged (position < fileSize ? "the file ends inside the header of its audio data chunk"
                                                          : "it has no audio data chunk"));
    }
    return result;
}
} // namespace brimelrender::inspection
