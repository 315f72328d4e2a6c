#pragma once

#include "InputInspection.h"

#include <cstring>

// What every container check shares: reading fields, naming chunks and
// wording problems. Problems are worded to follow "it" ("it is damaged
// (...)", "it uses ...", "it has 3 channels; ..."); damage and encodings
// that cannot be decoded make a file unreadable, the rest describe a
// readable file the renderer refuses.
namespace brimelrender::inspection
{
    constexpr double kMinSampleRate = 1000.0;
    constexpr double kMaxSampleRate = 768000.0;

    inline juce::uint32 le32 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt (p); }
    inline juce::uint16 le16 (const juce::uint8* p) { return juce::ByteOrder::littleEndianShort (p); }
    inline juce::uint64 le64 (const juce::uint8* p) { return juce::ByteOrder::littleEndianInt64 (p); }
    inline juce::uint32 be32 (const juce::uint8* p) { return juce::ByteOrder::bigEndianInt (p); }
    inline juce::uint16 be16 (const juce::uint8* p) { return juce::ByteOrder::bigEndianShort (p); }

    inline bool isTag (const juce::uint8* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

    // Chunk names are four printable ASCII characters.
    bool isChunkName (const juce::uint8* p);
    juce::String tagText (const juce::uint8* p);

    juce::String damaged (const juce::String& detail);
    juce::String unsupportedEncoding (const juce::String& encoding);
    Inspection failed (ContainerKind kind, const juce::String& problem);

    // The checks on what any header describes; empty when it can be rendered.
    juce::String checkStreamShape (juce::int64 channels, double sampleRate);
    bool isReadableIntegerDepth (int bits);

    // Reads exactly "n" bytes at "position"; false when the file holds fewer.
    bool readAt (juce::FileInputStream& in, juce::int64 position, void* destination, int n);

    Inspection inspectWav (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head);
    Inspection inspectAiff (juce::FileInputStream& in, juce::int64 fileSize, const juce::uint8* head);
} // namespace brimelrender::inspection
