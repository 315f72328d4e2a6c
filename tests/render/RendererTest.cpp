// brimel-render run as a user runs it, on files generated here; its output is
// compared with the same signal processed in-process by the plug-in.

#include "RenderTestSupport.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rendertest;

namespace
{
    // Needed because a float file has a step of 0: half of that would be 0 as well, and no peak
    // can be below 0. 1/16777216 is about 6e-8, roughly -144 dB.
    constexpr double kFloatFloor = 1.0 / (1 << 24); // below this a float tail counts as silence

    // Size of one quantisation step when full scale runs from -1 to 1: 16 bits give 2^-15 =
    // 1/32768, 8 bits give 2^-7 = 1/128. Float returns 0, which makes the comparison below demand
    // exact equality.
    double stepOf (int bits, bool isFloat) { return isFloat ? 0.0 : std::ldexp (1.0, 1 - bits); }

    // The rendered file must match the in-process result sample for sample
    // (within one step of its bit depth), and whatever the renderer left out
    // at the end must be silent in the in-process result.
    void expectMatchesReference (const Audio& rendered, const juce::AudioBuffer<float>& reference,
                                 juce::int64 inputFrames, double step)
    {
        // These three checks also guard the loops below, which index both buffers by the
        // reference's channels and the rendered frames. A failed ASSERT leaves this helper, not
        // the test that called it, so the bounds have to be established here.
        ASSERT_EQ (rendered.samples.getNumChannels(), reference.getNumChannels());
        ASSERT_GE (rendered.frames(), inputFrames) << "the output is shorter than the input";
        ASSERT_LE (rendered.frames(), (juce::int64) reference.getNumSamples());

        // Covers the rendered part in full, including tail frames after the end of the input.
        double worst = 0.0;
        for (int ch = 0; ch < reference.getNumChannels(); ++ch)
            for (int i = 0; i < rendered.samples.getNumSamples(); ++i)
                worst = juce::jmax (worst, (double) std::abs (rendered.samples.getSample (ch, i) - reference.getSample (ch, i)));
        // One whole step leaves room for a writer that rounds as well as one that truncates. With
        // a step of 0 the largest difference has to be exactly 0.
        EXPECT_LE (worst, step) << "largest difference from in-process processing";

        // A sample smaller than half a step rounds to zero at that bit depth, so dropping it loses
        // nothing: for 16 bits the limit is 1/65536.
        const double silence = step > 0.0 ? 0.5 * step : kFloatFloor;
        double loudestCut = 0.0;
        // Looks at the reference frames after the rendered end. If both have the same length the
        // loop does not run, loudestCut stays 0 and the check passes.
        for (int ch = 0; ch < reference.getNumChannels(); ++ch)
            for (int i = rendered.samples.getNumSamples(); i < reference.getNumSamples(); ++i)
                loudestCut = juce::jmax (loudestCut, (double) std::abs (reference.getSample (ch, i)));
        EXPECT_LT (loudestCut, silence) << "audible tail was cut off";
    }

