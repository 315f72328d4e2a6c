// brimel-render --report: the figures come from the engine's published cuts
// and agree with what happened to the audio; the picture has its stated size
// and parts.

#include "RenderTestSupport.h"

#include "ReportWriter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rendertest;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kResonanceHz = 2500.0;
    // The tests below rely on this start within the four-second signal: the expected average cut
    // of three quarters and the two points in time at which the picture is sampled both follow
    // from it.
    constexpr double kResonanceStartS = 1.0;

    // Quiet noise throughout and, from one second on, a loud steady resonance.
    juce::AudioBuffer<float> signalWithResonance()
    {
        const int frames = (int) (4.0 * kRate);
        juce::AudioBuffer<float> buffer (1, frames);
        // A fixed seed gives the same noise on each run, so the limits in the tests meet the same
        // signal.
        juce::Random random (3);
        for (int i = 0; i < frames; ++i)
        {
            const double t = i / kRate;
            // The resonance peaks at 0.4, about -8 dBFS, and the noise at 0.01, which is -40 dBFS.
            // The threshold of -30 dB set in render() lies between the two.
            const double resonance = t >= kResonanceStartS ? 0.4 * std::sin (juce::MathConstants<double>::twoPi * kResonanceHz * t) : 0.0;
            buffer.setSample (0, i, (float) (0.01 * (random.nextDouble() * 2.0 - 1.0) + resonance));
        }
        return buffer;
    }

    // Amplitude of the part of channel 0 at one frequency, found by correlating with a sine and a
    // cosine. Using both makes the result independent of phase. Over whole cycles a sine of
    // amplitude 0.4 gives 0.4 back: two seconds are 96000 frames, the correlation sums to 0.4 *
    // 48000 = 19200, and 2 * 19200 / 96000 = 0.4.
    double toneLevel (const juce::AudioBuffer<float>& signal, double hz, double fromS, double toS)
    {
        double s = 0.0, c = 0.0;
        const int from = (int) (fromS * kRate), to = (int) (toS * kRate);
        for (int i = from; i < to; ++i)
        {
            const double phase = juce::MathConstants<double>::twoPi * hz * i / kRate;
            s += signal.getSample (0, i) * std::sin (phase);
            c += signal.getSample (0, i) * std::cos (phase);
        }
        return 2.0 * std::sqrt (s * s + c * c) / (to - from);
    }

    // One data row of the CSV report: the band's frequency and its average and largest cut, where
    // a larger positive number means more reduction.
    struct BandRow
    {
        double hz, averageDb, maximumDb;
    };

    // Returns the data rows and adds the lines that begin with "#" to comments. Rows count only
    // after the heading that begins with "band,", so a file without that heading gives an empty
    // result.
    std::vector<BandRow> readBands (const juce::File& csv, juce::StringArray& comments)
    {
        std::vector<BandRow> rows;
        juce::StringArray lines;
        lines.addLines (csv.loadFileAsString());
        bool header = false;
        for (const auto& line : lines)
        {
            if (line.startsWith ("#"))
                comments.add (line);
            else if (line.startsWith ("band,"))
                header = true;
            else if (header && line.isNotEmpty())
            {
                // The first field, under the heading "band", is passed over; the frequency and the
                // two cuts follow it.
                const auto fields = juce::StringArray::fromTokens (line, ",", "");
                rows.push_back ({ fields[1].getDoubleValue(), fields[2].getDoubleValue(), fields[3].getDoubleValue() });
            }
        }
        return rows;
    }

    // GoogleTest builds a new fixture for each test, so the tests share neither the folder nor the
    // files in it.
    class ReductionReport : public ::testing::Test
    {
    protected:
        ScratchFolder scratch;
        juce::AudioBuffer<float> input = signalWithResonance();

        RunResult render (const juce::String& reportName, juce::StringArray extra = {})
        {
            // Written as 32-bit float, so the renderer reads exactly the samples that the test
            // later measures against.
            writeAudio (scratch.file ("in.wav"), input, kRate, 32);
            // The tail of 0 keeps the rendered time at the four seconds of the input. A longer one
            // would add silence to the time over which the average cut is taken and shift the time
            // axis of the picture.
            juce::StringArray arguments { scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                          "--overwrite", "--tail", "0", "--set", "threshold=-30", "--report", scratch.file (reportName).getFullPathName() };
            arguments.addArray (extra);
            return runRenderer (arguments);
        }
    };
} // namespace

