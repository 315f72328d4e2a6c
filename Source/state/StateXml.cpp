#include "StateXml.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace StateXml
{

namespace
{
    constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!"
    constexpr int blobHeaderBytes = 8;

    bool withinLimits (const juce::String& text)
    {
        if ((int) text.getNumBytesAsUTF8() > maxTextBytes || text.containsIgnoreCase ("<!DOCTYPE"))
            return false;

        int tags = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() == '<' && ++tags > maxTags)
                return false;
        return true;
    }

    // JUCE's UTF-8 decoder reads past a truncated multi-byte sequence at the end
    // of its input; decoding from a zero-terminated copy keeps it in bounds.
    juce::String textFromUtf8 (const char* bytes, size_t numBytes)
    {
        juce::MemoryBlock copy (numBytes + 4, true);
        copy.copyFrom (bytes, 0, numBytes);
        return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (copy.getData())));
    }

    // As JUCE decodes text files (byte-order marks for UTF-16 and UTF-8), from a padded copy.
    juce::String textFromFileBytes (const juce::MemoryBlock& bytes)
    {
        juce::MemoryBlock padded (bytes.getSize() + 4, true);
        padded.copyFrom (bytes.getData(), 0, bytes.getSize());
        return juce::String::createStringFromData (padded.getData(), (int) bytes.getSize());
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
    if (presentLength > (size_t) maxTextBytes)
        return nullptr;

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
    if (numRead > (size_t) maxTextBytes || in.isExhausted() == false)
        return nullptr;

    return parseText (textFromFileBytes (bytes));
}

} // namespace StateXml
