/*
 * Checks the state block exchanged with the host through getStateInformation() and
 * setStateInformation(). A block is four marker bytes, a little-endian length, the XML text and
 * one zero byte. The tests either carry a saved block from one processor to another or build one
 * by hand from stateXml(), then compare parameters, preset name and undo history. A restore
 * empties the undo history even when the block is refused.
 */
#include "StateTestSupport.h"

#include "ParameterTable.h"

using namespace statetest;

namespace
{
    class HostState : public ::testing::Test
    {
    protected:
        std::unique_ptr<DUVodADAudioProcessor> processor = makeProcessor();

        juce::MemoryBlock saved (DUVodADAudioProcessor& p)
        {
            juce::MemoryBlock blob;
            p.getStateInformation (blob);
            return blob;
        }

        void restore (DUVodADAudioProcessor& p, const juce::MemoryBlock& blob)
        {
            p.setStateInformation (blob.getData(), (int) blob.getSize());
        }

        static juce::String textOf (const juce::MemoryBlock& blob)
        {
            // The text starts after 8 header bytes and ends before the zero byte, so its length is
            // the size minus 9; the block must hold at least 9 bytes.
            return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
        }
    };

    // rootAttributes is joined straight to the root name and so needs its leading space; an empty
    // string leaves out resVer. The children go in unescaped.
    juce::String stateXml (const juce::String& root, const juce::String& children, const juce::String& rootAttributes = " resVer=\"6\"")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + rootAttributes + ">" + children + "</" + root + ">";
    }
} // namespace

TEST_F (HostState, BlobHasJucesBinaryXmlLayout)
{
    processor->presetManager.currentName = "Mastering";
    const auto blob = saved (*processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    ASSERT_GT (blob.getSize(), 9u);
    // The bytes V, C, 2 and ! are 0x56, 0x43, 0x32 and 0x21; read with the lowest byte first they
    // give 0x21324356.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<PARAMETERS resVer=\"6\" presetName=\"Mastering\">"));
}

TEST_F (HostState, ParametersAreListedInTableOrder)
{
    const auto xml = juce::parseXML (textOf (saved (*processor)));
    ASSERT_NE (xml, nullptr);
    // The count is settled first because the loop uses index to reach into rows() without a bound
    // check.
    ASSERT_EQ (xml->getNumChildElements(), (int) parametertable::rows().size());
    int index = 0;
    for (const auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), parametertable::rows()[(size_t) index++].id);
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
}

TEST_F (HostState, RoundTripRestoresValuesAndName)
{
    setValue (*processor, "threshold", -21.5f);
    setValue (*processor, "release", 750.0f);
    setValue (*processor, "bandsPerOct", 7.25f);
    setValue (*processor, "linkMode", 1.0f);
    setValue (*processor, "hugThreshold", 0.0f);
    processor->presetManager.currentName = "Session";

    const auto blob = saved (*processor);
    auto restored = makeProcessor();
    restore (*restored, blob);

    for (const auto& row : parametertable::rows())
        EXPECT_FLOAT_EQ (valueOf (*restored, row.id), valueOf (*processor, row.id)) << row.id;
    EXPECT_EQ (restored->presetManager.currentName, "Session");
    // Saving again must give the same bytes; the line after it shows that the restore renewed the
    // snapshot too.
    EXPECT_EQ (saved (*restored), blob);
    EXPECT_EQ (restored->presetManager.currentStateTree().toXmlString(), restored->presetManager.savedStateXml);
}

TEST_F (HostState, RestoreLeavesNothingToUndo)
{
    setValue (*processor, "threshold", -21.5f);
    const auto blob = saved (*processor);
    auto restored = makeProcessor();
    // This edit belongs to the state being replaced. Undoing it after the restore would mix old
    // and new settings, so the restore has to drop it.
    setValue (*restored, "output", 4.0f);
    ASSERT_TRUE (restored->undoManager.canUndo());

    restore (*restored, blob);
    EXPECT_FALSE (restored->undoManager.canUndo());
    EXPECT_FALSE (restored->undoManager.canRedo());
}

TEST_F (HostState, RestoreKeepsTheSlots)
{
    auto& presets = processor->presetManager;
    presets.setSlot (1);
    setValue (*processor, "threshold", -8.0f);
    const auto slotA = presets.slots[0];

    restore (*processor, blobWithText (stateXml ("PARAMETERS", "<PARAM id=\"threshold\" value=\"-30\"/>")));
    EXPECT_EQ (presets.activeSlot, 1);
    EXPECT_TRUE (presets.slots[0].isEquivalentTo (slotA));
}

TEST_F (HostState, RootNameIsComparedIgnoringCase)
{
    restore (*processor, blobWithText (stateXml ("parameters", "<PARAM id=\"threshold\" value=\"-30\"/>")));
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -30.0f);
}