TEST_F (ReductionReport, CsvShowsTheResonancesBandCutByWhatTheAudioLost)
{
    const auto run = render ("report.csv");
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray comments;
    const auto bands = readBands (scratch.file ("report.csv"), comments);
    // Stop if the count is wrong, since the code below indexes the bands and looks at the
    // neighbours of the loudest one.
    ASSERT_EQ (bands.size(), 30u) << "one-third-octave bands from 20 Hz at 48 kHz";
    EXPECT_TRUE (comments.joinIntoString ("\n").contains ("# Threshold: -30.0 dB")) << "the settings used";

    size_t loudest = 0;
    for (size_t b = 0; b < bands.size(); ++b)
        if (bands[b].maximumDb > bands[loudest].maximumDb)
            loudest = b;
    // A sixth of an octave is half the width of a one-third-octave band, so this accepts just the
    // band whose centre is nearest to 2.5 kHz.
    EXPECT_NEAR (std::log2 (bands[loudest].hz / kResonanceHz), 0.0, 1.0 / 6.0) << bands[loudest].hz << " Hz";

    // The band carries most of what the resonance lost in the rendered audio;
    // its two neighbours' skirts, cut less, add the rest at 2.5 kHz.
    const auto output = readAudio (scratch.file ("out.wav")).samples;
    // Measured from two seconds on, a second after the resonance starts, so the onset, where the
    // cut is still building up, stays out of the figure.
    const double lostDb = juce::Decibels::gainToDecibels (toneLevel (input, kResonanceHz, 2.0, 4.0))
                          - juce::Decibels::gainToDecibels (toneLevel (output, kResonanceHz, 2.0, 4.0));
    // Asks for a substantial cut first; the checks below are ratios and would say little about a
    // tiny one.
    EXPECT_GT (lostDb, 15.0);
    EXPECT_LE (bands[loudest].maximumDb, lostDb);
    // With 20 dB lost in the audio, the band must report between 14 and 20 dB.
    EXPECT_GE (bands[loudest].maximumDb, 0.7 * lostDb);
    EXPECT_LT (bands[loudest - 1].maximumDb, 0.5 * bands[loudest].maximumDb);
    EXPECT_LT (bands[loudest + 1].maximumDb, 0.5 * bands[loudest].maximumDb);
    // It is cut from one second of four on: the average is about three quarters of it.
    EXPECT_NEAR (bands[loudest].averageDb, 0.75 * bands[loudest].maximumDb, 0.1 * bands[loudest].maximumDb);

    // Centres lie a third of an octave apart, so the half-octave limit leaves out the resonance's
    // band and one neighbour on each side. The next ones, two thirds of an octave away, are
    // already checked.
    for (size_t b = 0; b < bands.size(); ++b)
        if (std::abs (std::log2 (bands[b].hz / kResonanceHz)) > 0.5)
        {
            EXPECT_LT (bands[b].maximumDb, 0.5) << bands[b].hz << " Hz is far from the resonance";
        }
}

