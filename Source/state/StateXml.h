#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Turning stored bytes (host blobs, preset files) into XML, and the host blob
// layout. Stored bytes are untrusted and JUCE's parser is not built for
// hostile input: it recurses once per nesting level, expands DTD entities,
// loops forever on some processing instructions and overruns its buffer on
// invalid UTF-8. So a document is parsed only when it is valid UTF-8 (or
// UTF-16), small, holds a bounded number of tags, declares no DTD and has no
// processing instruction but the leading XML declaration. A state has about
// 30 tags and fits in 2 KB; anything far beyond that is not a state.
namespace statexml
{
    inline constexpr int maxTextBytes = 32 * 1024;
    inline constexpr int maxTags = 512; // counted as '<' characters, so it also bounds nesting

    // Parses text that passed the limits above; nullptr otherwise or when it is not XML.
    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text);

    // The XML in a blob of JUCE's binary XML layout (magic 0x21324356, 32-bit
    // length, UTF-8 text, zero byte). Reads only the bytes that are present,
    // whatever length the blob declares.
    std::unique_ptr<juce::XmlElement> parseHostBlob (const void* data, int sizeInBytes);

    // Writes the element as JUCE's copyXmlToBinary does, replacing the block's content.
    void writeHostBlob (const juce::XmlElement& xml, juce::MemoryBlock& destination);

    // The XML in a file: UTF-8 or UTF-16 with a byte-order mark, as JUCE reads
    // text files. A file above the size limit, or one that cannot be read, gives nullptr.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);
} // namespace statexml
