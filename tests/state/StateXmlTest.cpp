/*
 * Checks what statexml accepts as text, host blob or file, and that the blobs it writes match
 * JUCE's own. Refusal shows as a null pointer in each case. Limits are tested in pairs where
 * possible, with one input that just fits and one just beyond it, so that a shifted limit fails on
 * one side. Blobs are built by blobWithText and then altered, or written byte by byte where a
 * juce::String can't carry the content.
 */
#include "StateTestSupport.h"

#include "state/StateXml.h"

using namespace statetest;

namespace
{
    // Each level writes an opening and a closing tag, so depth 2 gives "<a><a></a></a>" with four
    // tags.
    juce::String nested (int depth)
    {
        return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
    }

    juce::File scratchFile()
    {
        // Tests run in parallel processes: a name only unique within one of
        // them let two tests write and delete the same file.
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("brimel-state-xml-" + juce::Uuid().toString() + ".brpreset");
    }
} // namespace

TEST (StateXml, ParsesAnOrdinaryState)
{
    const auto xml = statexml::parseText ("<?xml version=\"1.0\"?>\r\n<PARAMETERS resVer=\"6\">\r\n  <PARAM id=\"threshold\" value=\"-3\"/>\r\n</PARAMETERS>\r\n");
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // The line breaks and spaces around PARAM must not count as children of their own.
    EXPECT_EQ (xml->getNumChildElements(), 1);
}

// JUCE's parser recurses once per level; deep documents must be refused
// before they reach it.
TEST (StateXml, NestingBeyondTheTagLimitIsRefused)
{
    // maxTags / 2 levels hold at most maxTags tags and pass; one more level adds two tags and goes
    // over the limit.
    EXPECT_NE (statexml::parseText (nested (statexml::maxTags / 2)), nullptr);
    EXPECT_EQ (statexml::parseText (nested (statexml::maxTags / 2 + 1)), nullptr);
    EXPECT_EQ (statexml::parseText (juce::String::repeatedString ("<a>", 200000)), nullptr);
}

TEST (StateXml, DocumentTypeDeclarationsAreRefused)
{
    // The entity refers to itself, so expanding it would never end. The second text shows that
    // lower case is refused as well.
    EXPECT_EQ (statexml::parseText ("<!DOCTYPE a [<!ENTITY x \"&x;\">]><a b=\"&x;\"/>"), nullptr);
    EXPECT_EQ (statexml::parseText ("<!doctype a SYSTEM \"/etc/passwd\"><a>&x;</a>"), nullptr);
}

// JUCE's parser never returns from a processing instruction followed by text
// inside an element; only the leading declaration may be one.
TEST (StateXml, ProcessingInstructionsOtherThanTheDeclarationAreRefused)
{
    // Spaces may come before the declaration. The last line below shows that its place matters:
    // the same declaration after the root element is refused.
    EXPECT_NE (statexml::parseText ("  <?xml version=\"1.0\"?><a/>"), nullptr);
    EXPECT_EQ (statexml::parseText ("<a><?x?>b</a>"), nullptr);
    EXPECT_EQ (statexml::parseText ("<?xml version=\"1.0\"?><a><?x?>b</a>"), nullptr);
    EXPECT_EQ (statexml::parseText ("<a/><?xml version=\"1.0\"?>"), nullptr);
}

TEST (StateXml, TextBeyondTheSizeLimitIsRefused)
{
    const auto padding = [] (int bytes) { return juce::String::repeatedString (" ", bytes); };
    const juce::String shell = "<a></a>";
    // The padding follows the root element, where white space is allowed, so both texts are
    // well-formed and only their size decides. The shell takes 7 bytes and the padding fills the
    // rest up to the limit.
    EXPECT_NE (statexml::parseText (shell + padding (statexml::maxTextBytes - shell.length())), nullptr);
    EXPECT_EQ (statexml::parseText (shell + padding (statexml::maxTextBytes - shell.length() + 1)), nullptr);
}

TEST (StateXml, HostBlobReadsOnlyTheBytesPresent)
{
    const juce::String text = "<a b=\"1\"/>";
    auto blob = blobWithText (text);
    blob.setSize (8 + (size_t) text.length()); // no terminating zero
    // The count in the header now claims far more than the 10 bytes of text that follow. The
    // reader has to go by the size passed to it, or it would run past the end of the block.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian (0xffffffffu);

    const auto xml = statexml::parseHostBlob (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("b"), 1);
}

TEST (StateXml, HostBlobCutOffInsideACharacterIsRefused)
{
    // The data ends right after the lead byte of a four-byte sequence.
    const char bytes[] { 0x56, 0x43, 0x32, 0x21, 0x07, 0x00, 0x00, 0x00, '<', 'a', '/', '>', ' ', ' ', (char) 0xf0 };
    EXPECT_EQ (statexml::parseHostBlob (bytes, (int) sizeof (bytes)), nullptr);
    // Without the last byte the header still claims 7 bytes, but the 6 that are there are whole
    // characters, so the text is accepted.
    EXPECT_NE (statexml::parseHostBlob (bytes, (int) sizeof (bytes) - 1), nullptr);
}