TEST_F (ReductionReport, PngHasItsSizeLabelsAndTheCutWhereItHappened)
{
    const auto run = render ("report.png");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto image = juce::ImageFileFormat::loadFrom (scratch.file ("report.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), brimelrender::kReportWidth);
    EXPECT_EQ (image.getHeight(), brimelrender::kReportHeight);

    const auto& layout = brimelrender::reportLayout();
    // The reference for "empty" is a pixel near the left edge of the picture, level with the top
    // of the heat map.
    const auto background = image.getPixelAt (2, layout.heatMap.getY() + 2);
    // Counts the pixels clearly brighter than the background. Text is light on dark, and the
    // margin of 0.3 on a scale of 0 to 1 keeps faint edges and small shade differences from
    // counting as ink.
    const auto inkIn = [&] (juce::Rectangle<int> area)
    {
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > background.getBrightness() + 0.3f)
                    ++ink;
        return ink;
    };

    // Every band row has its frequency written beside it (30 rows of 13 px have room).
    for (int band = 0; band < 30; ++band)
    {
        // The label is looked for at the height of its own heat map row, so labels that drift away
        // from their rows are noticed as well.
        const auto row = brimelrender::heatMapRow (band, 30).toNearestInt();
        EXPECT_GT (inkIn ({ layout.bandLabels.getX(), row.getY(), layout.bandLabels.getWidth(), row.getHeight() }), 10) << "label of band " << band;
    }
    EXPECT_GT (inkIn (layout.title), 100);
    EXPECT_GT (inkIn (layout.timeAxis), 50);
    EXPECT_GT (inkIn (layout.settings), 500);
    // The area reaches 8 pixels above and below the scale, because labels centred on its two ends
    // stick out by part of their height.
    EXPECT_GT (inkIn ({ layout.colourScale.getRight() + 2, layout.colourScale.getY() - 8, 70, layout.colourScale.getHeight() + 16 }), 40)
        << "dB labels of the colour scale";

    // The resonance's row (2.5 kHz is band 21 of 30) is at the top of the scale
    // after the resonance starts and dark before; a far band stays dark.
    const auto pixelAt = [&] (int band, double fractionOfTime)
    {
        // Takes the middle of the row, away from its borders. On the four-second signal, fraction
        // 0.1 is 0.4 s, before the resonance starts, and 0.8 is 3.2 s, well after it.
        const auto row = brimelrender::heatMapRow (band, 30);
        return image.getPixelAt (layout.heatMap.getX() + (int) (fractionOfTime * layout.heatMap.getWidth()), (int) row.getCentreY());
    };
    // No reduction must give exactly the colour that stands for 0 dB, so this compares colours and
    // not just brightness.
    EXPECT_EQ (pixelAt (0, 0.1), brimelrender::heatColour (0.0));
    EXPECT_GT (pixelAt (21, 0.8).getBrightness(), 0.8f);
    EXPECT_LT (pixelAt (21, 0.1).getBrightness(), 0.15f);
    EXPECT_LT (pixelAt (5, 0.8).getBrightness(), 0.15f);
}

TEST_F (ReductionReport, SeveralInputsGetOneReportEachAndABadNameIsAUsageError)
{
    writeAudio (scratch.file ("a.wav"), input, kRate, 16);
    writeAudio (scratch.file ("b.wav"), input, kRate, 16);
    // With more than one input the report name serves as a pattern: tamed.csv becomes tamed-a.csv
    // and tamed-b.csv, so one report does not replace the other.
    const auto run = runRenderer ({ scratch.file ("a.wav").getFullPathName(), scratch.file ("b.wav").getFullPathName(),
                                    "-o", scratch.file ("out").getFullPathName(), "--report", scratch.file ("tamed.csv").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (scratch.file ("tamed-a.csv").existsAsFile());
    EXPECT_TRUE (scratch.file ("tamed-b.csv").existsAsFile());

    const auto wrong = runRenderer ({ scratch.file ("a.wav").getFullPathName(), "-o", scratch.file ("x.wav").getFullPathName(),
                                      "--report", scratch.file ("tamed.jpg").getFullPathName() });
    // Exit code 2 stands for a mistake on the command line, unlike the 1 for a run that failed,
    // which the next test expects.
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.contains (".png or .csv")) << wrong.output;
}

// The pictures are made beside the renders but reach the disk only after the
// batch: a report that cannot be written is an error for its file alone, told
// once, and the rendered audio stays.
TEST_F (ReductionReport, AReportThatCannotBeWrittenFailsTheRunAndKeepsTheAudio)
{
    // Both passes use the same folder, so the second one finds out.wav already there and needs
    // --overwrite.
    for (const auto* name : { "report.png", "report.csv" })
    {
        const auto missing = scratch.file ("no such folder").getChildFile (name);
        writeAudio (scratch.file ("in.wav"), input, kRate, 16);
        const auto run = runRenderer ({ scratch.file ("in.wav").getFullPathName(), "-o", scratch.file ("out.wav").getFullPathName(),
                                        "--overwrite", "--tail", "0", "--report", missing.getFullPathName() });
        EXPECT_EQ (run.exitCode, 1) << name;
        // Compares the whole output and not a fragment, which proves that the error is told once
        // and that nothing else is printed.
        EXPECT_EQ (run.output.trim(), "brimel-render: error: cannot write the report '" + missing.getFullPathName() + "'") << run.output;
        EXPECT_TRUE (scratch.file ("out.wav").existsAsFile()) << name;
        // The renderer must not create the missing folder by itself to make the report fit.
        EXPECT_FALSE (missing.getParentDirectory().exists()) << name;
    }
}
