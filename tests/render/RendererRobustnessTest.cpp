// brimel-render under conditions users meet: signals in the middle of a
// render, absurd sample values, very low sample rates, and the wording of its
// messages, options and listings.

#include "CraftedFiles.h"
#include "RenderTestSupport.h"

#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <sys/wait.h>
#include <unistd.h>

using namespace rendertest;

namespace
{
    juce::StringArray args (std::initializer_list<juce::String> items) { return juce::StringArray (items); }

    // The hidden temporary file an output "out.wav" is written to first.
    bool hasTemporaryOutput (const ScratchFolder& scratch)
    {
        // Entries are relative paths, so this matches names at the top of the scratch folder.
        for (const auto& entry : scratch.entries())
            if (entry.startsWith (".out"))
                return true;
        return false;
    }

    // Starts the renderer with its output streams closed off, waits until it
    // is writing its hidden temporary output, sends the signal and returns the
    // exit status (-1 when it never got that far or did not stop).
    int exitStatusAfterSignalDuringRender (const ScratchFolder& scratch, const juce::StringArray& arguments, int signalNumber)
    {
        // Owns the text that argv points into. The pointers are taken only after the last
        // push_back, because growing the vector may move the strings.
        std::vector<std::string> storage { BRIMEL_RENDER_EXE };
        for (const auto& argument : arguments)
            storage.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back (nullptr);

        // The arguments are ready before the fork, so the child has nothing left to do but silence
        // its streams and start the renderer.
        const pid_t pid = fork();
        if (pid == 0)
        {
            std::freopen ("/dev/null", "w", stdout);
            std::freopen ("/dev/null", "w", stderr);
            execv (argv[0], argv.data());
            // Reached only when execv fails. _exit ends the child at once, without running the
            // exit handlers it inherited from the test program or going on with the tests a second
            // time.
            _exit (127);
        }
        if (pid < 0)
            return -1;

        // Wait (bounded) for the temporary file; the render takes long enough to be caught at it.
        bool rendering = false;
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is running, so the loop also ends when
        // the renderer stops by itself.
        while (! rendering && juce::Time::getMillisecondCounter() < deadline && waitpid (pid, &status, WNOHANG) == 0)
        {
            rendering = hasTemporaryOutput (scratch);
            if (! rendering)
                juce::Thread::sleep (1);
        }
        if (! rendering)
        {
            // SIGKILL cannot be caught, so the wait that follows is sure to end, and it also
            // collects the child so that no zombie remains.
            kill (pid, SIGKILL);
            waitpid (pid, &status, 0);
            return -1;
        }

        kill (pid, signalNumber);
        waitpid (pid, &status, 0);
        // Tells a renderer that handled the signal and exited from one that was killed by it, in
        // the way shells do: death by SIGTERM, number 15, would give 143.
        return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    }

    // The parameter is the number of the signal to send.
    class SignalDuringRender : public ::testing::TestWithParam<int> {};

