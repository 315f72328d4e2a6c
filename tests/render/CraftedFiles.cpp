/*
 * Builds WAV and AIFF files in memory, with header fields that may disagree with the contents.
 * Chunk bodies are written through Bytes, whose calls chain; container then wraps a list of them
 * with tags, sizes and pad bytes. Bodies arrive already encoded, so their byte order must match
 * the container's: little-endian for riffFile, big-endian for aiffFile.
 */
#include "CraftedFiles.h"

#include <cmath>
#include <cstring>

namespace crafted
{
Bytes& Bytes::tag (const char* fourCharacters)
{
    data.append (fourCharacters, 4);
    return *this;
}

Bytes& Bytes::u8 (int value)
{
    const auto byte = (juce::uint8) value;
    data.append (&byte, 1);
    return *this;
}

Bytes& Bytes::u16 (int value)
{
    // The cast to 16 bits keeps negative samples as two's complement: -2 becomes 0xfffe, written
    // fe ff little-endian and ff fe big-endian.
    const auto v = (juce::uint16) value;
    const juce::uint8 bytes[2] { (juce::uint8) (bigEndian ? v >> 8 : v), (juce::uint8) (bigEndian ? v : v >> 8) };
    data.append (bytes, 2);
    return *this;
}

Bytes& Bytes::u32 (juce::uint32 value)
{
    juce::uint8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[bigEndian ? 3 - i : i] = (juce::uint8) (value >> (8 * i));
    data.append (bytes, 4);
    return *this;
}

Bytes& Bytes::append (const juce::MemoryBlock& block)
{
    data.append (block.getData(), block.getSize());
    return *this;
}

namespace
{
    juce::MemoryBlock container (const char* outer, const char* form, const std::vector<Chunk>& chunks,
                                 juce::int64 declaredSize, bool bigEndian)
    {
        Bytes body (bigEndian);
        body.tag (form);
        for (const auto& chunk : chunks)
        {
            // A declared size goes out as given while the body is still written whole. With 20
            // declared for a 26-byte body, a reader that goes by the field resumes six bytes
            // early.
            body.tag (chunk.name).u32 ((juce::uint32) (chunk.declaredSize >= 0 ? chunk.declaredSize : (juce::int64) chunk.body.getSize()));
            body.append (chunk.body);
            // Padding follows the real body size, not the declared one. A 5-byte body keeps 5 in
            // its size field but takes six bytes.
            if (chunk.padded && (chunk.body.getSize() & 1) != 0)
                body.u8 (0);
        }
        Bytes file (bigEndian);
        file.tag (outer).u32 ((juce::uint32) (declaredSize >= 0 ? declaredSize : (juce::int64) body.size())).append (body);
        return file.block();
    }
} // namespace

juce::MemoryBlock riffFile (const std::vector<Chunk>& chunks, juce::int64 declaredRiffSize)
{
    return container ("RIFF", "WAVE", chunks, declaredRiffSize, false);
}

juce::MemoryBlock aiffFile (const std::vector<Chunk>& chunks, const char* formType)
{
    return container ("FORM", formType, chunks, -1, true);
}

juce::MemoryBlock wavFormat (int formatTag, int channels, int sampleRate, int bits, int blockAlign)
{
    // Two channels of 16 bits give 4 bytes per frame, hence 192000 bytes a second at 48 kHz; that
    // product is taken in 64 bits so that a large rate can't overflow int.
    const int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    Bytes b;
    b.u16 (formatTag).u16 (channels).u32 ((juce::uint32) sampleRate).u32 ((juce::uint32) ((juce::int64) sampleRate * align)).u16 (align).u16 (bits);
    return b.block();
}

juce::MemoryBlock pcm16Frames (int frames, int channels)
{
    Bytes b;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            b.u16 ((int) std::lround (6000.0 * std::sin (0.05 * i + ch)));
    return b.block();
}

juce::MemoryBlock aiffCommon (int channels, juce::uint32 frames, int bits, double sampleRate, const char* compression)
{
    Bytes b (true);
    b.u16 (channels).u32 (frames).u16 (bits);
    // 80-bit extended: sign and exponent, then a 64-bit mantissa with its top bit set.
    int exponent = 0;
    const double mantissa = std::frexp (sampleRate, &exponent); // sampleRate = mantissa * 2^exponent, mantissa in [0.5, 1)
    const auto bitsOfMantissa = (juce::uint64) std::ldexp (mantissa, 64);
    // frexp's mantissa lies below 1 while this format's starts at 1, hence the exponent less one.
    // 48000 is 0.732421875 * 2^16, which gives exponent field 16398 and upper mantissa word
    // 0xbb800000.
    b.u16 (16383 + exponent - 1).u32 ((juce::uint32) (bitsOfMantissa >> 32)).u32 ((juce::uint32) bitsOfMantissa);
    if (compression != nullptr)
        b.tag (compression).u8 (0).u8 (0);
    return b.block();
}

juce::MemoryBlock aiffSoundData (int frames, int channels)
{
    Bytes b (true);
    b.u32 (0).u32 (0);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < channels; ++ch)
            b.u16 ((int) std::lround (6000.0 * std::sin (0.05 * i + ch)));
    return b.block();
}

juce::MemoryBlock cueChunk (juce::uint32 declaredCount, int presentCount)
{
    Bytes b;
    b.u32 (declaredCount);
    // Each point takes 24 bytes. The loop follows presentCount alone, so a larger declaredCount
    // announces points that aren't there.
    for (int i = 0; i < presentCount; ++i)
        b.u32 ((juce::uint32) i + 1).u32 ((juce::uint32) i * 100).tag ("data").u32 (0).u32 (0).u32 ((juce::uint32) i * 100);
    return b.block();
}

juce::MemoryBlock simpleWav (int frames, const std::vector<Chunk>& after)
{
    std::vector<Chunk> chunks { { "fmt ", wavFormat (1, 1, 48000, 16) }, { "data", pcm16Frames (frames, 1) } };
    chunks.insert (chunks.end(), after.begin(), after.end());
    return riffFile (chunks);
}
} // namespace crafted
