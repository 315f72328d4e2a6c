#pragma once

#include "InspectionRules.h"

#include <cstring>

// The walk over the chunks of a WAV (RIFF or RF64) or AIFF file, taken as
// JUCE's readers take it: every chunk that starts before the end is read, even
// when its header reaches past it, and each chunk starts where the one before
// it ends, after a pad byte when its size is odd.
namespace brimelrender::inspection
{
    enum class SizeOrder { littleEndian, bigEndian };

    // A chunk header the walk has met.
    struct Chunk
    {
        juce::uint8 name[4] {};
        juce::int64 position = 0;  // where its header starts
        juce::uint64 declared = 0; // the body size its header gives
        juce::int64 bytesLeft = 0; // what the file holds after its header

        juce::int64 body() const { return position + 8; }
        bool is (const char* tag) const { return isTag (name, tag); }
    };

    // What the visitor of the sound-data chunk found.
    struct SoundData
    {
        juce::String problem;  // the file fails with it
        juce::uint64 size = 0; // the bytes the samples span (RF64 keeps this outside the chunk)
    };

    struct ChunkWalk
    {
        juce::String problem;     // why the file fails; empty when the walk went through
        juce::int64 position = 0; // where the walk stopped
    };

    // Walks the chunks from "start" up to "end". The chunk named "soundTag"
    // goes to onSoundData (SoundData (const Chunk&)) before any size check: a
    // file cut short inside its samples is rendered as far as it goes, so the
    // walk just stops there. Every other chunk must fit inside the file and
    // goes to onChunk (juce::String (const Chunk&), a problem or empty).
    template <typename SoundDataVisitor, typename ChunkVisitor>
    ChunkWalk walkChunks (juce::FileInputStream& in, juce::int64 fileSize, juce::int64 start, juce::int64 end,
                          SizeOrder order, const char* soundTag,
                          SoundDataVisitor&& onSoundData, ChunkVisitor&& onChunk)
    {
        ChunkWalk walk;
        walk.position = start;
        while (walk.position < end)
        {
            juce::uint8 header[8];
            if (! readAt (in, walk.position, header, 8))
                break; // the file ends inside a chunk header
            if (! isChunkName (header))
            {
                walk.problem = damaged ("no chunk starts at byte " + juce::String (walk.position)
                                        + " (a chunk before it has a wrong size, or lacks the pad byte after an odd size)");
                return walk;
            }

            Chunk chunk;
            std::memcpy (chunk.name, header, 4);
            chunk.position = walk.position;
            chunk.declared = order == SizeOrder::bigEndian ? be32 (header + 4) : le32 (header + 4);
            chunk.bytesLeft = fileSize - chunk.body();

            juce::uint64 extent = chunk.declared;
            if (chunk.is (soundTag))
            {
                const SoundData data = onSoundData (chunk);
                if (data.problem.isNotEmpty())
                {
                    walk.problem = data.problem;
                    return walk;
                }
                if (data.size > (juce::uint64) chunk.bytesLeft)
                    break; // cut short: the truncation warning tells the user
                extent = data.size;
            }
            else
            {
                if (chunk.declared > (juce::uint64) chunk.bytesLeft)
                    walk.problem = damaged ("its " + tagText (chunk.name) + " chunk at byte " + juce::String (chunk.position)
                                            + " claims " + juce::String ((juce::int64) chunk.declared) + " bytes, but only "
                                            + juce::String (chunk.bytesLeft) + " follow");
                else
                    walk.problem = onChunk (chunk);
                if (walk.problem.isNotEmpty())
                    return walk;
            }
            walk.position = chunk.body() + (juce::int64) extent + (juce::int64) (extent & 1);
        }
        return walk;
    }
} // namespace brimelrender::inspection
