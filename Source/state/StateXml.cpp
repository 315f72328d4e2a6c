#include "StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace statexml
{

namespace
{
    constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"
    constexpr int blobHeaderBytes = 8;

    // JUCE's parser loops forever on a processing instruction inside an
    // element followed by text (<a><?x?>b</a>); a state has none beyond the
    // XML declaration at the very start.
    bool onlyLeadingDeclaration (const juce::String& text)
    {
        const int first = text.indexOf ("<?");
        if (first < 0)
            return true;
        return text.substring (0, first).trim().isEmpty() && text.indexOf (first + 2, "<?") < 0;
    }

    bool withinLimits (const juce::String& text)
    {
        if ((int) text.getNumBytesAsUTF8() > maxTextBytes || text.containsIgnoreCase ("<!DOCTYPE")
            || ! onlyLeadingDeclaration (text))
            return false;

        int tags = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() == '<' && ++tags > maxTags)
                return false;
        return true;
    }

    // Strict UTF-8: no stray continuation bytes, overlong forms, surrogates or
    // values above U+10FFFF. JUCE sizes a string by decoding it but copies
    // the raw bytes, so anything else would overrun its buffer.
    bool isValidUtf8 (const juce::uint8* bytes, size_t numBytes)
    {
        size_t i = 0;
        while (i < numBytes)
        {
            const juce::uint8 lead = bytes[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 lowest = 0;
            juce::uint32 codePoint = 0;
            if ((lead & 0xe0) == 0xc0)      { extra = 1; lowest = 0x80;    codePoint = lead & 0x1fu; }
            else if ((lead & 0xf0) == 0xe0) { extra = 2; lowest = 0x800;   codePoint = lead & 0x0fu; }
            else if ((lead & 0xf8) == 0xf0) { extra = 3; lowest = 0x10000; codePoint = lead & 0x07u; }
            else                            return false;

            if (numBytes - i <= (size_t) extra)
                return false;
            for (int k = 1; k <= extra; ++k)
            {
                const juce::uint8 next = bytes[i + (size_t) k];
                if ((next & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;
            i += (size_t) extra + 1;
        }
        return true;
    }

    // The text up to the first zero byte; empty when it is too long or not valid UTF-8.
    juce::String textFromUtf8 (const char* bytes, size_t numBytes)
    {
        const auto* begin = reinterpret_cast<const juce::uint8*> (bytes);
        const auto length = (size_t) (std::find (begin, begin + numBytes, (juce::uint8) 0) - begin);
        if (length == 0 || length > (size_t) maxTextBytes || ! isValidUtf8 (begin, length))
            return {};
        return juce::String::fromUTF8 (bytes, (int) length);
    }

    // As JUCE reads text files: UTF-16 after its byte-order mark, otherwise
    // UTF-8 with or without one.
    juce::String textFromFileBytes (const juce::MemoryBlock& block)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        const auto size = block.getSize();
        if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
            return juce::String::createStringFromData (bytes, (int) size);

        const size_t skip = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes) ? 3 : 0;
        return textFromUtf8 (bytes + skip, size - skip);
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseText (const juce::String& text)
{
    if (text.isEmpty() || ! withinLimits (text))
        return nullptr;
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseHostBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= blobHeaderBytes)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return nullptr;

    const auto declaredLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength == 0)
        return nullptr;

    const auto presentLength = juce::jmin (declaredLength, (size_t) (sizeInBytes - blobHeaderBytes));
    return parseText (textFromUtf8 (bytes + blobHeaderBytes, presentLength));
}

void writeHostBlob (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (xml, destination);
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    // Read one byte beyond the limit to tell a large file from one at the limit.
    juce::MemoryBlock bytes;
    const auto numRead = in.readIntoMemoryBlock (bytes, maxTextBytes + 1);
    if (numRead > (size_t) maxTextBytes || ! in.isExhausted() || in.getStatus().failed())
        return nullptr;

    return parseText (textFromFileBytes (bytes));
}

} // namespace statexml