    TEST_P (SignalDuringRender, StopsWithExitCode130AndLeavesNoTemporaryFile)
    {
        ScratchFolder scratch;
        // A minute of 8-bit mono plus a minute of tail: long enough to be caught while rendering.
        writeAudio (scratch.file ("long.wav"), resonantSignal (1, 48000 * 60, 48000.0), 48000.0, 8);

        const int status = exitStatusAfterSignalDuringRender (
            scratch, args ({ scratch.file ("long.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                             "--tail", "60", "--set", "threshold=-30" }),
            GetParam());
        // The same code is expected for each of the four signals, whatever its number.
        EXPECT_EQ (status, 130);
        // The list must hold the input alone, which excludes a finished out.wav as well as the
        // hidden temporary file.
        EXPECT_EQ (scratch.entries(), juce::StringArray ({ "long.wav" })) << "no half-written file is left";
    }

    // sigabbrev_np gives "INT" for SIGINT, which fits as a test name; GoogleTest allows letters,
    // digits and underscores there.
    INSTANTIATE_TEST_SUITE_P (Renderer, SignalDuringRender, ::testing::Values (SIGINT, SIGTERM, SIGHUP, SIGPIPE),
                              [] (const auto& testCase) { return std::string (sigabbrev_np (testCase.param)); });

    // ---------------------------------------------------------------------------------------------

    TEST (Renderer, OutputIsFiniteForTheLargestFiniteInput)
    {
        ScratchFolder scratch;
        const double rate = 48000.0;
        auto signal = resonantSignal (2, 24000, rate, 9);
        // Full-scale floats with alternating sign from frame 2400 to 4799, with ordinary signal on
        // both sides. Multiplying such a sample by more than 1, or adding two of the same sign,
        // overflows to infinity, and infinity minus infinity gives NaN.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 2400; i < 4800; ++i)
                signal.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::max());
        // 32 bits means float here; an integer format could not hold these values.
        writeAudio (scratch.file ("loud.wav"), signal, rate, 32);

        const auto run = runRenderer (args ({ scratch.file ("loud.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--set", "output=6", "--tail", "1" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readAudio (scratch.file ("out.wav"));
        // An integer file cannot hold infinity or NaN, so the count below would prove nothing for
        // one.
        ASSERT_TRUE (rendered.isFloat);
        // Counts the bad samples instead of checking them one by one, so a failure prints one line
        // and not thousands.
        int nonFinite = 0;
        for (int ch = 0; ch < rendered.samples.getNumChannels(); ++ch)
            for (int i = 0; i < rendered.samples.getNumSamples(); ++i)
                nonFinite += std::isfinite (rendered.samples.getSample (ch, i)) ? 0 : 1;
        EXPECT_EQ (nonFinite, 0);
    }

    // ---------------------------------------------------------------------------------------------

    // The loudness filter's shelf lies above Nyquist at these rates; auto gain must still be finite.
    class LowSampleRate : public ::testing::TestWithParam<double> {};

    // Runs inside the test process and not through the program, since it is the processor's own
    // output at these rates that matters.
    TEST_P (LowSampleRate, AutoGainOutputIsFiniteAndCarriesTheSignal)
    {
        const double rate = GetParam();
        const auto input = resonantSignal (2, (int) (2.0 * rate), rate, 3);
        Reference settings;
        settings.parameters = { { "autoGain", 1.0f }, { "threshold", -30.0f } };
        settings.tailSeconds = 0.5;
        const auto output = processInProcess (input, rate, settings);

        int nonFinite = 0;
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                nonFinite += std::isfinite (output.getSample (ch, i)) ? 0 : 1;
        EXPECT_EQ (nonFinite, 0);
        // Looks at the second half of the input's length, after the start and before the tail. The
        // 110 Hz note alone has an RMS of 0.2 / sqrt (2), about 0.14, so 0.05 leaves room for gain
        // changes but catches an output that has gone silent.
        EXPECT_GT (output.getRMSLevel (0, input.getNumSamples() / 2, input.getNumSamples() / 2), 0.05f);
    }

    // Names the cases after their rate, such as "1000Hz", so a failure shows at once which rate it
    // was.
    INSTANTIATE_TEST_SUITE_P (Renderer, LowSampleRate, ::testing::Values (1000.0, 2000.0, 3000.0, 3300.0),
                              [] (const auto& testCase) { return std::to_string ((int) testCase.param) + "Hz"; });

    // ---------------------------------------------------------------------------------------------

    struct UsageCase
    {
        // Becomes part of the test's name, so it has to be unique and free of spaces and
        // punctuation.
        const char* name;
        std::vector<const char*> arguments; // "@x" is the scratch file x; an empty value is given as --name=
        // The part of the message that shows the right mistake was found, since exit code 2 alone
        // would fit the others too.
        const char* fragment;
    };

    // Prints the case's name in place of a dump of its bytes.
    void PrintTo (const UsageCase& c, std::ostream* os) { *os << c.name; }

    class UsageMistake : public ::testing::TestWithParam<UsageCase> {};

    TEST_P (UsageMistake, ExitsWithTwoAndSaysWhatIsWrong)
    {
        const auto& c = GetParam();
        ScratchFolder scratch;
        writeAudio (scratch.file ("good.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        juce::StringArray arguments;
        // The scratch folder gets its random name only when the test runs, so the table cannot
        // hold full paths. "@out.wav" turns into a path in that folder, while "--preset=" is
        // passed on as it is.
        for (const juce::String argument : c.arguments)
            arguments.add (argument.startsWithChar ('@') ? scratch.file (argument.substring (1)).getFullPathName() : argument);

        const auto run = runRenderer (arguments);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.fragment)) << run.output;
        // The mistake must be found before anything is written: neither an output nor a temporary
        // file may appear.
        EXPECT_EQ (scratch.entries(), juce::StringArray ({ "good.wav" }));
    }

    // In the first two cases the option is there but its value is empty, which must not be taken
    // for a missing option. "1.2.3" and "." consist of characters that a number may contain, so
    // looking at the characters alone would not refuse them.
    INSTANTIATE_TEST_SUITE_P (Renderer, UsageMistake, ::testing::Values (
        UsageCase { "EmptyPresetName", { "@good.wav", "-o", "@out.wav", "--preset=" }, "--preset needs a preset file or name" },
        UsageCase { "EmptySidechainName", { "@good.wav", "-o", "@out.wav", "--sidechain=" }, "--sidechain needs a file name" },
        UsageCase { "TailWithTwoPoints", { "@good.wav", "-o", "@out.wav", "--tail", "1.2.3" }, "--tail needs a number" },
        UsageCase { "TailOfOnlyAPoint", { "@good.wav", "-o", "@out.wav", "--tail", "." }, "--tail needs a number" }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    TEST (Renderer, TailAcceptsDecimalNumbers)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        // A point may lead or trail as long as there is a digit; the lone point is refused in the
        // cases above. The three runs write the same file, hence --overwrite.
        for (const auto* tail : { "0.5", ".5", "2." })
        {
            const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                                  "--tail", tail, "--overwrite" }));
            EXPECT_EQ (run.exitCode, 0) << tail << ": " << run.output;
        }
    }

    TEST (Renderer, UnwritableOutputFolderIsReportedOnceBeforeRendering)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("a.wav"), resonantSignal (1, 4800, 48000.0), 48000.0, 16);
        writeAudio (scratch.file ("b.wav"), resonantSignal (1, 4800, 48000.0, 2), 48000.0, 16);

        // Nobody, not even the superuser, can create files in /proc.
        const auto run = runRenderer (args ({ scratch.file ("a.wav").getFullPathName(), scratch.file ("b.wav").getFullPathName(), "-o", "/proc/" }));
        // 1 and not 2: the command line is well formed, and it is the folder that cannot be used.
        EXPECT_EQ (run.exitCode, 1) << run.output;
        const auto lines = juce::StringArray::fromLines (run.output.trim());
        // Two inputs but one complaint about the folder, followed by the closing line. An error
        // for each file would make the output longer.
        EXPECT_EQ (lines.size(), 2) << run.output;
        // The message names the folder without the trailing slash that was given on the command
        // line.
        EXPECT_TRUE (lines[0].contains ("cannot write into the output folder '/proc'")) << run.output;
        EXPECT_TRUE (lines[1].contains ("nothing was rendered")) << run.output;
    }

    TEST (Renderer, TruncatedSidechainIsReportedLikeATruncatedInput)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (1, 9600, 48000.0), 48000.0, 16);
        const auto key = crafted::simpleWav (9600);
        // Drops the last 9600 bytes but leaves the header as it was made for the full length, so
        // the file promises more than it holds.
        ASSERT_TRUE (scratch.file ("key.wav").replaceWithData (key.getData(), key.getSize() - 9600));

        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-s", scratch.file ("key.wav").getFullPathName(),
                                              "-o", scratch.file ("out.wav").getFullPathName() }));
        // Truncation is a warning and not an error: the render goes on with what is there and
        // succeeds.
        EXPECT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("warning: side-chain '" + scratch.file ("key.wav").getFullPathName() + "' is truncated")) << run.output;
    }

    TEST (Renderer, ExternalSidechainWithoutAFileSaysTheDetectorHearsSilence)
    {
        ScratchFolder scratch;
        writeAudio (scratch.file ("in.wav"), resonantSignal (2, 9600, 48000.0), 48000.0, 32);
        // Switches to the external side-chain without giving a file for it. The threshold is far
        // below the signal, whose resonance alone peaks near -9 dBFS, so a detector that heard the
        // input would reduce something.
        const auto run = runRenderer (args ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                              "--set", "extSc=1", "--set", "threshold=-40", "--tail", "0" }));
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("the detector hears silence, so nothing is reduced")) << run.output;

        // And so it is: the output is the input.
        const auto input = readAudio (scratch.file ("in.wav"));
        const auto output = readAudio (scratch.file ("out.wav"));
        // The loop below reads both files with the same index, so their lengths must match first.
        // Comparing sample by sample also means that an output shifted in time would fail.
        ASSERT_EQ (output.frames(), input.frames());
        float worst = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.samples.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (output.samples.getSample (ch, i) - input.samples.getSample (ch, i)));
        // Both files are 32-bit float, so no quantisation hides in this limit; it leaves room for
        // rounding in the processing alone.
        EXPECT_LT (worst, 1.0e-6f);
    }

    TEST (Renderer, ListParamsColumnsLineUpAndDefaultsReadAsSet)
    {
        const auto run = runRenderer (args ({ "--list-params" }));
        ASSERT_EQ (run.exitCode, 0);
        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        ASSERT_GT (lines.size(), 1);
        // The column positions are taken from the heading, so the widths can change without
        // touching the test as long as the rows follow.
        const int nameColumn = lines[0].indexOf ("name");
        const int defaultColumn = lines[0].indexOf ("default");
        ASSERT_GT (nameColumn, defaultColumn);

        auto processor = std::make_unique<DUVodADAudioProcessor>();
        const auto& parameters = processor->getParameters();
        // One heading and one line for each parameter, in the processor's own order, which the
        // loop uses to pair them up.
        ASSERT_EQ (lines.size(), parameters.size() + 1);
        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& line = lines[i + 1];
            // Takes the rest of the line, so this holds only while the name is the last column and
            // nothing trails it.
            EXPECT_EQ (line.substring (nameColumn), parameters[i]->getName (64)) << line;
            // A blank just before the column and none in it means that the value starts exactly
            // under its heading.
            EXPECT_EQ (line[defaultColumn - 1], ' ') << line;
            EXPECT_NE (line[defaultColumn], ' ') << line;
        }
        // The spaces around the number keep it from matching inside a longer one such as 1600. The
        // check after it excludes the same default shown with a rounding error.
        EXPECT_TRUE (run.output.contains (" 600 ")) << "agReleaseMs defaults to 600 ms";
        EXPECT_FALSE (run.output.contains ("599.99"));
    }

    TEST (Renderer, HelpStatesTheSampleRateRangeAndWhatARenderEquals)
    {
        const auto run = runRenderer (args ({ "--help" }));
        ASSERT_EQ (run.exitCode, 0);
        // The help text is wrapped, so a phrase may be split by a line break. Turning breaks into
        // spaces lets the checks below ignore where that happens.
        const auto flat = run.output.replace ("\n", " ");
        EXPECT_TRUE (flat.contains ("from 1000 Hz to 768000 Hz")) << run.output;
        EXPECT_TRUE (flat.contains ("starts the plug-in at the file's first sample")) << run.output;
        // The range has limits, so the help must not promise that every rate works.
        EXPECT_FALSE (flat.contains ("at any sample rate"));
    }
} // namespace
