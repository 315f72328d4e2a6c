/*
 * Renders the whole editor into an image for a handful of parameter settings and saves a PNG for
 * each. A case's numbers go into the processor first, then one display tick takes them in, and
 * only then are the display's own flags forced, just before the snapshot. The test checks that the
 * file was written and, in the type-in case, that the text box is open; how the texts look is left
 * to a person.
 */
#include "EditorTestSupport.h"

#include "ParameterTable.h"

using namespace editortest;

// Pictures for review of the graph's texts where they used to collide, and of
// the whole editor in the smallest window, written to the test-output folder.
// BRIMEL_SCREENSHOT_TAG names the build they show (default "after").
namespace
{
    juce::String tag()
    {
        const auto* value = std::getenv ("BRIMEL_SCREENSHOT_TAG");
        return value != nullptr ? juce::String (value) : juce::String ("after");
    }

    bool writePng (const juce::Image& image, const juce::String& name)
    {
        const auto file = outputFolder().getChildFile (name + "-" + tag() + ".png");
        // FileOutputStream appends to an existing file, so a picture from an earlier run has to go
        // first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    struct ShotCase
    {
        const char* name;
        int width;
        double thresholdDb, tiltDbPerOct, hpfHz;
        bool sidechainMissing, typeInHighPass;
        juce::Rectangle<float> crop; // in graph units (960 wide)
    };

    class EditorTextScreenshot : public EditorFixture, public ::testing::WithParamInterface<ShotCase>
    {
    };

    TEST_P (EditorTextScreenshot, WritesThePicture)
    {
        const auto& c = GetParam();
        processor->setPlayConfigDetails (2, 2, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        editor->setSize (c.width, c.width * 9 / 16);
        setPlainValue (*processor, paramids::threshold, (float) c.thresholdDb);
        setPlainValue (*processor, paramids::tilt, (float) c.tiltDbPerOct);
        setPlainValue (*processor, paramids::scHpfFreq, (float) c.hpfHz);
        auto& display = access->display();
        display.showCurves = c.sidechainMissing;
        display.timerCallback();
        // Set after the tick, so that the picture shows the state the case asks for whatever the
        // tick left in these two fields.
        display.scMissing = c.sidechainMissing;
        display.hpfReadoutAlpha = 1.0f;
        if (c.typeInHighPass)
            display.showFreqEditor (DetectorEqDisplay::highPass);

        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        // Crops are scaled from 960 units to the window's pixels: at width 1440 u is 1.5, so { 0,
        // 60, 420, 140 } cuts out { 0, 90, 630, 210 }. An empty crop keeps the whole editor.
        const float u = (float) c.width / 960.0f;
        if (! c.crop.isEmpty())
            image = image.getClippedImage ((c.crop * u).toNearestInt());
        EXPECT_TRUE (writePng (image, juce::String ("graph-text-") + c.name)) << c.name;
        if (c.typeInHighPass)
        {
            EXPECT_TRUE (display.valueEditor.isVisible());
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, EditorTextScreenshot, ::testing::Values (
        ShotCase { "tilt-and-high-pass-at-52-Hz", 1440, -20.6, -3.0, 52.0, false, false, { 0, 60, 420, 140 } },
        ShotCase { "tilt-and-high-pass-type-in", 1440, -20.6, -3.0, 52.0, false, true, { 0, 60, 420, 140 } },
        ShotCase { "line-at-minus-0.8-dB", 1440, -0.8, 0.0, 60.0, false, false, { 0, 60, 420, 100 } },
        ShotCase { "no-sidechain-notice", 1440, -30.0, 0.0, 20.0, true, false, { 200, 220, 560, 110 } },
        ShotCase { "smallest-window", 720, -20.6, -3.0, 52.0, false, false, {} }),
        [] (const auto& testCase) {
            // GoogleTest accepts no hyphens or dots in these names. Digits go too, so
            // "line-at-minus-0.8-dB" becomes "lineatminusdB", and two cases must differ in more
            // than digits and punctuation.
            return juce::String (testCase.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
        });
} // namespace
