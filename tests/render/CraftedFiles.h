#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Small audio files built byte by byte, so that a test can give the renderer
// exactly the header, chunk or stream it wants to try.
namespace crafted
{
    // Bytes appended in the byte order of the container being built.
    class Bytes
    {
    public:
        explicit Bytes (bool bigEndianOrder = false) : bigEndian (bigEndianOrder) {}

        Bytes& tag (const char* fourCharacters);
        Bytes& u8 (int value);
        Bytes& u16 (int value);
        Bytes& u32 (juce::uint32 value);
        Bytes& append (const juce::MemoryBlock& block);
        Bytes& append (const Bytes& other) { return append (other.block()); }

        const juce::MemoryBlock& block() const noexcept { return data; }
        size_t size() const noexcept { return data.getSize(); }

    private:
        bool bigEndian;
        juce::MemoryBlock data;
    };

    struct Chunk
    {
        const char* name;
        juce::MemoryBlock body;
        juce::int64 declaredSize = -1; // -1: the body's size
        bool padded = true;            // an odd body is followed by the pad byte
    };

    // A RIFF/WAVE file (or FORM/AIFF when "aiff") holding these chunks in order.
    juce::MemoryBlock riffFile (const std::vector<Chunk>& chunks, juce::int64 declaredRiffSize = -1);
    juce::MemoryBlock aiffFile (const std::vector<Chunk>& chunks, const char* formType = "AIFF");

    juce::MemoryBlock wavFormat (int formatTag, int channels, int sampleRate, int bits, int blockAlign = -1);
    // 16-bit PCM frames of a quiet tone, interleaved.
    juce::MemoryBlock pcm16Frames (int frames, int channels);
    // An AIFF COMM chunk body (with a compression type for AIFC when given).
    juce::MemoryBlock aiffCommon (int channels, juce::uint32 frames, int bits, double sampleRate, const char* compression = nullptr);
    // An SSND body: offset and block size zero, then big-endian 16-bit frames.
    juce::MemoryBlock aiffSoundData (int frames, int channels);

    // A "cue " chunk announcing "declaredCount" cue points but holding "presentCount".
    juce::MemoryBlock cueChunk (juce::uint32 declaredCount, int presentCount);

    // A mono 16-bit WAV of "frames" frames at 48 kHz with the given extra chunks after the data.
    juce::MemoryBlock simpleWav (int frames, const std::vector<Chunk>& after = {});
}