TEST_F (HostState, BlobOfAnotherRootChangesNothing)
{
    setValue (*processor, "threshold", -5.0f);
    // Unlike a preset file, which loads under another root name, a host block with a foreign root
    // is refused as a whole. The edit to -5 stays, but its undo step is gone.
    restore (*processor, blobWithText (stateXml ("OTHERSTATE", "<PARAM id=\"threshold\" value=\"-30\"/>")));
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -5.0f);
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (HostState, OldResolutionIsConverted)
{
    // The empty last argument leaves out resVer. The old resolution 1 becomes bandsPerOct 3, and
    // mix 60 becomes depthAmt 60.
    restore (*processor, blobWithText (stateXml ("PARAMETERS", "<PARAM id=\"resolution\" value=\"1\"/><PARAM id=\"mix\" value=\"60\"/>", "")));
    EXPECT_FLOAT_EQ (valueOf (*processor, "bandsPerOct"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "depthAmt"), 60.0f);
}

TEST_F (HostState, DeclaredLengthBeyondTheDataReadsOnlyWhatIsPresent)
{
    const auto text = stateXml ("PARAMETERS", "<PARAM id=\"threshold\" value=\"-30\"/>", " resVer=\"6\" presetName=\"Long\"");
    auto blob = blobWithText (text);
    blob.removeSection (blob.getSize() - 1, 1); // no terminating zero either
    // The second 32-bit word is the length. 0xfffffff0 is far more than the block holds, and would
    // be -16 as a signed number, so the reader has to limit it to the bytes present.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0xfffffff0u);

    restore (*processor, blob);
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), -30.0f);
    EXPECT_EQ (processor->presetManager.currentName, "Long");
}

TEST_F (HostState, DeclaredLengthShorterThanTheTextReadsThatMany)
{
    // The length stops inside the document: a cut-off state applies nothing.
    const auto text = stateXml ("PARAMETERS", "<PARAM id=\"threshold\" value=\"-30\"/><PARAM id=\"output\" value=\"5\"/>");
    auto blob = blobWithText (text);
    // The text is plain ASCII, so the character index is also a byte count. The cut leaves the
    // threshold element whole but the root unclosed, and the threshold must still stay at 0.
    static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.indexOf ("<PARAM id=\"output\""));

    restore (*processor, blob);
    EXPECT_FLOAT_EQ (valueOf (*processor, "threshold"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "output"), 0.0f);
}

TEST_F (HostState, GarbageBlobsChangeNothingAndClearTheHistory)
{
    const auto validText = stateXml ("PARAMETERS", "<PARAM id=\"threshold\" value=\"-30\"/>");
    // The length is written as given, not measured, so a block can claim more or less than it
    // holds.
    auto withMagic = [] (juce::uint32 magic, juce::uint32 length, const std::string& bytes)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto valid = validText.toStdString();

    std::vector<std::pair<const char*, juce::MemoryBlock>> blobs;
    blobs.emplace_back ("empty", juce::MemoryBlock());
    blobs.emplace_back ("header only", juce::MemoryBlock (withMagic (0x21324356, 10, {}).getData(), 8));
    blobs.emplace_back ("wrong magic", withMagic (0x12345678, (juce::uint32) valid.size(), valid));
    blobs.emplace_back ("zero length", withMagic (0x21324356, 0, valid));
    blobs.emplace_back ("not xml", withMagic (0x21324356, 11, "hello world"));
    // Forty characters are the 38 of the XML declaration followed by <P.
    blobs.emplace_back ("cut off", withMagic (0x21324356, 40, valid.substr (0, 40)));
    blobs.emplace_back ("text only", withMagic (0x21324356, 5, "plain"));
    // No tag is closed here; a reader that recurses for each level has to give up before 100000 of
    // them use up the stack.
    blobs.emplace_back ("nested too deep", blobWithText (juce::String::repeatedString ("<PARAMETERS>", 100000)));
    blobs.emplace_back ("entity expansion", blobWithText ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\">]><PARAMETERS presetName=\"&a;\"/>"));
    blobs.emplace_back ("truncated utf-8 at the end", withMagic (0x21324356, 2, "<\xf0"));
    // Well-formed XML this time, but the number is too large to be finite, so the threshold is
    // skipped.
    blobs.emplace_back ("huge number", blobWithText (stateXml ("PARAMETERS", "<PARAM id=\"threshold\" value=\"1e99999999999\"/>")));

    juce::Random random (42);
    juce::MemoryBlock noise (4096);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    blobs.emplace_back ("noise", noise);

    setValue (*processor, "threshold", -5.0f);
    processor->presetManager.currentName = "Kept";
    const auto before = processor->presetManager.currentStateTree().toXmlString();

    for (const auto& [name, blob] : blobs)
    {
        setValue (*processor, "output", 1.0f); // leaves something to undo
        // Back to 0, so that the state equals before again while the history is not empty.
        setValue (*processor, "output", 0.0f);
        restore (*processor, blob);
        EXPECT_EQ (processor->presetManager.currentStateTree().toXmlString(), before) << name;
        EXPECT_EQ (processor->presetManager.currentName, "Kept") << name;
        EXPECT_FALSE (processor->undoManager.canUndo()) << name;
    }

    // A null pointer with a length, and a negative length, do not come out of restore(), so they
    // are passed directly.
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (validText.toRawUTF8(), -1);
    EXPECT_EQ (processor->presetManager.currentStateTree().toXmlString(), before);
}
