// brimel-render given files that lie: damaged or cut headers, chunks with
// impossible sizes or counts, encodings it cannot decode, files named as
// another format, hostile presets. Every one is refused with a message naming
// the real reason, or rendered as far as its data goes with a warning; none
// crashes, hangs, bloats or leaves a file behind.

#include "CraftedFiles.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace rendertest;
using crafted::Chunk;

namespace
{
    // Each braced item becomes a juce::String of its own, so a call can mix literals such as "-o"
    // with full paths, and a path containing spaces stays one entry of the array.
    juce::StringArray args (std::initializer_list<juce::String> items) { return juce::StringArray (items); }

    // ASSERT_TRUE returns only from the function it stands in. After a failed write the calling
    // test is marked as failed but still runs on, without the input it expected.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize())) << file.getFullPathName();
    }

    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning
        // void. A failed load is recorded and the caller still gets a block, whose contents mean
        // nothing then.
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes;
    }

    // Copies the start of a block to imitate a file that was cut short. The count is clamped to
    // the block's size, so asking for too much gives a full copy instead of reading past the end.
    juce::MemoryBlock firstBytes (const juce::MemoryBlock& bytes, size_t count)
    {
        return { bytes.getData(), juce::jmin (count, bytes.getSize()) };
    }

    // A real FLAC file of "frames" stereo 16-bit frames at 48 kHz, written by the FLAC encoder.
    juce::MemoryBlock flacBytes (const ScratchFolder& scratch, int frames)
    {
        const auto file = scratch.file ("source.flac");
        writeAudio (file, resonantSignal (2, frames, 48000.0, 7), 48000.0, 16);
        auto bytes = fileBytes (file);
        // The encoder needed a file, but the cases need only its bytes. With the source removed,
        // the scratch folder holds nothing but what the test itself puts there.
        file.deleteFile();
        return bytes;
    }

    // The STREAMINFO fields packed after the block sizes: rate (20 bits),
    // channels - 1 (3), bits - 1 (5), total samples (36).
    constexpr size_t kStreamInfoPacked = 18;

    // Overwrites the 36-bit frame count in place and leaves the audio frames as they are, so
    // header and data disagree. Bits of the total above the 36th are dropped by the mask below.
    void setFlacTotalSamples (juce::MemoryBlock& flac, juce::uint64 total)
    {
        // Byte 18 is where the packed fields start: 4 bytes of "fLaC", 4 of block header, then 10
        // of block and frame sizes. STREAMINFO has to be the first metadata block for this to
        // hold.
        auto* p = static_cast<juce::uint8*> (flac.getData()) + kStreamInfoPacked;
        // This byte is shared: its upper half holds the low four bits of the sample size and must
        // survive, its lower half the top four bits of the total.
        p[3] = (juce::uint8) ((p[3] & 0xf0) | ((total >> 32) & 0x0f));
        // The other 32 bits follow with the highest byte first. A total of 19200 (0x4B00) gives
        // the bytes 00 00 4B 00.
        for (int i = 0; i < 4; ++i)
            p[4 + i] = (juce::uint8) (total >> (24 - 8 * i));
    }

    // The reverse of setFlacTotalSamples: the low half of the shared byte comes first, then four
    // bytes are shifted in below it. For 9600 frames the last two bytes are 25 80, giving 0x2580.
    juce::uint64 flacTotalSamples (const juce::MemoryBlock& flac)
    {
        const auto* p = static_cast<const juce::uint8*> (flac.getData()) + kStreamInfoPacked;
        juce::uint64 total = p[3] & 0x0f;
        for (int i = 0; i < 4; ++i)
            total = (total << 8) | p[4 + i];
        return total;
    }

    // Changes only what the header claims; the encoded frames keep the sample size they were
    // written with. Bits must be 1 to 32, since a larger value would spill into the channel bits
    // beside the field.
    void setFlacBitsPerSample (juce::MemoryBlock& flac, int bits)
    {
        auto* p = static_cast<juce::uint8*> (flac.getData()) + kStreamInfoPacked;
        // The field stores the size minus one in five bits, split over two bytes. For 24 the code
        // is 23 (binary 10111): the leading 1 goes to the lowest bit of p[2] and 0111 to the upper
        // half of p[3]. The masks keep the rate and channel bits in p[2] and the top of the frame
        // count in p[3].
        const int code = bits - 1;
        p[2] = (juce::uint8) ((p[2] & 0xfe) | (code >> 4));
        p[3] = (juce::uint8) ((p[3] & 0x0f) | ((code & 0x0f) << 4));
    }

    // Largest absolute sample over all channels, or 0 when there are none. The tests compare it
    // with 0.01 to tell rendered audio from silence of the right length.
    double peakOf (const Audio& audio)
    {
        double peak = 0.0;
        for (int ch = 0; ch < audio.samples.getNumChannels(); ++ch)
            peak = juce::jmax (peak, (double) audio.samples.getMagnitude (ch, 0, audio.samples.getNumSamples()));
        return peak;
    }

    // ---------------------------------------------------------------------------------------------

    struct RefusedFile
    {
        // Becomes the last part of the test's name, so it must be unique within its table and made
        // of letters, digits and underscores only.
        const char* name;
        const char* fileName;
        // A plain function pointer, which a lambda converts to only if it captures nothing. The
        // bytes are therefore built when the test runs, with the scratch folder passed in for
        // cases that need the encoder, and not when the table is registered.
        juce::MemoryBlock (*make) (const ScratchFolder&);
        const char* fragment;       // the message names the reason
        const char* notInMessage;   // and not this (nullptr: no check)
    };

    // GoogleTest finds this overload through the argument's type and uses it to show the
    // parameter. Without it a case would be shown as a dump of the struct's raw bytes.
    void PrintTo (const RefusedFile& c, std::ostream* os) { *os << c.name; }

    // The empty fixture only ties the parameter type to the suite; all set-up happens in the test
    // body, so each case gets a scratch folder of its own.
    class RefusedInput : public ::testing::TestWithParam<RefusedFile> {};

    TEST_P (RefusedInput, ExitsWithOneNamingTheReasonAndWritesNothing)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        writeBytes (scratch.file (c.fileName), c.make (scratch));
        // Taken after the input is written, so the input belongs to the expected state. The
        // comparison at the end then notices an output, a leftover temporary file or a vanished
        // input alike.
        const auto before = scratch.entries();

        const auto run = runRenderer (args ({ scratch.file (c.fileName).getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName() }));
        EXPECT_EQ (run.exitCode, 1) << run.output;
        // The exit code alone would also accept a refusal for some unrelated cause, so the text
        // has to name the defect that was built into the file.
        EXPECT_TRUE (run.output.contains (c.fragment)) << run.output;
        if (c.notInMessage != nullptr)
        {
            // Rules out a message that is misleading although it contains the right words, such as
            // a vague "empty, damaged", or a channel count of 4294967295, which is -1 taken as an
            // unsigned 32-bit number.
            EXPECT_FALSE (run.output.contains (c.notInMessage)) << run.output;
        }
        EXPECT_EQ (scratch.entries(), before) << "nothing may be written";
    }

    // Being a namespace-scope variable, it can be called inside the table's lambdas without a
    // capture, which would stop them from converting to function pointers.
    const auto kTone = [] { return crafted::pcm16Frames (4800, 1); };

    // Offsets in the expected messages follow from the chunk layout. A WAV has 12 bytes of RIFF
    // header and 8 + 16 of fmt chunk, so the next chunk starts at byte 36: a cut there leaves no
    // data chunk, a cut at 40 leaves half of its 8-byte header. In AIFF the COMM body has 18
    // bytes, hence 12 + 8 + 18 = 38. A RIFF size of 28 does not count the first 8 bytes, so it
    // ends the file at 36.
    INSTANTIATE_TEST_SUITE_P (Renderer, RefusedInput, ::testing::Values (
        RefusedFile { "WavCutInsideTheDataHeader", "cut.wav",
                      [] (const ScratchFolder&) { return firstBytes (crafted::simpleWav (4800), 40); },
                      "ends inside the header of its audio data chunk", nullptr },
        RefusedFile { "WavCutAfterTheFormat", "cut.wav",
                      [] (const ScratchFolder&) { return firstBytes (crafted::simpleWav (4800), 36); },
                      "has no audio data chunk", nullptr },
        RefusedFile { "WavChunkClaimingMoreThanTheFile", "huge.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 16) },
                                                                              { "LIST", juce::MemoryBlock (12, true), 0x7ffffff0 },
                                                                              { "data", kTone() } }); },
                      "'LIST' chunk at byte 36 claims 2147483632 bytes", nullptr },
        RefusedFile { "WavCueLabelLargerThanItsList", "label.wav",
                      [] (const ScratchFolder&)
                      {
                          // The false size sits one level down, inside the list: labl claims
                          // 0x80000000 bytes, but only a 4-byte number and the four letters of
                          // "mark" follow. Checking the outer chunks against the file's length is
                          // not enough to find it.
                          crafted::Bytes list;
                          list.tag ("adtl").tag ("labl").u32 (0x80000000u).u32 (1).tag ("mark");
                          return crafted::simpleWav (4800, { { "LIST", list.block() } });
                      },
                      "cue text 'labl' at byte", nullptr },
        RefusedFile { "WavDataBeforeFormat", "order.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "data", kTone() }, { "fmt ", crafted::wavFormat (1, 1, 48000, 16) } }); },
                      "comes before the fmt chunk", nullptr },
        RefusedFile { "WavOddChunkWithoutPadByte", "odd.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 16) },
                                                                              { "note", juce::MemoryBlock (3, true), -1, false },
                                                                              { "data", kTone() } }); },
                      "pad byte", nullptr },
        RefusedFile { "WavRiffSizeEndsBeforeTheData", "short.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 16) }, { "data", kTone() } }, 28); },
                      "RIFF header says the file ends at byte 36", nullptr },
        RefusedFile { "WavFrameSizeContradictsBitDepth", "bits.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 48000, 24, 2) }, { "data", kTone() } }); },
                      "a frame of 1 x 24-bit samples takes 3 bytes, but it says 2", nullptr },
        RefusedFile { "WavDoubleFloat", "double.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (3, 1, 48000, 64) }, { "data", juce::MemoryBlock (800, true) } }); },
                      "uses 64-bit float samples, which cannot be read", "empty, damaged" },
        RefusedFile { "WavALaw", "alaw.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (6, 1, 8000, 8) }, { "data", juce::MemoryBlock (800, true) } }); },
                      "uses A-law compression", "empty, damaged" },
        RefusedFile { "WavImaAdpcm", "adpcm.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (0x11, 1, 8000, 4, 256) }, { "data", juce::MemoryBlock (512, true) } }); },
                      "uses IMA ADPCM compression", "empty, damaged" },
        RefusedFile { "WavAllChannelBitsSet", "channels.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 65535, 48000, 16, 0xfffe) }, { "data", kTone() } }); },
                      "has 65535 channels", "4294967295" },
        RefusedFile { "WavRateBelowTheRange", "slow.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 999, 16) }, { "data", kTone() } }); },
                      "999 Hz; the renderer takes 1000 Hz to 768000 Hz", nullptr },
        RefusedFile { "WavRateAboveTheRange", "fast.wav",
                      [] (const ScratchFolder&) { return crafted::riffFile ({ { "fmt ", crafted::wavFormat (1, 1, 768001, 16) }, { "data", kTone() } }); },
                      "768001 Hz; the renderer takes 1000 Hz to 768000 Hz", nullptr },
        RefusedFile { "AifcALaw", "alaw.aifc",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 800, 16, 8000.0, "alaw") },
                                                                              { "SSND", crafted::aiffSoundData (800, 1) } }, "AIFC"); },
                      "uses A-law compression", nullptr },
        RefusedFile { "AiffNegativeChannelCount", "minus.aiff",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (-1, 800, 16, 48000.0) },
                                                                              { "SSND", crafted::aiffSoundData (800, 1) } }); },
                      "gives -1 channels", "4294967295" },
        RefusedFile { "AiffChunkClaimingMoreThanTheFile", "huge.aiff",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 800, 16, 48000.0) },
                                                                              { "ANNO", juce::MemoryBlock (12, true), 0x7ffffff0 },
                                                                              { "SSND", crafted::aiffSoundData (800, 1) } }); },
                      "'ANNO' chunk at byte 38 claims 2147483632 bytes", nullptr },
        RefusedFile { "AiffOddChunkWithoutPadByte", "odd.aiff",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 800, 16, 48000.0) },
                                                                              { "ANNO", juce::MemoryBlock (3, true), -1, false },
                                                                              { "SSND", crafted::aiffSoundData (800, 1) } }); },
                      "pad byte", nullptr },
        RefusedFile { "AiffMarkerCountBeyondItsChunk", "markers.aiff",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 800, 16, 48000.0) },
                                                                              { "MARK", crafted::Bytes (true).u16 (1000).block() },
                                                                              { "SSND", crafted::aiffSoundData (800, 1) } }); },
                      "'MARK' chunk announces 1000 entries but has room for 0", nullptr },
        RefusedFile { "AiffSoundBeforeItsCommonChunk", "order.aiff",
                      [] (const ScratchFolder&) { return crafted::aiffFile ({ { "SSND", crafted::aiffSoundData (800, 1) },
                                                                              { "COMM", crafted::aiffCommon (1, 800, 16, 48000.0) } }); },
                      "sound data before the COMM chunk", nullptr },
        RefusedFile { "FlacCorruptFrameInTheMiddle", "broken.flac",
                      [] (const ScratchFolder& s)
                      {
                          auto flac = flacBytes (s, 96000);
                          auto* p = static_cast<juce::uint8*> (flac.getData());
                          // XOR with a non-zero value is certain to change each of the 64 bytes,
                          // whereas writing a fixed value could match what was there. The header
                          // and the end of the file stay intact, so this is damage and not the
                          // truncation that is rendered with a warning further down. The range
                          // needs a file of at least 128 bytes.
                          for (size_t i = flac.getSize() / 2; i < flac.getSize() / 2 + 64; ++i)
                              p[i] ^= 0x5a;
                          return flac;
                      },
                      "is damaged", nullptr },
        RefusedFile { "FlacHeaderWithTheWrongBitDepth", "bits.flac",
                      [] (const ScratchFolder& s)
                      {
                          auto flac = flacBytes (s, 9600);
                          // flacBytes encodes 16-bit samples, so after this the header and the
                          // frames contradict each other while each still looks valid on its own.
                          setFlacBitsPerSample (flac, 24);
                          return flac;
                      },
                      "its header says 24-bit samples but its audio frames hold 16-bit samples", nullptr },
        RefusedFile { "PlainText", "text.wav",
                      [] (const ScratchFolder&) { return juce::MemoryBlock ("nothing but words here, no audio", 32); },
                      "is not WAV, AIFF or FLAC", nullptr }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    // ---------------------------------------------------------------------------------------------

    struct ByContent
    {
        const char* name;
        // The extension contradicts the content in every row but "Aifc", so a choice made by file
        // name would pick the wrong decoder.
        const char* inputName;
        const char* outputName;
        juce::MemoryBlock (*make) (const ScratchFolder&);
        // Frames put into the input and expected unchanged in the output, which works only because
        // the test renders with a tail of 0.
        int frames;
        // The format name read back from the output file, not from the input. That the input was
        // recognised shows in the exit code, the frame count and the peak.
        const char* formatName;
    };

    void PrintTo (const ByContent& c, std::ostream* os) { *os << c.name; }

    class FormatByContent : public ::testing::TestWithParam<ByContent> {};

    TEST_P (FormatByContent, IsReadWhateverTheFileIsCalled)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        writeBytes (scratch.file (c.inputName), c.make (scratch));

        const auto run = runRenderer (args ({ scratch.file (c.inputName).getFullPathName(), "-o", scratch.file (c.outputName).getFullPathName(),
                                              "--tail", "0" }));
        // Stops here on failure, since the checks below need an output file to read.
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (scratch.file (c.outputName));
        EXPECT_EQ (rendered.formatName, c.formatName);
        EXPECT_EQ (rendered.frames(), c.frames);
        // A right name and length could still belong to a silent file; a peak above 0.01 shows
        // that samples were decoded.
        EXPECT_GT (peakOf (rendered), 0.01);
    }

    // All suites here share the prefix "Renderer", which GoogleTest puts before the suite name, so
    // the filter Renderer* selects them together with the plain tests of that name.
    INSTANTIATE_TEST_SUITE_P (Renderer, FormatByContent, ::testing::Values (
        ByContent { "FlacNamedWav", "take.wav", "out.flac", [] (const ScratchFolder& s) { return flacBytes (s, 4800); }, 4800, "FLAC file" },
        ByContent { "AiffNamedWav", "take.wav", "out.aiff",
                    [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 800, 16, 48000.0) },
                                                                            { "SSND", crafted::aiffSoundData (800, 1) } }); },
                    800, "AIFF file" },
        ByContent { "Aifc", "take.aifc", "out.aiff",
                    [] (const ScratchFolder&) { return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (2, 900, 16, 44100.0, "NONE") },
                                                                            { "SSND", crafted::aiffSoundData (900, 2) } }, "AIFC"); },
                    900, "AIFF file" },
        ByContent { "WavNamedFlac", "take.flac", "out.wav", [] (const ScratchFolder&) { return crafted::simpleWav (700); }, 700, "WAV file" }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    // ---------------------------------------------------------------------------------------------

    struct LyingLength
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock (*make) (const ScratchFolder&);
        // What the file really holds, which is what the output must have; the larger number in its
        // header appears only in the warning.
        juce::int64 framesPresent;
        const char* warning;
    };

    void PrintTo (const LyingLength& c, std::ostream* os) { *os << c.name; }

    class LyingLengthHeader : public ::testing::TestWithParam<LyingLength> {};

    TEST_P (LyingLengthHeader, IsRenderedAsFarAsTheDataGoesWithAWarning)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        writeBytes (scratch.file (c.fileName), c.make (scratch));
        // The output takes over the input's extension, so long.flac is rendered to out.flac and
        // long.aiff to out.aiff. No input in the table may be called "out", or both paths would be
        // the same.
        const auto output = scratch.file (juce::String ("out") + scratch.file (c.fileName).getFileExtension());

        const auto run = runRenderer (args ({ scratch.file (c.fileName).getFullPathName(), "-o", output.getFullPathName(), "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // Both parts are needed: the numbers show that the mismatch was understood, the word
        // "warning" that it was reported as one although the run succeeded.
        EXPECT_TRUE (run.output.contains ("warning") && run.output.contains (c.warning)) << run.output;
        const auto rendered = readAudio (output);
        // Trusting the header would show here as a longer file, for example 19200 frames instead
        // of 9600.
        EXPECT_EQ (rendered.frames(), c.framesPresent);
        EXPECT_GT (peakOf (rendered), 0.01) << "the audio that is there is rendered, not silence";
    }

    INSTANTIATE_TEST_SUITE_P (Renderer, LyingLengthHeader, ::testing::Values (
        LyingLength { "FlacAnnouncingThe36BitMaximum", "long.flac",
                      [] (const ScratchFolder& s)
                      {
                          auto flac = flacBytes (s, 9600);
                          // All 36 bits set, 68719476735. The ull suffix matters, because shifting
                          // a 32-bit int by 36 is undefined.
                          setFlacTotalSamples (flac, (1ull << 36) - 1);
                          return flac;
                      },
                      9600, "announces 68719476735 sample frames but only 9600 are present" },
        LyingLength { "FlacAnnouncingTwiceItsFrames", "twice.flac",
                      [] (const ScratchFolder& s)
                      {
                          auto flac = flacBytes (s, 9600);
                          // The old count is read before the header is changed. Doubling what the
                          // encoder wrote turns 9600 into the 19200 that the warning must quote.
                          setFlacTotalSamples (flac, 2 * flacTotalSamples (flac));
                          return flac;
                      },
                      9600, "announces 19200 sample frames but only 9600 are present" },
        LyingLength { "AiffAnnouncingMoreThanItsSoundChunk", "long.aiff",
                      [] (const ScratchFolder&)
                      {
                          // COMM promises 5000 mono 16-bit frames, or 10000 bytes, while the sound
                          // chunk has 800, or 1600 bytes. The text chunk behind it matters: a
                          // reader that goes by the promise would run on into those words and take
                          // them for samples.
                          return crafted::aiffFile ({ { "COMM", crafted::aiffCommon (1, 5000, 16, 48000.0) },
                                                      { "SSND", crafted::aiffSoundData (800, 1) },
                                                      { "ANNO", juce::MemoryBlock ("trailing words here", 19) } });
                      },
                      800, "announces 5000 sample frames but only 800 are present" }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    TEST (Renderer, TruncatedFlacRendersTheFramesThatArriveWithAWarning)
    {
        ScratchFolder scratch;
        const auto whole = flacBytes (scratch, 96000);
        // Multiplied before dividing, as 6 / 10 alone is 0 in integer arithmetic. The cut falls
        // wherever 60 % of the bytes end, most likely inside a compressed frame.
        writeBytes (scratch.file ("cut.flac"), firstBytes (whole, whole.getSize() * 6 / 10));

        const auto run = runRenderer (args ({ scratch.file ("cut.flac").getFullPathName(), "-o", scratch.file ("out.flac").getFullPathName(),
                                              "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("truncated")) << run.output;
        const auto rendered = readAudio (scratch.file ("out.flac"));
        // Compressed frames differ in size, so 60 % of the bytes is only roughly 60 % of the
        // audio. The limits are 48000 and 67200 frames around an expected 57600, and the upper one
        // also fails an output padded to the announced 96000.
        EXPECT_GT (rendered.frames(), 96000 / 2);
        EXPECT_LT (rendered.frames(), 96000 * 7 / 10);
        // The last rendered frames carry the signal too: nothing was filled in with silence.
        const int lastBlock = 512;
        // The louder of the two channels over the last 512 frames; flacBytes makes stereo files,
        // so channels 0 and 1 both exist.
        const auto tail = juce::jmax (rendered.samples.getMagnitude (0, (int) rendered.frames() - lastBlock, lastBlock),
                                      rendered.samples.getMagnitude (1, (int) rendered.frames() - lastBlock, lastBlock));
        EXPECT_GT (tail, 0.01f);
    }

    // ---------------------------------------------------------------------------------------------

    // JUCE's cue writer sizes its chunk from the count the reader copied, so a
    // lying count must never reach it: the cue points that are really there
    // stay, and nothing more is written.
    struct CueCase
    {
        // The number written into the chunk. The chunk itself holds two cue points in every case,
        // so only the first row tells the truth.
        juce::uint32 declaredCount;
        int keptCount; // JUCE's reader takes none when the count's top bit is set
    };

    class CueCount : public ::testing::TestWithParam<CueCase> {};

    TEST_P (CueCount, KeepsTheCuesThatArePresentAndNothingMore)
    {
        ScratchFolder scratch;
        writeBytes (scratch.file ("cues.wav"), crafted::simpleWav (4800, { { "cue ", crafted::cueChunk (GetParam().declaredCount, 2) } }));

        const auto run = runRenderer (args ({ scratch.file ("cues.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // 4800 frames of two bytes are 9600 bytes, so 16 KiB leaves room for headers and two cue
        // points but not for a chunk sized from one of the large counts.
        EXPECT_LT (scratch.file ("out.wav").getSize(), 16 * 1024);
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), 4800);

        juce::WavAudioFormat wav;
        // The reader is opened directly because the cue points are in its metadata. release()
        // hands the stream over: the reader owns it on success, and the true makes JUCE delete it
        // if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (scratch.file ("out.wav").createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        const int kept = GetParam().keptCount;
        // Metadata values are strings, and the key may be absent when there are no cue points, so
        // the default "0" makes the case that keeps none compare equal.
        EXPECT_EQ (reader->metadataValues.getValue ("NumCuePoints", "0"), juce::String (kept));
        if (kept == 2)
        {
            // Cue keys count from zero, so this is the second and last real cue point. Its offset
            // shows that the content survived and not only the count; with none kept there is no
            // such key to look at.
            EXPECT_EQ (reader->metadataValues["Cue1Offset"], "100");
        }
        // An exact list, so a temporary file left beside the output fails the test too.
        EXPECT_EQ (scratch.entries(), juce::StringArray ({ "cues.wav", "out.wav" }));
    }

    // A cue entry takes 24 bytes, which makes the counts awkward: 178956971 entries come to
    // 4294967304 bytes, just 8 past what 32 bits can hold, and 16u << 20 entries to 384 MiB.
    // 0x7fffffff is the largest count without the top bit, 0xffffffff has it set and so keeps
    // none. The test names are built from the count, so no count may appear twice.
    INSTANTIATE_TEST_SUITE_P (Renderer, CueCount, ::testing::Values (
        CueCase { 2u, 2 }, CueCase { 178956971u, 2 }, CueCase { 16u << 20, 2 }, CueCase { 0x7fffffffu, 2 }, CueCase { 0xffffffffu, 0 }),
        [] (const auto& testCase) { return "Declared" + std::to_string (testCase.param.declaredCount); });

    // ---------------------------------------------------------------------------------------------

    struct HostilePreset
    {
        const char* name;
        // A function and not a string, so the large nested text is built only when its own case
        // runs.
        juce::String (*text)();
    };

    void PrintTo (const HostilePreset& c, std::ostream* os) { *os << c.name; }

    class HostilePresetFile : public ::testing::TestWithParam<HostilePreset> {};

    TEST_P (HostilePresetFile, IsRefusedByTheGuardedReader)
    {
        ScratchFolder scratch;
        // An ordinary, valid input, so that the preset is the only thing in the run that can be
        // refused.
        writeAudio (scratch.file ("in.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        ASSERT_TRUE (scratch.file ("bad.brpreset").replaceWithText (GetParam().text()));

        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--preset", scratch.file ("bad.brpreset").getFullPathName() }));
        EXPECT_EQ (run.exitCode, 1) << run.output;
        // The same wording is expected for each kind of bad text, and it also keeps an exit code
        // of 1 with another cause from passing.
        EXPECT_TRUE (run.output.contains ("not a readable preset")) << run.output;
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }

    INSTANTIATE_TEST_SUITE_P (Renderer, HostilePresetFile, ::testing::Values (
        HostilePreset { "InstructionInsideContent", []
                        {
                            // The processing instruction and the loose text stand inside the root
                            // element, ahead of a well-formed PARAM. The file must be refused as a
                            // whole, not read for the setting that follows.
                            return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<PARAMETERS resVer=\"6\"><?x?>text<PARAM id=\"threshold\" value=\"-3.0\"/></PARAMETERS>\n");
                        } },
        HostilePreset { "FiftyThousandNestedElements", []
                        {
                            // The setting comes first and every tag is closed, so depth is the
                            // only unusual thing here. A parser that calls itself for each level
                            // would need 50000 nested calls.
                            return "<PARAMETERS><PARAM id=\"threshold\" value=\"-3\"/>" + juce::String::repeatedString ("<a>", 50000)
                                   + juce::String::repeatedString ("</a>", 50000) + "</PARAMETERS>";
                        } },
        HostilePreset { "EntityExpansion", []
                        {
                            // Entity a contains itself twice, so expanding it doubles the work at
                            // each step and never ends. Entity b would bring in a PARAM element
                            // that is not written in the body. One is used in an attribute, the
                            // other in the content, so both places are covered.
                            return juce::String ("<!DOCTYPE PARAMETERS [<!ENTITY a \"&a;&a;\"><!ENTITY b \"<PARAM id='threshold' value='-9'/>\">]>\n"
                                                 "<PARAMETERS presetName=\"&a;\">&b;</PARAMETERS>\n");
                        } }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });
} // namespace
