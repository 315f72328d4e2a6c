// Cue metadata at the edges of its 32-bit fields goes through a render with
// a defined result: cue points keep their order whatever the order field
// holds (the WAV writer steps from the largest order so far to the next
// default one, and at 0x7fffffff that step must wrap as the unsigned field
// does instead of overflowing), and a cue label whose length field is
// 0x80000000 reads to the end of the file (the reader takes the text's length
// from it), and a LIST chunk of cue texts whose end lies past the end of the
// file is read as far as the file goes (the reader once spun there for ever).
// The fuzz build, whose framework code is instrumented, stops at either
// overflow: fuzz/corpus/render-input holds these files.

#include "CraftedFiles.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace rendertest;

namespace
{
    constexpr int kFrames = 4800;

    juce::StringArray arguments (std::initializer_list<juce::String> items) { return juce::StringArray (items); }

    // A "cue " chunk with one cue point per order, identifiers 1, 2, 3...
    juce::MemoryBlock cueChunkWithOrders (const std::vector<juce::uint32>& orders)
    {
        crafted::Bytes b;
        b.u32 ((juce::uint32) orders.size());
        for (size_t i = 0; i < orders.size(); ++i)
            b.u32 ((juce::uint32) i + 1).u32 (orders[i]).tag ("data").u32 (0).u32 (0).u32 ((juce::uint32) i * 100);
        return b.block();
    }

    juce::StringPairArray metadataOf (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        return reader->metadataValues;
    }

    struct CueOrderCase
    {
        const char* name;
        std::vector<juce::uint32> orders;
    };

    void PrintTo (const CueOrderCase& c, std::ostream* os) { *os << c.name; }

    class CueOrder : public ::testing::TestWithParam<CueOrderCase> {};

    TEST_P (CueOrder, IsCopiedToTheRenderedFileUnchanged)
    {
        ScratchFolder scratch;
        const auto& orders = GetParam().orders;
        const auto bytes = crafted::simpleWav (kFrames, { { "cue ", cueChunkWithOrders (orders) } });
        ASSERT_TRUE (scratch.file ("cues.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = runRenderer (arguments ({ scratch.file ("cues.wav").getFullPathName(), "-o",
                                                   scratch.file ("out.wav").getFullPathName(), "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), kFrames);

        const auto metadata = metadataOf (scratch.file ("out.wav"));
        ASSERT_EQ (metadata["NumCuePoints"], juce::String ((int) orders.size()));
        for (size_t i = 0; i < orders.size(); ++i)
        {
            const auto cue = "Cue" + juce::String ((int) i);
            EXPECT_EQ (metadata[cue + "Order"], juce::String (orders[i])) << cue;
            EXPECT_EQ (metadata[cue + "Identifier"], juce::String ((int) i + 1)) << cue;
            EXPECT_EQ (metadata[cue + "Offset"], juce::String ((int) i * 100)) << cue;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Renderer, CueOrder, ::testing::Values (
        CueOrderCase { "LargestSignedOrder", { 0x7fffffffu } },
        CueOrderCase { "LargestSignedOrderThenSmallerOnes", { 0x7fffffffu, 5u, 0u } },
        CueOrderCase { "OrdersAcrossTheSignBoundary", { 0x7ffffffeu, 0x7fffffffu, 0x80000000u, 0xffffffffu } },
        CueOrderCase { "OrdinaryOrders", { 0u, 1u, 2u } }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    // A LIST adtl chunk whose second label starts inside the chunk and whose
    // length field, 0x80000000, reaches past the end of the file.
    TEST (Renderer, CueLabelWithATwoGigabyteLengthReadsToTheEndOfTheFile)
    {
        ScratchFolder scratch;
        crafted::Bytes list;
        list.tag ("adtl").tag ("labl").u32 (6).u32 (1).u8 ('a').u8 ('b').tag ("labl").u32 (0x80000000u);
        auto bytes = crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 16) },
                                          { "data", crafted::pcm16Frames (kFrames, 1) },
                                          { "LIST", list.block(), 20, false } });
        ASSERT_TRUE (scratch.file ("label.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = runRenderer (arguments ({ scratch.file ("label.wav").getFullPathName(), "-o",
                                                   scratch.file ("out.wav").getFullPathName(), "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), kFrames);

        const auto metadata = metadataOf (scratch.file ("out.wav"));
        EXPECT_EQ (metadata["NumCueLabels"], "2");
        EXPECT_EQ (metadata["CueLabel0Identifier"], "1");
        EXPECT_EQ (metadata["CueLabel0Text"], "ab");
        EXPECT_EQ (metadata["CueLabel1Text"], "");
    }

    // The last chunk, a LIST of cue texts with an odd size, lacks its pad
    // byte: its end lies one byte past the end of the file, and the byte
    // after its label is too short for another entry.
    TEST (Renderer, CueTextsEndingPastTheEndOfTheFileAreReadAsFarAsItGoes)
    {
        ScratchFolder scratch;
        crafted::Bytes list;
        list.tag ("adtl").tag ("labl").u32 (6).u32 (1).u8 ('a').u8 ('b').u8 ('x');
        auto bytes = crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 16) },
                                          { "data", crafted::pcm16Frames (kFrames, 1) },
                                          { "LIST", list.block(), -1, false } });
        ASSERT_TRUE (scratch.file ("texts.wav").replaceWithData (bytes.getData(), bytes.getSize()));

        const auto run = runRenderer (arguments ({ scratch.file ("texts.wav").getFullPathName(), "-o",
                                                   scratch.file ("out.wav").getFullPathName(), "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), kFrames);
        const auto metadata = metadataOf (scratch.file ("out.wav"));
        EXPECT_EQ (metadata["NumCueLabels"], "1");
        EXPECT_EQ (metadata["CueLabel0Text"], "ab");
    }

    // A cue written without an order gets the one after the largest so far;
    // after 0x7fffffff that is 0x80000000, and the one after it 0x80000001.
    TEST (WavCueWriter, DefaultOrderAfterTheLargestSignedOneWrapsAsTheUnsignedField)
    {
        juce::StringPairArray metadata;
        metadata.set ("NumCuePoints", "3");
        for (int i = 0; i < 3; ++i)
        {
            metadata.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
            metadata.set ("Cue" + juce::String (i) + "Offset", juce::String (i * 100));
        }
        metadata.set ("Cue0Order", "2147483647");

        juce::MemoryBlock written;
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (written, false),
                                                                                   48000.0, 1, 16, metadata, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> silence (1, 64);
            silence.clear();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (silence, 0, 64));
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (written, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->metadataValues["Cue0Order"], "2147483647");
        EXPECT_EQ (reader->metadataValues["Cue1Order"], "2147483648");
        EXPECT_EQ (reader->metadataValues["Cue2Order"], "2147483649");
    }
} // namespace
