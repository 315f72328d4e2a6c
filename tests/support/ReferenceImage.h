#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Pictures compared with reference images committed in tests/reference-images.
// Every picture is also written to the build's test-output folder for review,
// with a difference image beside it when it does not match.
//
// After an intended change of the look, re-bless the references with
//     BRIMEL_BLESS=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --test-dir build -L picture
// and commit the changed PNGs (see tests/README.md).
namespace referenceimage
{
    // How far a picture may stray from its reference: a channel may differ by
    // up to maxLevel (anti-aliasing and font rasterising), and at most
    // maxShare of all pixels may differ by more.
    struct Tolerance
    {
        int maxLevel = 8;
        double maxShare = 0.001;
    };

    inline juce::File referenceFolder() { return juce::File (BRIMEL_TEST_REFERENCE_DIR); }

    inline juce::File outputFolder()
    {
        const juce::File folder (BRIMEL_TEST_OUTPUT_DIR);
        folder.createDirectory();
        return folder;
    }

    inline bool blessing()
    {
        const auto* value = std::getenv ("BRIMEL_BLESS");
        return value != nullptr && juce::String (value) == "1";
    }

    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    inline juce::Image readPng (const juce::File& file)
    {
        juce::FileInputStream stream (file);
        return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
    }

    // Pixels differing beyond the tolerance, marked red on a darkened copy.
    struct Comparison
    {
        int pixelsOver = 0;
        int maxLevel = 0;
        juce::Point<int> first { -1, -1 };
        juce::Image marks;
    };

    inline int channelDifference (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()),
                           std::abs ((int) a.getAlpha() - (int) b.getAlpha()) });
    }

    inline Comparison compare (const juce::Image& actual, const juce::Image& reference, int maxLevel)
    {
        Comparison c;
        c.marks = juce::Image (juce::Image::RGB, actual.getWidth(), actual.getHeight(), true);
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
            {
                const auto a = actual.getPixelAt (x, y);
                const auto level = channelDifference (a, reference.getPixelAt (x, y));
                c.maxLevel = std::max (c.maxLevel, level);
                const bool over = level > maxLevel;
                if (over && c.pixelsOver++ == 0)
                    c.first = { x, y };
                c.marks.setPixelAt (x, y, over ? juce::Colours::red : a.withMultipliedBrightness (0.3f));
            }
        return c;
    }

    // Compares a picture with its reference (name.png); when blessing, makes the
    // picture the new reference instead.
    inline void expectMatches (const juce::Image& actual, const juce::String& name, Tolerance tolerance = {})
    {
        const auto fileName = name + ".png";
        ASSERT_TRUE (writePng (actual, outputFolder().getChildFile (fileName))) << fileName;

        const auto referenceFile = referenceFolder().getChildFile (fileName);
        if (blessing())
        {
            ASSERT_TRUE (writePng (actual, referenceFile)) << "cannot bless " << referenceFile.getFullPathName();
            return;
        }

        const auto reference = readPng (referenceFile);
        ASSERT_TRUE (reference.isValid()) << "no reference image " << fileName << " (bless with BRIMEL_BLESS=1)";
        ASSERT_EQ (actual.getBounds(), reference.getBounds()) << fileName << ": the size changed";

        const auto c = compare (actual, reference, tolerance.maxLevel);
        const auto share = c.pixelsOver / (double) (actual.getWidth() * actual.getHeight());
        if (share > tolerance.maxShare)
            writePng (c.marks, outputFolder().getChildFile (name + "-difference.png"));
        EXPECT_LE (share, tolerance.maxShare)
            << fileName << ": " << c.pixelsOver << " pixels differ by more than " << tolerance.maxLevel
            << " levels (largest " << c.maxLevel << "), first at " << c.first.x << ", " << c.first.y
            << "; marked in test-output/" << name << "-difference.png";
    }
} // namespace referenceimage
