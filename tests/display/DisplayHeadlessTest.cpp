/*
 * Builds the display with no window around it, ticks its timer and frame callbacks by hand, paints
 * into an image and destroys it, then repeats that in a child process without the DISPLAY
 * variable. The child is this same binary, filtered to the first test by name, so the filter must
 * follow when that test is renamed.
 */
#include "DisplayTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // JUCE's LV2 build step constructs the editor, and so the display, on a
    // machine with no screen at all.
    TEST (DisplayHeadless, ConstructsTicksAndPaintsWithoutAScreen)
    {
        auto processor = displaytest::makePreparedProcessor();
        auto display = std::make_unique<DetectorEqDisplay> (*processor);
        display->setSize (1440, 810);
        display->timerCallback();
        display->handleVBlank (1.0);
        juce::Image image (juce::Image::RGB, 1440, 810, true);
        juce::Graphics g (image);
        display->paint (g);
        display->getTooltip();
        EXPECT_TRUE (display->animating);
        // The processor outlives the display, so its flag can show that destruction switched the
        // analyser off.
        display.reset();
        EXPECT_FALSE (processor->engine.analyserOn.load());
    }

    TEST (DisplayHeadless, TheSameRunsInAProcessWithNoDisplayConnection)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "/usr/bin/env", "-u", "DISPLAY", self,
                                                      "--gtest_filter=DisplayHeadless.ConstructsTicksAndPaintsWithoutAScreen" }));
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        EXPECT_EQ (child.getExitCode(), 0u) << output;
        // A filter that matches nothing also exits with 0, so the pass count proves the test ran.
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    }
} // namespace