    // Lets a braced list mix string literals and juce::String values, because each item converts
    // to juce::String on the way in.
    juce::StringArray args (std::initializer_list<juce::String> items) { return juce::StringArray (items); }

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, FloatOutputEqualsInProcessProcessingIncludingTheTail)
    {
        ScratchFolder scratch;
        const double rate = 48000.0;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 36000, rate), rate, 32);

        // No --tail here, and the reference below leaves tailSeconds at its default too, so this
        // run covers the renderer's own choice of where to stop. The two --set values must be
        // repeated in the reference settings.
        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--set", "threshold=-24", "--set", "depthAmt=80" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto input = readAudio (scratch.file ("in.wav"));
        const auto rendered = readAudio (scratch.file ("out.wav"));
        EXPECT_TRUE (rendered.isFloat);
        EXPECT_EQ (rendered.sampleRate, rate);

        Reference settings;
        settings.parameters = { { "threshold", -24.0f }, { "depthAmt", 80.0f } };
        // The step of 0.0 asks for identical samples: with 32-bit float on both sides no
        // quantisation can excuse a difference.
        expectMatchesReference (rendered, processInProcess (input.samples, rate, settings), input.frames(), 0.0);
    }

    TEST (Renderer, PrintsNothingWhenItsOutputIsNotATerminal)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName() }));
        EXPECT_EQ (run.exitCode, 0);
        // Comparing with the empty string also rules out warnings, so the input and options of
        // this run must be ones that give the renderer nothing to warn about.
        EXPECT_EQ (run.output, "") << "no progress bar or chatter in a pipe";
    }

    TEST (Renderer, ZeroTailKeepsTheInputsExactLength)
    {
        ScratchFolder scratch;
        // 10007 is odd, so it is no multiple of an even block size. With blocks of 512, for
        // example, 19 full blocks cover 9728 frames and 279 are left over; an output padded to
        // whole blocks would show up in the frame count.
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 10007, 44100.0), 44100.0, 24);
        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--tail", "0", "--set", "threshold=-30" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), 10007);
    }

    // ---------------------------------------------------------------------------------------------

    struct RoundTrip
    {
        // Includes the dot, since it is appended directly to "in" and "out". Input and output
        // share it, so each row tests a format against itself.
        const char* extension;
        int bits;
        int channels;
        double sampleRate;
    };

    // GoogleTest finds this overload through the namespace of its argument, so it must stay beside
    // the struct. Without it a failing case would be reported as a dump of the struct's bytes.
    void PrintTo (const RoundTrip& c, std::ostream* os) { *os << c.extension << " " << c.bits << "-bit " << c.channels << "ch " << c.sampleRate << " Hz"; }

    // Empty on purpose: the base class supplies GetParam(), and a separate type is what ties the
    // test body to its own table of cases.
    class FormatRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

    TEST_P (FormatRoundTrip, KeepsFormatBitDepthChannelsAndRate)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        const auto in = scratch.file (juce::String ("in") + c.extension);
        const auto out = scratch.file (juce::String ("out") + c.extension);
        // Scaling the length by the rate gives each row 0.4 seconds of signal: 17640 frames at
        // 44100 Hz, 38400 at 96000 Hz.
        writeAudio (in, resonantSignal (c.channels, (int) (0.4 * c.sampleRate), c.sampleRate), c.sampleRate, c.bits);

        // The threshold and the tail given here must equal those in the reference settings below.
        // A longer tail here than in the reference could make the file longer than the reference
        // and fail the length check.
        const auto run = runRenderer (args ({ in.getFullPathName(), "-o", out.getFullPathName(), "--set", "threshold=-20", "--tail", "1" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The reference is computed from the samples read back from disk, not from the generated
        // signal. Both paths then start from the same quantised input, and the tolerance has to
        // cover the output's quantisation alone.
        const auto input = readAudio (in);
        const auto rendered = readAudio (out);
        // Format name and float flag are compared with what the input file really holds, so the
        // table needs no columns for them.
        EXPECT_EQ (rendered.formatName, input.formatName);
        EXPECT_EQ (rendered.bitsPerSample, c.bits);
        EXPECT_EQ (rendered.isFloat, input.isFloat);
        EXPECT_EQ (rendered.samples.getNumChannels(), c.channels);
        EXPECT_EQ (rendered.sampleRate, c.sampleRate);

        Reference settings;
        settings.parameters = { { "threshold", -20.0f } };
        settings.tailSeconds = 1.0;
        // The tolerance follows the row: 1/128 for the 8-bit file, 1/8388608 for a 24-bit one, and
        // 0 if the input was stored as float.
        expectMatchesReference (rendered, processInProcess (input.samples, c.sampleRate, settings), input.frames(),
                                stepOf (c.bits, input.isFloat));
    }

    // A new row needs a bit depth that its format can store, because the same depth is used to
    // write the input and is expected back in the output.
    INSTANTIATE_TEST_SUITE_P (Renderer, FormatRoundTrip, ::testing::Values (
        RoundTrip { ".wav", 16, 2, 44100.0 },
        RoundTrip { ".wav", 24, 1, 96000.0 },
        RoundTrip { ".wav", 8, 1, 22050.0 },
        RoundTrip { ".wav", 32, 2, 48000.0 },
        RoundTrip { ".aiff", 16, 2, 44100.0 },
        RoundTrip { ".aiff", 24, 1, 48000.0 },
        RoundTrip { ".flac", 16, 2, 44100.0 },
        RoundTrip { ".flac", 24, 1, 96000.0 }));

    struct FloatCase
    {
        const char* inputName;
        int bits;
        // Name expected inside the output folder. It keeps the stem but takes the extension of the
        // format written, so "take.flac" becomes "take.wav".
        const char* outputName;
    };

    void PrintTo (const FloatCase& c, std::ostream* os) { *os << c.inputName << " " << c.bits << "-bit"; }

    class FloatRequest : public ::testing::TestWithParam<FloatCase> {};

    TEST_P (FloatRequest, WritesThirtyTwoBitFloatWav)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        writeAudio (scratch.file (c.inputName), resonantSignal (2, 4410, 44100.0), 44100.0, c.bits);
        // The test does not create this folder itself; the rendered file is expected to turn up in
        // it all the same.
        const auto folder = scratch.file ("rendered");

        // With a single input, the trailing slash is what marks the path as a folder, as opposed
        // to the name of the output file.
        const auto run = runRenderer (args ({ scratch.file (c.inputName).getFullPathName(), "--float", "--tail", "0",
                                              "-o", folder.getFullPathName() + "/" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (folder.getChildFile (c.outputName));
        // This is JUCE's name for its WAV format. Checking it along with the extension shows that
        // FLAC and AIFF inputs really change container.
        EXPECT_EQ (rendered.formatName, "WAV file");
        EXPECT_TRUE (rendered.isFloat);
        EXPECT_EQ (rendered.bitsPerSample, 32);
        EXPECT_EQ (rendered.frames(), 4410);
    }

    INSTANTIATE_TEST_SUITE_P (Renderer, FloatRequest, ::testing::Values (
        FloatCase { "take.wav", 16, "take.wav" },
        FloatCase { "take.flac", 24, "take.wav" },
        FloatCase { "take.aiff", 24, "take.wav" }));

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, SeveralInputsGiveTheSameFilesAsSingleRuns)
    {
        ScratchFolder scratch;
        const juce::StringArray names { "a.wav", "b.flac", "c.aiff" };
        // The three files differ in length, rate, format and partly in channel count, so state or
        // settings leaking from one job into another would change an output.
        writeAudio (scratch.file (names[0]), resonantSignal (2, 30000, 48000.0, 1), 48000.0, 16);
        writeAudio (scratch.file (names[1]), resonantSignal (1, 20000, 44100.0, 2), 44100.0, 24);
        writeAudio (scratch.file (names[2]), resonantSignal (2, 40000, 96000.0, 3), 96000.0, 24);

        const juce::StringArray common { "--set", "threshold=-22", "--set", "detMode=Peak", "--tail", "1" };
        // Three jobs for three inputs, so each file can have a job of its own. The folder is given
        // without a trailing slash here; with several inputs it is still expected to be taken as a
        // folder.
        auto batch = args ({ "-j", "3", "-o", scratch.file ("batch").getFullPathName() });
        for (const auto& name : names)
            batch.add (scratch.file (name).getFullPathName());
        // The same options go to the batch and to the single runs. If they differed, the byte
        // comparison below would fail for a reason unrelated to batching.
        batch.addArray (common);
        const auto run = runRenderer (batch);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        for (const auto& name : names)
        {
            auto single = args ({ scratch.file (name).getFullPathName(), "-o", scratch.file ("single").getFullPathName() + "/" });
            single.addArray (common);
            const auto singleRun = runRenderer (single);
            ASSERT_EQ (singleRun.exitCode, 0) << singleRun.output;
            const auto fromBatch = scratch.file ("batch").getChildFile (name);
            const auto alone = scratch.file ("single").getChildFile (name);
            ASSERT_TRUE (fromBatch.existsAsFile()) << name;
            // Compares whole files byte by byte, headers included, so the output may not contain
            // anything that varies from run to run.
            EXPECT_TRUE (fromBatch.hasIdenticalContentTo (alone)) << name;
            // Removed so that the listing below finds "single" as an empty folder and needs no
            // entries for its contents.
            scratch.file ("single").getChildFile (name).deleteFile();
        }

        // Eight entries in total: two folders, three inputs and three batch results. They are
        // sorted with case respected, and the order must agree with that of scratch.entries()
        // because the arrays are compared element by element.
        juce::StringArray expected { "batch", "single" };
        expected.addArray (names);
        for (const auto& name : names)
            expected.add ("batch/" + name);
        expected.sort (false);
        EXPECT_EQ (scratch.entries(), expected)
            << "no temporary files are left behind";
    }

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, SidechainFileDrivesTheDetectorLikeTheSidechainBus)
    {
        ScratchFolder scratch;
        const double rate = 48000.0;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 24000, rate, 4), rate, 32);
        // The key is mono and half as long as the stereo input, 0.25 s against 0.5 s. The
        // comparison therefore also covers how a mono key is applied to two channels and what
        // happens once the key has run out.
        writeAudio (scratch.file ("key.wav"), resonantSignal (1, 12000, rate, 5), rate, 32);

        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-s", scratch.file ("key.wav").getFullPathName(),
                                              "-o", scratch.file ("out.wav").getFullPathName(), "--set", "threshold=-30", "--tail", "1" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto input = readAudio (scratch.file ("in.wav"));
        const auto key = readAudio (scratch.file ("key.wav"));
        Reference settings;
        // extSc is set here but not on the command line: giving -s is expected to switch the
        // external sidechain on by itself.
        settings.parameters = { { "threshold", -30.0f }, { "extSc", 1.0f } };
        // Only a pointer is stored, so key has to stay alive until processInProcess has returned.
        settings.sidechain = &key.samples;
        settings.tailSeconds = 1.0;
        expectMatchesReference (readAudio (scratch.file ("out.wav")), processInProcess (input.samples, rate, settings), input.frames(), 0.0);
    }

    TEST (Renderer, SidechainAtAnotherSampleRateIsRefused)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 4800, 48000.0), 48000.0, 16);
        // Both files last 0.1 s, so the sample rate is the mismatch under test, not the length.
        writeAudio (scratch.file ("key.wav"), resonantSignal (2, 4410, 44100.0), 44100.0, 16);

        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-s", scratch.file ("key.wav").getFullPathName(),
                                              "-o", scratch.file ("out.wav").getFullPathName() }));
        EXPECT_EQ (run.exitCode, 1);
        // The message has to name both rates, so that the user can tell which file to convert.
        EXPECT_TRUE (run.output.contains ("44100 Hz") && run.output.contains ("48000 Hz")) << run.output;
        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, OutOfRangeValueIsClampedWithAWarning)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 9600, 48000.0), 48000.0, 24);
        const auto in = scratch.file ("in.wav").getFullPathName();

        // The value is corrected, not refused: the exit code stays 0, and the warning must state
        // the limit that was used instead.
        const auto clamped = runRenderer (args ({ in, "-o", scratch.file ("clamped.wav").getFullPathName(), "--set", "threshold=-100" }));
        ASSERT_EQ (clamped.exitCode, 0) << clamped.output;
        EXPECT_TRUE (clamped.output.contains ("warning") && clamped.output.contains ("-48")) << clamped.output;

        // A render at the limit itself serves as the reference. Identical files show that -100 was
        // processed exactly as -48.
        const auto atLimit = runRenderer (args ({ in, "-o", scratch.file ("limit.wav").getFullPathName(), "--set", "threshold=-48" }));
        ASSERT_EQ (atLimit.exitCode, 0) << atLimit.output;
        EXPECT_TRUE (scratch.file ("clamped.wav").hasIdenticalContentTo (scratch.file ("limit.wav")));
    }

    TEST (Renderer, PresetFileSetsItsValuesAndSetOverridesThem)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 9600, 48000.0), 48000.0, 24);
        const auto in = scratch.file ("in.wav").getFullPathName();
        // The preset lists two parameters, and the --set run it is compared with sets the same
        // two. The files match only if the parameters left out end up equal both ways and "-30.0"
        // reads the same as "-30".
        const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<PARAMETERS resVer=\"6\" presetName=\"Tamed\">\r\n"
                                    "  <PARAM id=\"threshold\" value=\"-30.0\"/>\r\n"
                                    "  <PARAM id=\"depthAmt\" value=\"150.0\"/>\r\n"
                                    "</PARAMETERS>\r\n";
        ASSERT_TRUE (scratch.file ("Tamed.brpreset").replaceWithText (preset));

        // Renders the shared input under a new name and returns the file for comparison. It uses
        // EXPECT because ASSERT macros need a function returning void. Each call needs its own
        // name, since an existing output is refused without --overwrite.
        const auto render = [&] (const juce::String& name, juce::StringArray extra, const juce::StringArray& environment = {})
        {
            auto arguments = args ({ in, "-o", scratch.file (name).getFullPathName() });
            arguments.addArray (extra);
            const auto run = runRenderer (arguments, environment);
            EXPECT_EQ (run.exitCode, 0) << run.output;
            return scratch.file (name);
        };

        const auto viaPreset = render ("preset.wav", { "--preset", scratch.file ("Tamed.brpreset").getFullPathName() });
        const auto viaSet = render ("set.wav", { "--set", "threshold=-30", "--set", "depthAmt=150" });
        EXPECT_TRUE (viaPreset.hasIdenticalContentTo (viaSet));

        // --set deliberately comes before --preset. The result must still have threshold -10 from
        // --set and depthAmt 150 from the preset, so the position on the command line does not
        // decide which one wins.
        const auto overridden = render ("override.wav", { "--set", "threshold=-10", "--preset", scratch.file ("Tamed.brpreset").getFullPathName() });
        const auto overriddenBySet = render ("override-set.wav", { "--set", "threshold=-10", "--set", "depthAmt=150" });
        EXPECT_TRUE (overridden.hasIdenticalContentTo (overriddenBySet)) << "--set applies after the preset";

        // A bare name is looked up in the plug-in's preset folder (here under a scratch home).
        const auto home = scratch.file ("home");
        // This path must match the folder in which the plug-in keeps its presets, or the lookup by
        // name finds nothing.
        ASSERT_TRUE (home.getChildFile (".config/Brimel Rurev Test/Presets").createDirectory());
        ASSERT_TRUE (scratch.file ("Tamed.brpreset").copyFileTo (home.getChildFile (".config/Brimel Rurev Test/Presets/Tamed.brpreset")));
        // Both variables point into the scratch home, which keeps the lookup away from the presets
        // of whoever runs the tests. The name is given without its .brpreset extension.
        const auto byName = render ("by-name.wav", { "--preset", "Tamed" },
                                    { "HOME=" + home.getFullPathName(), "XDG_CONFIG_HOME=" + home.getChildFile (".config").getFullPathName() });
        EXPECT_TRUE (byName.hasIdenticalContentTo (viaSet));
    }

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, ZeroLengthInputGivesAnEmptyOutput)
    {
        ScratchFolder scratch;
        // A valid WAV header with no frames, unlike the zero-byte file in the refused calls below.
        // No --tail is given, so the default tail must not add frames to an empty input either.
        writeAudio (scratch.file ("empty.wav"), juce::AudioBuffer<float> (2, 0), 48000.0, 16);
        const auto run = runRenderer (args ({ scratch.file ("empty.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName() }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (scratch.file ("out.wav"));
        EXPECT_EQ (rendered.frames(), 0);
        EXPECT_EQ (rendered.samples.getNumChannels(), 2);
    }

    TEST (Renderer, TruncatedDataIsRenderedAsFarAsItGoesWithAWarning)
    {
        ScratchFolder scratch;
        const auto in = scratch.file ("cut.wav");
        writeAudio (in, resonantSignal (2, 48000, 48000.0), 48000.0, 16);
        juce::MemoryBlock whole;
        ASSERT_TRUE (in.loadFileAsData (whole));
        // A stereo 16-bit frame takes 4 bytes, so the samples fill 192000 bytes and the rest
        // counts as header. This holds only while the writer puts nothing after the samples.
        const auto headerBytes = (size_t) in.getSize() - 48000 * 4;
        const int presentFrames = 20000;
        // Keeps the header and the first 80000 bytes of samples. The header still announces 48000
        // frames while 20000 are there, which is the mismatch the renderer must notice.
        ASSERT_TRUE (in.replaceWithData (whole.getData(), headerBytes + presentFrames * 4));

        // A tail of 0 makes the output length equal to the frames found, so the count below can be
        // exact.
        const auto run = runRenderer (args ({ in.getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(), "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("truncated")) << run.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), presentFrames);
    }

    TEST (Renderer, ExistingOutputIsKeptUnlessOverwriteIsGiven)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        // Plain text stands in for an earlier output: the refused run must leave it word for word,
        // and after the second run the file must read as audio.
        ASSERT_TRUE (scratch.file ("out.wav").replaceWithText ("keep me"));
        const auto arguments = args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                       "--tail", "0" });

        const auto refused = runRenderer (arguments);
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_TRUE (refused.output.contains ("--overwrite")) << refused.output;
        EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "keep me");

        // Repeats the refused command with one option added, so the different outcome can only
        // come from --overwrite.
        auto replacing = arguments;
        replacing.add ("--overwrite");
        const auto replaced = runRenderer (replacing);
        EXPECT_EQ (replaced.exitCode, 0) << replaced.output;
        EXPECT_EQ (readAudio (scratch.file ("out.wav")).frames(), 4800);
    }

    // ---------------------------------------------------------------------------------------------

    struct BadCall
    {
        // Also becomes the suffix of the test's name, so it must be unique in the table and made
        // of letters, digits or underscores.
        const char* name;
        std::vector<const char*> arguments; // "@x" is the scratch file x
        // 2 for a command line that cannot be understood, 1 for a well-formed call that fails on
        // its files.
        int exitCode;
        // Part of the expected message, matched without regard to case, so the wording around it
        // may change freely.
        const char* fragment;
    };

    void PrintTo (const BadCall& c, std::ostream* os) { *os << c.name; }

    class BadCallIsRefused : public ::testing::TestWithParam<BadCall> {};

    TEST_P (BadCallIsRefused, WithAClearMessageAndNothingWritten)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        // Every case gets the full set of files, whichever it uses, so the table rows can refer to
        // them without any setup of their own.
        writeAudio (scratch.file ("good.wav"), resonantSignal (2, 4800, 48000.0), 48000.0, 16);
        writeAudio (scratch.file ("three.wav"), resonantSignal (3, 4800, 48000.0), 48000.0, 16);
        ASSERT_TRUE (scratch.file ("empty.wav").create().wasOk());
        ASSERT_TRUE (scratch.file ("text.wav").replaceWithText ("this is not audio at all, just words"));
        juce::MemoryBlock good;
        scratch.file ("good.wav").loadFileAsData (good);
        // 30 bytes is less than the 44 that a plain PCM WAV needs before its first sample, so the
        // file starts like a WAV but its header is incomplete.
        ASSERT_TRUE (scratch.file ("header.wav").replaceWithData (good.getData(), 30));
        // Two ways for a preset to be wrong, each with its own message: this one is not XML, the
        // next is well-formed XML that holds something else.
        ASSERT_TRUE (scratch.file ("text.brpreset").replaceWithText ("threshold = -20"));
        ASSERT_TRUE (scratch.file ("other.brpreset").replaceWithText ("<?xml version=\"1.0\"?><SETTINGS volume=\"3\"/>"));
        // Must be taken after the last file above is created and before the run, as the listing
        // afterwards has to equal it.
        const auto before = scratch.entries();

        juce::StringArray arguments;
        // "@good.wav" becomes the full path of that scratch file, while "threshold=loud" passes
        // unchanged. A lone "@" gives the scratch folder itself, which FolderAsInput uses as input
        // and SameOutputTwice as output.
        for (const juce::String argument : c.arguments)
            arguments.add (argument.startsWithChar ('@') ? scratch.file (argument.substring (1)).getFullPathName() : argument);

        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.containsIgnoreCase (c.fragment)) << run.output;
        EXPECT_EQ (scratch.entries(), before) << "nothing may be written";
    }

    // OverwritesInput passes --overwrite so that the refusal cannot be the ordinary one for an
    // existing output. OneBadFileOfSeveral puts the good file first: nothing may be written even
    // then, so the inputs have to be checked before the first render. The function at the end
    // names each test after its row instead of numbering it.
    INSTANTIATE_TEST_SUITE_P (Renderer, BadCallIsRefused, ::testing::Values (
        BadCall { "UnknownOption", { "@good.wav", "-o", "@out.wav", "--loud" }, 2, "unknown option '--loud'" },
        BadCall { "UnknownParameter", { "@good.wav", "-o", "@out.wav", "--set", "ratio=4" }, 2, "unknown parameter ID 'ratio'" },
        BadCall { "UnreadableValue", { "@good.wav", "-o", "@out.wav", "--set", "threshold=loud" }, 2, "cannot read 'loud'" },
        BadCall { "SetWithoutValue", { "@good.wav", "-o", "@out.wav", "--set", "threshold" }, 2, "ID=VALUE" },
        BadCall { "MissingOptionValue", { "@good.wav", "-o" }, 2, "--output needs a value" },
        BadCall { "NoOutput", { "@good.wav" }, 2, "no output" },
        BadCall { "NoInput", { "-o", "@out.wav" }, 2, "no input" },
        BadCall { "BadTail", { "@good.wav", "-o", "@out.wav", "--tail", "long" }, 2, "--tail" },
        BadCall { "MissingInput", { "@nothing.wav", "-o", "@out.wav" }, 1, "does not exist" },
        BadCall { "EmptyFile", { "@empty.wav", "-o", "@out.wav" }, 1, "not a readable" },
        BadCall { "TruncatedHeader", { "@header.wav", "-o", "@out.wav" }, 1, "not a readable" },
        BadCall { "TextFile", { "@text.wav", "-o", "@out.wav" }, 1, "not a readable" },
        BadCall { "ThreeChannels", { "@three.wav", "-o", "@out.wav" }, 1, "3 channels" },
        BadCall { "FolderAsInput", { "@", "-o", "@out.wav" }, 1, "is a folder" },
        BadCall { "WrongExtension", { "@good.wav", "-o", "@out.flac" }, 1, "extension .wav" },
        BadCall { "OverwritesInput", { "@good.wav", "-o", "@good.wav", "--overwrite" }, 1, "the input itself" },
        BadCall { "SameOutputTwice", { "@good.wav", "@good.wav", "-o", "@" }, 1, "would both be written" },
        BadCall { "OneBadFileOfSeveral", { "@good.wav", "@text.wav", "-o", "@" }, 1, "nothing was rendered" },
        BadCall { "MissingPreset", { "@good.wav", "-o", "@out.wav", "--preset", "@none.brpreset" }, 1, "does not exist" },
        BadCall { "PresetNotXml", { "@good.wav", "-o", "@out.wav", "--preset", "@text.brpreset" }, 1, "not a readable preset" },
        BadCall { "PresetOfSomethingElse", { "@good.wav", "-o", "@out.wav", "--preset", "@other.brpreset" }, 1, "holds no Brimel" },
        BadCall { "MissingSidechain", { "@good.wav", "-s", "@key.wav", "-o", "@out.wav" }, 1, "does not exist" }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, HelpDocumentsEveryOption)
    {
        const auto run = runRenderer (args ({ "--help" }));
        EXPECT_EQ (run.exitCode, 0);
        // This list is kept by hand, so a new option must be added here to be covered. The last
        // entry is not an option but the section on exit codes.
        for (const char* option : { "--output", "--sidechain", "--preset", "--set", "--float", "--tail", "--jobs",
                                    "--overwrite", "--quiet", "--list-params", "--help", "--version", "Exit status" })
            EXPECT_TRUE (run.output.contains (option)) << option;
    }

    TEST (Renderer, ListParamsNamesEveryParameterID)
    {
        const auto run = runRenderer (args ({ "--list-params" }));
        EXPECT_EQ (run.exitCode, 0);
        auto processor = std::make_unique<DUVodADAudioProcessor>();
        // The IDs come from the plug-in itself, so a new parameter is checked without editing this
        // test. The added space ends the match at the end of the ID: a longer ID that merely
        // starts with "threshold" would not satisfy it.
        for (auto* parameter : processor->getParameters())
            EXPECT_TRUE (run.output.contains (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID() + " "))
                << parameter->getName (32);
    }
} // namespace
