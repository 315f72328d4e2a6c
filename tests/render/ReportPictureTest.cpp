// The report picture's parts: the whole picture against its reference, the
// PNG writer against the pixels it was given, and the report's typeface
// against the framework's own bold font.

#include "PngFile.h"
#include "ReportFonts.h"
#include "ReportWriter.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Thirty one-third-octave bands, 20 s of blocks at 48 kHz: a resonance at
    // 2.5 kHz that swells and fades, a steady small cut at 8 kHz.
    brimelrender::ReductionHistory knownHistory()
    {
        brimelrender::ReductionHistory history;
        history.input = juce::File::getCurrentWorkingDirectory().getChildFile ("vocal take 3.wav");
        history.sampleRate = 48000.0;
        history.secondsPerBlock = 512.0 / 48000.0;
        for (int b = 0; b < 30; ++b)
            history.bandHz.push_back (20.0 * std::pow (2.0, b / 3.0));
        const size_t blocks = (size_t) std::ceil (20.0 / history.secondsPerBlock);
        for (size_t i = 0; i < blocks; ++i)
        {
            std::vector<float> cuts (30, 0.0f);
            const double t = (double) i / (double) blocks;
            cuts[21] = (float) (11.0 * std::pow (std::sin (juce::MathConstants<double>::pi * t * 3.0), 2.0));
            cuts[20] = 0.4f * cuts[21];
            cuts[22] = 0.3f * cuts[21];
            cuts[26] = 2.5f;
            history.blocks.push_back (std::move (cuts));
        }
        history.settings = { { "Threshold", "-30.0 dB" }, { "Attack", "10.0 ms" }, { "Release", "100.0 ms" },
                             { "Mid/Side", "OFF" }, { "Link Mode", "Stereo Link" }, { "Resolution", "10 %" } };
        return history;
    }

    juce::Image decoded (const std::vector<unsigned char>& png)
    {
        return juce::PNGImageFormat::loadFrom (png.data(), png.size());
    }

    // A picture whose colours change from pixel to pixel, so that little of it
    // repeats, and with flat stretches, so that much of it does.
    juce::Image testImage (int width, int height, juce::uint32 seed)
    {
        juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        juce::Random random ((juce::int64) seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool flat = (y / 7) % 2 == 0;
                image.setPixelAt (x, y, flat ? juce::Colour (0xff16181d)
                                             : juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                             (juce::uint8) (x + y)));
            }
        return image;
    }

    int pixelsDiffering (const juce::Image& a, const juce::Image& b)
    {
        int differing = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++differing;
        return differing;
    }
} // namespace

TEST (ReportPicture, MatchesTheReferenceImage)
{
    // The same picture whether drawn afresh or into a canvas already used.
    const auto history = knownHistory();
    auto picture = brimelrender::drawReductionReport (history);
    juce::Image canvas;
    brimelrender::drawReductionReport ({}, canvas);
    brimelrender::drawReductionReport (history, canvas);
    EXPECT_EQ (pixelsDiffering (picture, canvas), 0);

    referenceimage::expectMatches (picture, "render-report-1200x900");
}

struct PngCase
{
    int width, height;
};

class ReportPng : public ::testing::TestWithParam<PngCase>
{
};

// Every pixel comes back as it was, whether the picture is one band of rows
// or several, with a last band shorter than the others.
TEST_P (ReportPng, DecodesToExactlyThePixelsGiven)
{
    const auto [width, height] = GetParam();
    const auto image = testImage (width, height, (juce::uint32) (width * 1000 + height));
    const auto png = brimelrender::encodePng (image);
    const auto back = decoded (png);
    ASSERT_TRUE (back.isValid()) << png.size() << " bytes";
    ASSERT_EQ (back.getWidth(), width);
    ASSERT_EQ (back.getHeight(), height);
    EXPECT_EQ (pixelsDiffering (image, back), 0);
}

INSTANTIATE_TEST_SUITE_P (Sizes, ReportPng,
                          ::testing::Values (PngCase { 1, 1 }, PngCase { 5, 3 }, PngCase { 300, 64 }, PngCase { 300, 65 },
                                             PngCase { 257, 333 }, PngCase { brimelrender::kReportWidth, brimelrender::kReportHeight }),
                          [] (const ::testing::TestParamInfo<PngCase>& size)
                          { return std::to_string (size.param.width) + "x" + std::to_string (size.param.height); });

TEST (ReportPng, WritesTheReportAsItsPixels)
{
    const auto picture = brimelrender::drawReductionReport (knownHistory());
    const auto file = juce::File::createTempFile (".png");
    ASSERT_EQ (brimelrender::writePngFile (picture, file), juce::String());
    const auto back = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    ASSERT_TRUE (back.isValid());
    EXPECT_EQ (pixelsDiffering (picture, back), 0);
}

// The report's quick typeface sets and draws text exactly as the framework's
// bold default font does (kerned pairs such as "AV", "Ty" and "To" included).
TEST (ReportFont, DrawsAsTheFrameworksBoldFont)
{
    for (const float height : { 11.0f, 12.0f, 15.0f })
        for (const juce::String text : { "Gain reduction: vocal take 3.wav", "AVAWAY Tj To Ty Yo LT -12 dB",
                                         "2.5 kHz 806 Hz 16k 1.3k", "Auto Gain Release: 600 ms, SC HPF Slope: 48 dB/oct" })
        {
            const auto draw = [&] (const juce::Font& font)
            {
                juce::Image image (juce::Image::RGB, 480, 24, true, juce::SoftwareImageType());
                juce::Graphics g (image);
                g.setColour (juce::Colours::white);
                g.setFont (font);
                g.drawText (text, image.getBounds().toFloat().translated (3.3f, 0.0f), juce::Justification::centredLeft);
                return image;
            };
            const auto framework = draw (juce::Font (height, juce::Font::bold));
            const auto quick = draw (brimelrender::reportFont (height));
            EXPECT_EQ (pixelsDiffering (framework, quick), 0) << text << " at " << height << " px";
            EXPECT_NEAR (brimelrender::reportFont (height).getStringWidthFloat (text),
                         juce::Font (height, juce::Font::bold).getStringWidthFloat (text), 1.0e-4f) << text;
        }
}