// JUCE sizes a string by decoding it and then copies the raw bytes, so text
// that is not valid UTF-8 must never reach it.
TEST (StateXml, HostBlobThatIsNotValidUtf8IsRefused)
{
    const std::string invalid[] {
        "\xc0\x80",         // overlong zero
        "\xe0\x80\xaf",     // overlong slash
        "\x80",             // stray continuation byte
        "\xed\xa0\x80",     // surrogate
        "\xf4\x90\x80\x80", // above U+10FFFF
        "\xf8\x88\x80\x80\x80",
        "\xc3",             // cut off
    };
    for (const auto& bad : invalid)
    {
        // Kept in a std::string and written by hand, so that the bytes reach the blob exactly as
        // listed.
        const auto text = "<a b=\"" + bad + "\"/>";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        EXPECT_EQ (statexml::parseHostBlob (out.getData(), (int) out.getDataSize()), nullptr);
    }

    // The counterpart with well-formed sequences of two, three and four bytes, so that a check
    // refusing everything outside ASCII would fail here.
    const auto valid = blobWithText (juce::String (juce::CharPointer_UTF8 ("<a b=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"/>")));
    EXPECT_NE (statexml::parseHostBlob (valid.getData(), (int) valid.getSize()), nullptr);
}

TEST (StateXml, HostBlobTextEndsAtTheFirstZeroByte)
{
    auto blob = blobWithText ("<a/>");
    blob.append ("\xc0\x80 trailing bytes", 18);
    // The blob grows from 13 to 31 bytes and the count is raised to 23, so it covers the zero and
    // the invalid bytes behind it. The text is accepted only if reading and checking both stop at
    // the zero.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.getSize() - 8);
    EXPECT_NE (statexml::parseHostBlob (blob.getData(), (int) blob.getSize()), nullptr);
}

TEST (StateXml, HostBlobTooLargeIsRefused)
{
    // Well-formed, and 7 bytes over the limit because of the two tags.
    const auto text = "<a>" + juce::String::repeatedString ("x", statexml::maxTextBytes) + "</a>";
    const auto blob = blobWithText (text);
    EXPECT_EQ (statexml::parseHostBlob (blob.getData(), (int) blob.getSize()), nullptr);
}

TEST (StateXml, WrittenBlobIsJucesFormat)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("resVer", 6);
    juce::MemoryBlock ours, juces;
    // Leftover content shows that writeHostBlob replaces what the block holds; if it appended, the
    // comparison below would fail.
    ours.append ("stale", 5);
    statexml::writeHostBlob (xml, ours);
    juce::AudioProcessor::copyXmlToBinary (xml, juces);
    EXPECT_EQ (ours, juces);

    const auto back = juce::AudioProcessor::getXmlFromBinary (ours.getData(), (int) ours.getSize());
    ASSERT_NE (back, nullptr);
    // The false makes the order of the attributes count as well.
    EXPECT_TRUE (back->isEquivalentTo (&xml, false));
}

TEST (StateXml, FilesInUtf16WithByteOrderMarkAreRead)
{
    const auto file = scratchFile();
    const juce::String name (juce::CharPointer_UTF8 ("W\xc3\xa4rme"));
    // The two true arguments ask for UTF-16 and for the byte-order mark.
    ASSERT_TRUE (file.replaceWithText ("<PARAMETERS presetName=\"" + name + "\"/>", true, true, "\n"));

    const auto xml = statexml::parseFile (file);
    // Deleted before the assertions, so that a failing one, which leaves the test at once, doesn't
    // leave the file behind.
    file.deleteFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
}

TEST (StateXml, FilesThatAreNotValidUtf8AreNotRead)
{
    const auto file = scratchFile();
    ASSERT_TRUE (file.replaceWithData ("<a b=\"\xe9t\xe9\"/>", 11)); // Latin-1, not UTF-8
    EXPECT_EQ (statexml::parseFile (file), nullptr);

    // The size counts bytes: 3 for the mark, 2 for the accented letter and 9 for the rest.
    ASSERT_TRUE (file.replaceWithData ("\xef\xbb\xbf<a b=\"\xc3\xa9\"/>", 14)); // UTF-8 with byte-order mark
    EXPECT_NE (statexml::parseFile (file), nullptr);
    file.deleteFile();
}

TEST (StateXml, FilesAboveTheSizeLimitAreNotRead)
{
    const auto file = scratchFile();
    const auto text = "<a>" + juce::String::repeatedString ("x", statexml::maxTextBytes) + "</a>";
    ASSERT_TRUE (file.replaceWithText (text));

    EXPECT_EQ (statexml::parseFile (file), nullptr);
    file.deleteFile();
    EXPECT_EQ (statexml::parseFile (file), nullptr); // and a missing one
}
